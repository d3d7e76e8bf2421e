/*
 * Drives a restore across Desktops in one thread and in virtual time. A test fills the world w,
 * gets a run from begin(), passes it to the launch and calls settle(), which works off the queues
 * and timers until they are empty. What happened is then read from the recorders: the cards on the
 * surface, the visit's calls, the analytics and telemetry, and the endings of the runs. The parts
 * hold on to one another, so the rig must stay in place and outlive its runs.
 */
#pragma once
// The store, the conflict step and the launch across Desktops over the conflict resolver's small
// world (two monitors with their Desktops, mock Desktops, fake windows), one FakeClock and one
// ManualExecutor for all of them; each launch is a run made here, without a launcher.

#include <memory>
#include <optional>
#include <string>

#include "base/files.h"
#include "hud/launch_hud.h"
#include "launch/across_spaces_launch.h"
#include "launch/app_plan.h"
#include "launch/launch_run.h"
#include "launch/space_conflict_step.h"
#include "spaces/conflict_fixture.h"
#include "spaces/space_conflict_sheet.h"
#include "spaces/space_restorer.h"
#include "store/profile_manager.h"
#include "support/desktop_visit_fake.h"
#include "support/fake_hud_surface.h"
#include "support/launch_fakes.h"
#include "support/store_service_fakes.h"
#include "support/telemetry_fakes.h"
#include "sync/sync_log_buffer.h"

namespace lw::testing {

// Takes the text between prefix and suffix: "/apps/org.ex.a.desktop" has 22 characters, less 6 and
// 8 leaves the 8 of "org.ex.a". Any other shape has no identity, while "/apps/.desktop" yields an
// empty one.
inline std::optional<std::string> appsIdentity(const std::string& path) {
  const std::string prefix = "/apps/", suffix = ".desktop";
  if (!path.starts_with(prefix) || !path.ends_with(suffix)) return std::nullopt;
  return path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
}

// Members are built in the order they are declared, and later ones are given earlier ones. A new
// member must therefore come after everything it uses.
struct AcrossSpacesRig {
  ConflictWorld w;
  files::TemporaryDirectory tmp;
  FakeHudSurface surface;
  RecordingLaunchTelemetry telemetry;
  RecordingStallMonitor stall;
  RecordingDeeplinkLauncher deeplinks;
  RecordingErrorAlerts alerts;
  LaunchHUD hud{{surface, w.main, w.clock, w.running, {}, {}, {}}};
  LaunchRunServices services{w.clock, w.main, hud, telemetry, stall, deeplinks, alerts};
  // How each run ended, as "<number>:finished" or "<number>:cancelled".
  std::vector<std::string> endings;
  RecordingHotkeyService hotkeys;
  RecordingSyncEngine syncEngine;
  RecordingLauncher storeLauncher;
  RecordingAnalytics analytics;
  // Both store folders lie in the temporary directory, so a test neither sees nor leaves stored
  // workspaces elsewhere.
  std::unique_ptr<ProfileManager> store = std::make_unique<ProfileManager>(
      ProfileManager::Dependencies{ProfileStorePaths{tmp.path() / "share", tmp.path() / "Library"},
                                   *w.settings,
                                   w.clock,
                                   w.main,
                                   hotkeys,
                                   syncEngine,
                                   storeLauncher,
                                   analytics,
                                   nullptr,
                                   [] { return std::vector<std::string>{}; },
                                   {}});
  SyncLogBuffer syncLog{w.clock};
  SpaceRestorer restorer{w.service, syncLog, w.clock, w.main};
  RecordingSpaceConflictPresenter presenter;
  // The factory makes a new resolver each time it is called, reading the world as it is then. It
  // captures this, which ties the step to the rig's address.
  SpaceConflictStep step{{w.clock, hud, analytics, *store, presenter, w.displays, [this] {
                            return std::make_shared<SpaceConflictResolver>(w.service, kOwnBundle, w.environment());
                          }}};
  LaunchLineLog launchLog{&syncLog, w.main};
  RecordingDesktopVisit visit;
  // Only the path of the os-release file is handed over here; the constructor body writes the file
  // afterwards, before a test can launch.
  AcrossSpacesLaunch across{{w.clock, hud, analytics, telemetry, *store, w.running, w.windows, w.displays, step,
                             restorer, visit, launchLog, appsIdentity, tmp.path() / "os-release"}};

  AcrossSpacesRig() {
    w.settings->setBool("migration_envvars_to_environment_v1_completed", true);
    (void)files::writeAtomically(tmp.path() / "os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  }

  // A launch's run, as the launcher makes it.
  std::shared_ptr<LaunchRun> begin(const BrowserProfile& profile, std::int64_t number = 1) {
    // A run that ends normally as number 1 adds "1:finished". The callback writes into this rig,
    // so the run must not end after the rig is gone.
    return LaunchRun::begin(services, profile, number, [this](const LaunchRun& run, bool cancelled) {
      endings.push_back(std::to_string(run.number()) + (cancelled ? ":cancelled" : ":finished"));
    });
  }

  // Runs the main thread, the evidence queue and virtual time until nothing is left to do.
  void settle() {
    // The main thread runs again after the evidence queue because drained work may post back to
    // it. Time then jumps straight to the next timer. The limit of 500 rounds stops a timer that
    // keeps rearming itself from hanging the test.
    for (int i = 0; i < 500; ++i) {
      w.main.runUntilIdle();
      w.evidenceQueue.drain();
      w.main.runUntilIdle();
      auto delay = w.main.nextDelay();
      if (!delay) break;
      w.main.advanceBy(*delay);
    }
  }

  // Lists loading cards in the order shown, repeats included, as "org.ex.editor 1/2"; contents of
  // other kinds are passed over.
  std::vector<std::string> loadingLabels() const {
    std::vector<std::string> out;
    for (const auto& s : surface.contents)
      if (auto l = s.as<HUDState::Loading>())
        out.push_back(l->currentApp + " " + std::to_string(l->position) + "/" + std::to_string(l->total));
    return out;
  }
};

}  // namespace lw::testing
