#pragma once
// The workspace editor as the application wires it: the profile lister, the browser lookup and
// the dialogs over the real machine, and the detail factory the main window builds editors with.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ui/editor/workspace_detail_factory.h"
#include "ui/shortcuts/hotkey_recorder_controller.h"

namespace lw {

class AnalyticsService;
class Clock;
class DeeplinkLauncher;
class Executor;
class MonitorLabels;
class MonitorManager;
class NotificationCenter;
class ProfileManager;
class Settings;
class SpaceCountSnapshot;
class WorkspaceLaunchService;
struct BrowserProfile;
namespace files {
struct XdgDirs;
}
namespace platform {
class ProcessTable;
class UrlOpener;
}  // namespace platform
namespace apps {
class ApplicationIndex;
}

class WorkspaceEditors final : public WorkspaceDetailFactory {
 public:
  struct Dependencies {
    ProfileManager& store;
    WorkspaceLaunchService& launcher;
    Executor& main;
    const Clock& clock;
    NotificationCenter& notifications;
    const Settings& settings;
    const files::XdgDirs& dirs;
    const platform::ProcessTable& processes;
    HotkeyRecorderHooks hotkeyHooks;
    MonitorManager& monitors;
    const MonitorLabels& monitorLabels;
    SpaceCountSnapshot& spaceCounts;
    // The launch's single-URL opener: one URL in a workspace's first browser, at once.
    std::function<void(const std::string& url, const BrowserProfile& workspace)> openSingleURL;
    DeeplinkLauncher& deeplinks;
    AnalyticsService& analytics;
    // Default applications of dropped files: the desktop's answer, run on `worker`.
    platform::UrlOpener& urlOpener;
    Executor& worker;
    std::shared_ptr<const apps::ApplicationIndex> appIndex;
    std::map<std::string, std::string> environment;  // the process environment (AWS file overrides)
  };

  explicit WorkspaceEditors(Dependencies deps);
  ~WorkspaceEditors() override;

  QWidget* makeDetailView(const BrowserProfile& profile, QWidget* parent) override;
  bool updateDetailView(QWidget* view, const BrowserProfile& profile) override;

 private:
  struct Parts;
  std::unique_ptr<Parts> p_;
};

}  // namespace lw
