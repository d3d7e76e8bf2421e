#pragma once
// What the settings window decides without drawing: the selected tab, the "NEW" badges of the Sync
// and Integrations rows (each gone after its first visit, counted in the user defaults), the pending
// tab taken once, and "settings_opened" on each appearance. Qt-free; main thread only.

#include <functional>
#include <optional>
#include <vector>

#include "ui/settings/settings_tab.h"

namespace lw {

class AnalyticsService;
class Settings;

class SettingsViewModel {
 public:
  static constexpr const char* kSyncVisitCountKey = "iCloudTabVisitCount";
  static constexpr const char* kIntegrationsVisitCountKey = "integrationsTabVisitCount";
  static constexpr int kBadgeMaxVisits = 1;

  struct Dependencies {
    Settings& settings;
    AnalyticsService* analytics = nullptr;
    // Reads the app state's pending tab and clears it; none when no tab is pending.
    std::function<std::optional<SettingsTab>()> takeInitialTab;
  };

  explicit SettingsViewModel(Dependencies deps);

  // Every tab but Development, in the window's order.
  static std::vector<SettingsTab> sidebarTabs();

  SettingsTab selectedTab() const { return selectedTab_; }
  // A change of selection counts a visit of a badged tab; choosing the shown tab changes nothing.
  void select(SettingsTab tab);
  bool showsBadge(SettingsTab tab) const;

  // The window came on screen: reports it, then takes the pending tab.
  void appeared();
  // The select-tab notice: takes the pending tab, if any.
  void takePendingTab();

  // After every change of the selected tab.
  std::function<void()> onSelectionChanged;

 private:
  Dependencies deps_;
  SettingsTab selectedTab_ = SettingsTab::general;
};

}  // namespace lw
