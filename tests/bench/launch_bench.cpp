// A workspace of 1, 5 and 20 terminals with saved frames restored on the current Desktop through
// the application's own launch wiring, against the floor: the same terminals started directly at
// their frames. For each it times the launch call until every window is at its frame as the window
// manager reports it, and the card's final state, with the time a timer of the main thread was
// pending until then (the launch's deliberate waits; nothing sleeps there) and the main thread's
// longest stall from the launch call to the last placement. Started by scripts/bench, which brings
// up a private Xvfb with a window manager.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/launch_wiring.h"
#include "base/concurrent_queue.h"
#include "base/files.h"
#include "base/main_thread_stall_monitor.h"
#include "base/notification_center.h"
#include "base/serial_queue.h"
#include "base/settings.h"
#include "capture/firefox_capture_bridge.h"
#include "hud/launch_hud.h"
#include "launch/browser_launcher.h"
#include "platform/apps/app_identity_at_path.h"
#include "platform/apps/application_index.h"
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

// How long to wait for a run's windows before giving up on the rest.
constexpr auto kPlacementLimit = std::chrono::seconds(120);

double msSince(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

struct Run {
  std::optional<double> cardFinalMs;
  double placedMs = 0;  // until every window was at its frame, or the limit
  double fixedMs = 0;   // main-thread timers pending until the card's final state
  int placed = 0;
  MainThreadStallReport stall;
};

struct Floor {
  double placedMs = 0;
  int placed = 0;
};

// A terminal's window as the window manager frames it: its size, and where its frame lands when
// its geometry asks for +0+0.
struct TerminalFrame {
  Size size;
  Point originAtZero;
};

std::optional<platform::WindowNumber> windowTitled(const platform::WindowSystem& windows, const std::string& title) {
  for (const auto& w : windows.windowList(false))
    if (w.title == title) return w.windowNumber;
  return std::nullopt;
}

// How many of the windows titled <prefix><i> are at their frames: the one judge of both runs. One
// listing per look, so the look itself stays short.
int placedCount(const platform::WindowSystem& windows, const std::string& prefix, int count) {
  int n = 0;
  for (const auto& w : windows.windowList(false)) {
    if (!w.title || !w.title->starts_with(prefix)) continue;
    const std::string number = w.title->substr(prefix.size());
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
    const int i = std::stoi(number);
    if (i >= count) continue;
    if (auto frame = windows.frame(w.windowNumber);
        frame && std::abs(frame->origin.x - target(i).x) <= 2 && std::abs(frame->origin.y - target(i).y) <= 2)
      ++n;
  }
  return n;
}

void waitUntilGone(const platform::WindowSystem& windows, const std::string& prefix) {
  const auto start = Steady::now();
  auto any = [&] {
    for (const auto& w : windows.windowList(false))
      if (w.title && w.title->starts_with(prefix)) return true;
    return false;
  };
  while (any() && Steady::now() - start < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// The frame an xterm of 40x10 cells takes under this window manager, so saved frames can be met exactly.
TerminalFrame terminalFrame() {
  auto x11 = std::make_shared<platform::x11::XcbConnection>();
  platform::x11::X11WindowSystem windows(x11);
  testing::ChildProcess probe({"/usr/bin/xterm", "-T", "lw-bench-probe", "-geometry", "40x10+0+0"});
  for (int i = 0; i < 500; ++i) {
    if (auto w = windowTitled(windows, "lw-bench-probe"))
      if (auto frame = windows.frame(*w); frame && frame->width() > 0) return {frame->size, frame->origin};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

// The floor: the same terminals started directly, all at once and in the same order, each asking
// for its frame on its command line; timed until every window is at its frame.
Floor startDirectly(int count, const TerminalFrame& terminal) {
  auto x11 = std::make_shared<platform::x11::XcbConnection>();
  platform::x11::X11WindowSystem windows(x11);
  std::vector<std::unique_ptr<testing::ChildProcess>> terminals;
  const auto start = Steady::now();
  for (int i = 0; i < count; ++i) {
    const Point at{target(i).x - terminal.originAtZero.x, target(i).y - terminal.originAtZero.y};
    terminals.push_back(std::make_unique<testing::ChildProcess>(std::vector<std::string>{
        "/usr/bin/xterm", "-class", "LwFloor" + std::to_string(i), "-T", "lw-floor-" + std::to_string(i), "-geometry",
        "40x10+" + std::to_string(std::lround(at.x)) + "+" + std::to_string(std::lround(at.y))}));
  }
  Floor floor;
  while ((floor.placed = placedCount(windows, "lw-floor-", count)) < count && Steady::now() - start < kPlacementLimit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  floor.placedMs = msSince(start);
  terminals.clear();
  waitUntilGone(windows, "lw-floor-");
  return floor;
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
                       stall,
                       deeplinks,
                       notifications,
                       {},
                       folders.executableSearchPath,
                       std::nullopt,
                       ::getpid(),
                       "larchwise",
                       {}});
  BrowserLauncher& launcher = wiring.launcher();

  // The one stall meter of the application, on the bench's main thread, from the launch call to the
  // last placement; the launcher's own report ends with the card.
  ProbingStallMonitor stallMonitor(mainQueue, clock);
  stallMonitor.start([&launcher] {
    auto run = launcher.currentRun();
    return run ? run->phaseProvider()() : std::string("start");
  });
  const auto start = Steady::now();
  mainQueue.sync([&] { launcher.launchWorkspace(work, "bench"); });
  auto finalState = [&] {
    return mainQueue.sync(
        [&]() -> bool { return !surface.contents.empty() && !surface.contents.back().as<HUDState::Loading>(); });
  };
  // The card does not wait for the windows: they may be placed after it.
  Run run;
  while (Steady::now() - start < kPlacementLimit) {
    if (!run.cardFinalMs && finalState()) {
      run.cardFinalMs = msSince(start);
      run.fixedMs = main.waitedMs(Steady::now());
    }
    if (run.placed < count && (run.placed = placedCount(windows, "lw-bench-", count)) == count)
      run.placedMs = msSince(start);
    if (run.cardFinalMs && run.placed == count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (run.placed < count) run.placedMs = msSince(start);
  if (auto report = stallMonitor.stop()) run.stall = *report;
  // The launch reads each window back after moving it: closing them at once would fail its last look.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  for (const auto& w : windows.windowList(false))
    if (w.title && w.title->starts_with("lw-bench-")) ::kill(w.ownerPid, SIGTERM);
  mainQueue.drain();
  waitUntilGone(windows, "lw-bench-");
  return run;
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  if (!(in >> one >> five >> fifteen)) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
  return text;
}

}  // namespace
}  // namespace lw

int main() {
  // The launch logs on standard output as it goes; the figures come together at the end.
  std::vector<std::string> results;
  results.push_back("load average at the start (1, 5, 15 min): " + lw::loadAverage() + " on " +
                    std::to_string(std::thread::hardware_concurrency()) + " cores");
  std::printf("%s\n", results.back().c_str());
  const lw::TerminalFrame terminal = lw::terminalFrame();
  std::string ratioAt20 = "n/a";
  for (int n : {1, 5, 20}) {
    const auto floor = lw::startDirectly(n, terminal);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto run = lw::restore(n, terminal.size);
    const bool complete = run.placed == n && floor.placed == n;
    char ratio[32] = "n/a";
    if (complete && floor.placedMs > 0) std::snprintf(ratio, sizeof ratio, "%.2f", run.placedMs / floor.placedMs);
    // Negative when the card turned final before the last window was placed.
    char card[160] = "card_final_ms=none";
    if (run.cardFinalMs && run.placed == n)
      std::snprintf(card, sizeof card, "card_final_ms=%.0f card_final_minus_last_placed_ms=%.0f fixed_waits_ms=%.0f",
                    *run.cardFinalMs, *run.cardFinalMs - run.placedMs, run.fixedMs);
    else if (run.cardFinalMs)
      std::snprintf(card, sizeof card, "card_final_ms=%.0f card_final_minus_last_placed_ms=n/a fixed_waits_ms=%.0f",
                    *run.cardFinalMs, run.fixedMs);
    char line[512];
    std::snprintf(line, sizeof line,
                  "N=%d: %d of %d placed placed_ms=%.0f floor: %d of %d placed floor_ms=%.0f ratio=%s %s "
                  "longest_stall_ms=%lld (%s) stall_samples=%lld",
                  n, run.placed, n, run.placedMs, floor.placed, n, floor.placedMs, ratio, card,
                  static_cast<long long>(run.stall.maxStallMs), run.stall.worstPhase.c_str(),
                  static_cast<long long>(run.stall.samples));
    results.emplace_back(line);
    if (n == 20) ratioAt20 = ratio;
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  std::printf("== launch bench results\n");
  for (const auto& line : results) std::printf("%s\n", line.c_str());
  std::printf("ratio at 20: %s\n", ratioAt20.c_str());
  return 0;
}
