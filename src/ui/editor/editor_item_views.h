#pragma once
// The editor's item views that have cards of their own: a browser's card and a deeplink's row.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launch/simple_profile_detector.h"
#include "model/application_info.h"
#include "model/browser_group.h"
#include "model/browser_profile.h"
#include "model/quick_link.h"
#include "model/space_layout.h"
#include "ui/editor/binding.h"

class QWidget;

namespace lw {

class AnalyticsService;
class BoundView;
class DeeplinkLauncher;
class Executor;
class MonitorLabels;
class MonitorManager;
class SpaceCountSnapshot;

namespace EditorItemViews {

// What every browser card is built with; each reference outlives the cards.
struct BrowserCardServices {
  const SimpleProfileDetector& detector;
  // Firefox's profiles.ini for Firefox, absent otherwise or when it cannot be read.
  std::function<std::optional<LoadedFirefoxProfiles>(BrowserType)> firefoxProfilesFor;
  std::function<bool(BrowserType)> isInstalled;
  MonitorManager& monitors;
  const MonitorLabels& labels;
  SpaceCountSnapshot& spaceCounts;
  // Opens one URL in a workspace's first browser; returns at once.
  std::function<void(const std::string& url, const BrowserProfile& workspace)> openSingleURL;
};

struct BrowserGroupCardArgs {
  Binding<BrowserGroup> group;
  std::function<std::string()> profileName;
  std::function<std::optional<std::vector<SpaceLayout>>()> spaceLayouts;
  std::function<void()> onChange;  // after each kept edit of the group
  std::function<void()> onDelete;  // after the card's own confirmation
  BrowserCardServices services;
};
BoundView* browserGroupCard(BrowserGroupCardArgs args, QWidget* parent);

struct QuickLinkRowArgs {
  Binding<QuickLink> quickLink;  // its writes are saved
  std::function<std::vector<ApplicationInfo>()> profileApps;
  std::function<void()> onDelete;  // after the row's own confirmation
  DeeplinkLauncher& launcher;      // "Open" and the test mark
  AnalyticsService& analytics;
  Executor& main;
};
BoundView* quickLinkRow(QuickLinkRowArgs args, QWidget* parent);

}  // namespace EditorItemViews
}  // namespace lw
