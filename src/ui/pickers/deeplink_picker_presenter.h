#pragma once
// Presents the sheet that builds a deeplink from the application presets or a custom URL.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "integrations/installed_apps_cache.h"
#include "model/application_info.h"
#include "model/quick_link.h"

class QWidget;

namespace lw {

class Clock;
class DeeplinkLauncher;

class DeeplinkPickerPresenter {
 public:
  struct Args {
    std::vector<ApplicationInfo> profileApps;
    std::function<void(const QuickLink&)> onSave;
    std::function<void(const ApplicationInfo&)> onAddApp;
    std::function<void()> onClosed;  // once the sheet is gone, whatever it did
  };
  // What every sheet tests links and finds applications with; set once by the shell.
  struct Services {
    DeeplinkLauncher& launcher;
    Clock& clock;
    // A lookup of installed applications by application identity, made anew for each sheet.
    std::function<InstalledAppsCache::Lookup()> installedLookup;
    // The identity of the application at a stored path; the apps layer's when empty.
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
  };

  static void setServices(std::shared_ptr<const Services> services);
  // Without services the request is logged and answered as closed at once.
  static void present(Args args, QWidget* parent);
};

}  // namespace lw
