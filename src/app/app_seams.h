#pragma once
// The services of subsystems that this build does not have yet, as the shell uses them, with
// stand-ins that say in one line that they are unavailable and never report success.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "integrations/deeplink_launcher.h"

namespace lw {

struct BrowserProfile;

// The launcher index: one file listing every workspace and its quick links for keyboard launchers.
class LauncherIndexExporter {
 public:
  virtual ~LauncherIndexExporter() = default;
  // Writes the index when the integration is on; true only when a file was written.
  virtual bool exportIndex(const std::vector<BrowserProfile>& profiles, bool force) = 0;
  // Re-exports after the workspaces change.
  virtual void startObserving() = 0;
};

class UnavailableLauncherIndexExporter final : public LauncherIndexExporter {
 public:
  bool exportIndex(const std::vector<BrowserProfile>& profiles, bool force) override;
  void startObserving() override;
};

class UnavailableDeeplinkLauncher final : public DeeplinkLauncher {
 public:
  static constexpr const char* kUnavailable = "opening quick links is not available in this build";
  DeeplinkFiring fire(const QuickLink& link, const std::vector<ApplicationInfo>& apps, DeeplinkTrigger trigger,
                      Completion completion) override;
};

}  // namespace lw
