// A workspace of 1, 5 and 20 terminals with saved frames restored on the current Desktop through
// the application's own launch wiring: the time from the launch call to the card's final state,
// split into the time a timer of the main thread was pending (the launch's deliberate waits;
// nothing sleeps there) and the rest; then the time until every window is at its frame, which the card does not wait
// for. Started by scripts/bench, which brings up a private Xvfb with a window manager.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/launch_wiring.h"
#include "base/concurrent_queue.h"
#include "base/files.h"
#include "base/notification_center.h"
#include "base/serial_queue.h"
#include "base/settings.h"
#include "capture/firefox_capture_bridge.h"
#include "hud/launch_hud.h"
#include "launch/browser_launcher.h"
#include "platform/apps/application_index.h"
#include "platform/apps/bundle_at_path.h"
#include "platform/apps/linux/desktop_application_launcher.h"
#include "platform/apps/linux/linux_running_applications.h"
#include "platform/apps/linux/proc_process_table.h"
#include "platform/apps/xdg_url_opener.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/filemanager/file_manager.h"
#include "platform/process/linux/posix_process_runner.h"
#include "platform/windows/x11/x11_window_system.h"
#include "platform/windows/x11/xcb_connection.h"
#include "spaces/monitor_manager.h"
#include "spaces/real_spaces_service.h"
#include "support/fake_hud_surface.h"
#include "support/firefox.h"
#include "support/launch_fakes.h"
#include "support/process.h"
#include "support/telemetry_fakes.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

// An executor that keeps the span of every delayed task: the wall time during which some timer of
// the main thread was pending is the part of a launch spent waiting on purpose.
class CountingExecutor final : public Executor {
 public:
  explicit CountingExecutor(Executor& inner) : inner_(inner) {}
  void post(Task task) override { inner_.post(std::move(task)); }
  void postAfter(Seconds delay, Task task) override {
    {
      std::lock_guard lock(mutex_);
      const auto now = Steady::now();
      spans_.emplace_back(now, now + std::chrono::duration_cast<Steady::duration>(delay));
    }
    inner_.postAfter(delay, std::move(task));
  }
  bool isCurrent() const override { return inner_.isCurrent(); }

  // The union of the spans up to `until`, in milliseconds.
  double waitedMs(Steady::time_point until) const {
    std::lock_guard lock(mutex_);
    auto spans = spans_;
    std::sort(spans.begin(), spans.end());
    Steady::duration total{};
    Steady::time_point reached{};
    for (auto [from, to] : spans) {
      from = std::max(from, reached);
      to = std::min(to, until);
      if (to > from) total += to - from;
      reached = std::max(reached, to);
    }
    return std::chrono::duration<double, std::milli>(total).count();
  }

 private:
  Executor& inner_;
  mutable std::mutex mutex_;
  std::vector<std::pair<Steady::time_point, Steady::time_point>> spans_;
};

class NoFileManager final : public FileManager {
 public:
  void revealFile(const std::filesystem::path&) override {}
  void showFolders(const std::vector<std::filesystem::path>&) override {}
  std::optional<OpenFolderWindows> openFolderWindows() override { return std::nullopt; }
};

// Where the i-th terminal's window is saved: its top-left corner.
Point target(int i) { return {20.0 + (i % 5) * 150, 20.0 + (i / 5) * 120}; }

struct Run {
  double totalMs = 0;
  double placedMs = 0;  // until every window was placed or reported
  double fixedMs = 0;
  int placed = 0;
};

std::optional<platform::WindowNumber> windowTitled(const platform::WindowSystem& windows, const std::string& title) {
  for (const auto& w : windows.windowList(false))
    if (w.title == title) return w.windowNumber;
  return std::nullopt;
}

