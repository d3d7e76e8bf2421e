#pragma once
// A BrowserLauncher over fakes, for tests of the launch steps that work through it: the main
// executor is a ManualExecutor on a FakeClock, the placement queue is the launcher's own.

#include <memory>
#include <optional>
#include <string>

#include "base/settings.h"
#include "hud/launch_hud.h"
#include "launch/browser_launcher.h"
#include "launch/browser_url_delivery.h"
#include "model/browser_type.h"
#include "platform/apps/fake_application_launcher.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/apps/url_opener.h"
#include "platform/displays/display_source.h"
#include "platform/process/fake_process_runner.h"
#include "platform/windows/fake_window_system.h"
#include "support/app_tree.h"
#include "support/fake_hud_surface.h"
#include "support/launch_fakes.h"
#include "support/telemetry_fakes.h"

namespace lw::testing {

struct LauncherRig {
  FakeClock clock;
  ManualExecutor main{clock};
  FakeHudSurface surface;
  platform::FakeRunningApplications apps;
  platform::FakeWindowSystem windows;
  platform::FakeDisplaySource displays;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  RecordingLaunchTelemetry telemetry;
  RecordingStallMonitor stall;
  RecordingLaunchStages stages;
  RecordingDeeplinkLauncher deeplinks;
  FakeOwnWindow ownWindow;
  RecordingErrorAlerts alerts;
  LaunchHUD hud{{surface, main, clock, apps, {}, {}, {}}};
  BrowserLauncher launcher{{*settings, clock, main, main, hud, apps, windows, displays, telemetry, stall, stages,
                            deeplinks, ownWindow, alerts, [] {},
                            [](const std::string&) -> std::optional<std::string> { return std::nullopt; }}};
};

// The rig with the launch steps' neighbours: an applications tree, recording application and
// process starts, and the URL delivery over them.
struct LaunchPeers {
  LauncherRig rig;
  AppTree tree;
  platform::FakeApplicationLauncher applications;
  platform::FakeProcessRunner runner;
  platform::FakeUrlOpener opener;
  BrowserLocator browsers{BrowserLocator::Places{tree.root(), tree.folders()}, rig.clock};
  BrowserUrlDelivery urls{runner, opener, browsers};
};

}  // namespace lw::testing
