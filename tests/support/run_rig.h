#pragma once
// A launch run over fakes, for tests of the steps that work for a run: the main executor is a
// ManualExecutor on a FakeClock that also serves as the global queue; the placement and
// browser-launch queues are real queues on the same clock. No launcher is needed; x11 tests take
// `RunServices` over the real windows.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hud/launch_hud.h"
#include "launch/browser_url_delivery.h"
#include "launch/launch_queues.h"
#include "launch/launch_run.h"
#include "model/browser_profile.h"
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

// What a run reports to, and the launch's queues, over the given windows: the main executor is a
// ManualExecutor on a FakeClock that also serves as the global queue.
struct RunServices {
  RunServices(platform::WindowSystem& windows, platform::RunningApplications& apps)
      : hud{{surface, main, clock, apps, {}, {}, {}}}, queues{{clock, main, main, windows}} {}
  ~RunServices() { queues.stop(); }

  FakeClock clock;
  ManualExecutor main{clock};
  FakeHudSurface surface;
  RecordingLaunchTelemetry telemetry;
  RecordingStallMonitor stall;
  RecordingDeeplinkLauncher deeplinks;
  RecordingErrorAlerts alerts;
  LaunchHUD hud;
  LaunchQueues queues;
  LaunchRunServices services{clock, main, hud, telemetry, stall, deeplinks, alerts};
  // How each run ended, as "<number>:finished" or "<number>:cancelled".
  std::vector<std::string> endings;

  // A tracked run of the workspace, as a launch makes it.
  std::shared_ptr<LaunchRun> run(BrowserProfile workspace = {}, std::int64_t number = 1) {
    return LaunchRun::begin(services, std::move(workspace), number, [this](const LaunchRun& run, bool cancelled) {
      endings.push_back(std::to_string(run.number()) + (cancelled ? ":cancelled" : ":finished"));
    });
  }
};

// The fake desktop the rig runs over.
struct FakeDesktop {
  platform::FakeRunningApplications apps;
  platform::FakeWindowSystem windows;
  platform::FakeDisplaySource displays;
};

struct RunRig : FakeDesktop, RunServices {
  RunRig() : RunServices(windows, apps) {}
};

// The rig with the launch steps' neighbours: an applications tree, recording application and
// process starts, and the URL delivery over them.
struct LaunchPeers {
  RunRig rig;
  AppTree tree;
  platform::FakeApplicationLauncher applications;
  platform::FakeProcessRunner runner;
  platform::FakeUrlOpener opener;
  BrowserLocator browsers{BrowserLocator::Places{tree.root(), tree.folders()}, rig.clock};
  BrowserUrlDelivery urls{runner, opener, browsers};
};

}  // namespace lw::testing