// The frame an xterm of 40x10 cells takes under this window manager, so saved frames can be met exactly.
Size terminalSize() {
  auto x11 = std::make_shared<platform::x11::XcbConnection>();
  platform::x11::X11WindowSystem windows(x11);
  testing::ChildProcess probe({"/usr/bin/xterm", "-T", "lw-bench-probe", "-geometry", "40x10+0+0"});
  for (int i = 0; i < 500; ++i) {
    if (auto w = windowTitled(windows, "lw-bench-probe"))
      if (auto frame = windows.frame(*w); frame && frame->width() > 0) return frame->size;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

Run restore(int count, Size size) {
  files::TemporaryDirectory tmp("larchwise-launch-bench");
  const fs::path applications = tmp.path() / "share/applications";
  Clock& clock = SystemClock::shared();
  SerialQueue mainQueue("bench.main", clock);
  ConcurrentQueue globalQueue("bench.global", clock);
  // Delays on the workers overlap one another and the card's path; those on the main thread are on it.
  CountingExecutor main(mainQueue);
  Executor& global = globalQueue;
  auto settings = Settings::inMemory();
  auto x11 = std::make_shared<platform::x11::XcbConnection>();
  platform::x11::X11WindowSystem windows(x11);
  platform::x11::RandrDisplaySource displays(x11);
  platform::x11::EwmhDesktopSystem desktops(x11, clock);
  RealSpacesService spaces(desktops, displays, windows);
  const double primaryHeight = displays.displays().front().frame.height();

  BrowserProfile work;
  work.id = Uuid::random();
  work.name = "Bench";
  for (int i = 0; i < count; ++i) {
    const std::string id = "lw-bench-" + std::to_string(i);
    const std::string wmClass = "LwBench" + std::to_string(i);
    (void)files::writeAtomically(applications / (id + ".desktop"),
                                 "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=/usr/bin/xterm -class " +
                                     wmClass + " -T " + id + " -geometry 40x10\nStartupWMClass=" + wmClass + "\n");
    ApplicationInfo app;
    app.name = id;
    app.path = (applications / (id + ".desktop")).string();
    app.savedWindowFrames =
        std::vector<Rect>{{target(i).x, primaryHeight - target(i).y - size.height, size.width, size.height}};
    work.applications.push_back(app);
  }

  apps::ApplicationFolders folders{{applications}, {"/usr/bin", "/bin"}};
  auto index = std::make_shared<const apps::ApplicationIndex>(apps::ApplicationIndex::scan(folders));
  platform::LinuxRunningApplications running(windows, index, folders.executableSearchPath);
  platform::PosixProcessRunner processes(clock);
  platform::PosixProcessRunner credentialCommands(clock);
  platform::ProcProcessTable processTable;
  platform::XdgUrlOpener urlOpener(processes, clock);
  platform::DesktopApplicationLauncher launcherBackend(processes, running, folders.executableSearchPath);
  NoFileManager fileManager;
  testing::FakeHudSurface surface;
  testing::RecordingLaunchTelemetry telemetry;
  testing::RecordingStallMonitor stall;
  testing::RecordingDeeplinkLauncher deeplinks;
  testing::FakeOwnWindow ownWindow;
  testing::RecordingErrorAlerts alerts;
  NotificationCenter notifications;
  // The card's own timers are not the launch's waits.
  LaunchHUD hud({surface, mainQueue, clock, running, {}, {}, {}});
  files::XdgDirs dirs = files::XdgDirs::underRoot(tmp.path());
  FirefoxCaptureBridge companionBridge(testing::systemBridgeDependencies(clock, dirs.home));
  LaunchWiring wiring({*settings,
                       clock,
                       main,
                       global,
                       dirs,
                       processes,
                       credentialCommands,
                       urlOpener,
                       launcherBackend,
                       processTable,
                       windows,
                       displays,
                       running,
                       spaces,
                       [] { return std::vector<DisplayInfo>{}; },
                       fileManager,
                       companionBridge,
                       ownWindow,
                       alerts,
                       telemetry,
                       hud,
                       notifications,
                       folders.executableSearchPath,
                       std::nullopt,
                       ::getpid(),
                       "larchwise",
                       {}});
  BrowserLauncher launcher({*settings, clock, main, global, hud, running, windows, displays, telemetry, stall,
                            wiring.stages(), deeplinks, ownWindow, alerts, [] {},
                            [](const std::string& path) { return apps::bundleIdentifierAtPath(path); }});
  wiring.attach(launcher);

  const auto start = Steady::now();
  mainQueue.sync([&] { launcher.launchWorkspace(work, "bench"); });
  auto finalState = [&] {
    return mainQueue.sync(
        [&]() -> bool { return !surface.contents.empty() && !surface.contents.back().as<HUDState::Loading>(); });
  };
  while (!finalState() && Steady::now() - start < std::chrono::seconds(120))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Run run;
  run.totalMs = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
  run.fixedMs = main.waitedMs(Steady::now());
  // The card does not wait for the windows: they are placed after it, on the placement queue.
  auto placed = [&] {
    int n = 0;
    for (int i = 0; i < count; ++i)
      if (auto w = windowTitled(windows, "lw-bench-" + std::to_string(i)))
        if (auto frame = windows.frame(*w);
            frame && std::abs(frame->origin.x - target(i).x) <= 2 && std::abs(frame->origin.y - target(i).y) <= 2)
          ++n;
    return n;
  };
  while (placed() < count && Steady::now() - start < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  run.placedMs = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
  run.placed = placed();
  for (const auto& w : windows.windowList(false))
    if (w.title && w.title->starts_with("lw-bench-")) ::kill(w.ownerPid, SIGTERM);
  mainQueue.drain();
  return run;
}

}  // namespace
}  // namespace lw

int main() {
  const lw::Size size = lw::terminalSize();
  for (int n : {1, 5, 20}) {
    auto run = lw::restore(n, size);
    std::printf("N=%d total_ms=%.0f fixed_waits_ms=%.0f work_ms=%.0f placed=%d/%d placed_ms=%.0f\n", n, run.totalMs,
                run.fixedMs, run.totalMs > run.fixedMs ? run.totalMs - run.fixedMs : 0.0, run.placed, n, run.placedMs);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  return 0;
}
