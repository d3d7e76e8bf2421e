// Launch-time arrangement and preferred-monitor moves against the test display: real openbox,
// real xterms, two RandR monitors side by side.

#include <gtest/gtest.h>
#include <sys/uio.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/executor.h"
#include "base/settings.h"
#include "geometry/accessibility_element.h"
#include "geometry/browser_window_manager.h"
#include "geometry/defaults.h"
#include "geometry/window_calculation.h"
#include "geometry/window_util.h"
#include "model/arrangement.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/windows/x11/x11_window_system.h"
#include "spaces/monitor_manager.h"
#include "support/process.h"

namespace lw {
namespace {

using testing::ChildProcess;
using testing::waitFor;

// Splits the virtual screen into two monitors for as long as it lives: "left" takes over the
// screen's output (and so replaces its automatic monitor) and is primary; "right" has no output.
// (libxcb's SetMonitor wrapper miscounts the request length, so the request is built here.)
class SplitMonitors {
 public:
  SplitMonitors(Rect left, Rect right) {
    conn_ = xcb_connect(nullptr, nullptr);
    auto* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
    free(xcb_randr_query_version_reply(conn_, xcb_randr_query_version(conn_, 1, 5), nullptr));
    auto* res = xcb_randr_get_screen_resources_current_reply(
        conn_, xcb_randr_get_screen_resources_current(conn_, screen->root), nullptr);
    std::uint32_t output = res && xcb_randr_get_screen_resources_current_outputs_length(res) > 0
                               ? xcb_randr_get_screen_resources_current_outputs(res)[0]
                               : 0;
    free(res);
    clearUserMonitors(screen->root);
    ok_ = output != 0 && set(screen->root, "larchwise-left", left, true, output) &&
          set(screen->root, "larchwise-right", right, false, 0);
  }
  ~SplitMonitors() {
    for (const char* name : {"larchwise-right", "larchwise-left"}) remove(name);
    xcb_disconnect(conn_);
  }
  bool ok() const { return ok_; }

 private:
  // Monitors defined by clients outlive their connection; earlier tests may have left some.
  void clearUserMonitors(xcb_window_t root) {
    auto* reply = xcb_randr_get_monitors_reply(conn_, xcb_randr_get_monitors(conn_, root, 0), nullptr);
    if (!reply) return;
    std::vector<xcb_atom_t> names;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it))
      if (!it.data->automatic) names.push_back(it.data->name);
    free(reply);
    for (auto name : names) remove(name);
  }

  void remove(const char* name) {
    auto* atom = xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, std::strlen(name), name), nullptr);
    remove(atom->atom);
    free(atom);
  }

  // RRDeleteMonitor; the screen's own monitor comes back once "left" lets go of its output.
  void remove(xcb_atom_t a) {
    auto* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
    std::uint8_t buf[12] = {};
    buf[1] = 44;
    std::uint32_t root = screen->root;
    std::memcpy(buf + 4, &root, 4);
    std::memcpy(buf + 8, &a, 4);
    iovec parts[3];
    parts[2].iov_base = buf;
    parts[2].iov_len = sizeof buf;
    xcb_protocol_request_t req = {1, &xcb_randr_id, 44, 1};
    xcb_void_cookie_t cookie = {xcb_send_request(conn_, XCB_REQUEST_CHECKED, parts + 2, &req)};
    free(xcb_request_check(conn_, cookie));
  }

  bool set(xcb_window_t root, const char* name, Rect r, bool primary, std::uint32_t output) {
    auto* atom = xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, std::strlen(name), name), nullptr);
    std::uint8_t buf[36] = {};
    buf[1] = 43;  // RRSetMonitor
    std::uint32_t a = atom->atom, wmm = 254, hmm = 286;
    free(atom);
    std::uint16_t outputs = output ? 1 : 0;
    auto x = static_cast<std::int16_t>(r.origin.x), y = static_cast<std::int16_t>(r.origin.y);
    auto w = static_cast<std::uint16_t>(r.size.width), h = static_cast<std::uint16_t>(r.size.height);
    std::memcpy(buf + 4, &root, 4);
    std::memcpy(buf + 8, &a, 4);
    buf[12] = primary ? 1 : 0;
    std::memcpy(buf + 14, &outputs, 2);
    std::memcpy(buf + 16, &x, 2);
    std::memcpy(buf + 18, &y, 2);
    std::memcpy(buf + 20, &w, 2);
    std::memcpy(buf + 22, &h, 2);
    std::memcpy(buf + 24, &wmm, 4);
    std::memcpy(buf + 28, &hmm, 4);
    std::memcpy(buf + 32, &output, 4);
    iovec parts[3];
    parts[2].iov_base = buf;
    parts[2].iov_len = output ? 36 : 32;
    xcb_protocol_request_t req = {1, &xcb_randr_id, 43, 1};
    xcb_void_cookie_t cookie = {xcb_send_request(conn_, XCB_REQUEST_CHECKED, parts + 2, &req)};
    auto* error = xcb_request_check(conn_, cookie);
    bool ok = error == nullptr;
    if (error) std::fprintf(stderr, "RRSetMonitor %s failed: error %d\n", name, error->error_code);
    free(error);
    return ok;
  }

  xcb_connection_t* conn_;
  bool ok_ = false;
};

constexpr const char* kTerminal = "com.apple.Terminal";

// Window coordinates (top-left origin) of the two monitors.
const Rect kLeft{0, 0, 1200, 1080};
const Rect kRight{1200, 0, 720, 900};

class ArrangementX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    monitors_ = std::make_unique<SplitMonitors>(kLeft, kRight);
    ASSERT_TRUE(monitors_->ok());
    ASSERT_TRUE(waitFor([&] { return displays.displays().size() == 2; }));
  }

  // Starts an xterm whose window sits inside the given monitor and waits for it to be managed.
  std::unique_ptr<ChildProcess> xtermOn(const Rect& monitor) {
    auto geometry = "40x10+" + std::to_string(static_cast<int>(monitor.origin.x) + 30) + "+" +
                    std::to_string(static_cast<int>(monitor.origin.y) + 40);
    auto child = std::make_unique<ChildProcess>(std::vector<std::string>{"xterm", "-geometry", geometry});
    apps.add({.pid = child->pid(), .bundleIdentifier = kTerminal, .localizedName = "XTerm"});
    waitFor([&] { return windowOf(child->pid()).has_value(); });
    return child;
  }
  std::optional<platform::WindowNumber> windowOf(pid_t pid) {
    auto list = windows.windowsOfProcess(pid);
    if (list.empty()) return std::nullopt;
    return list.front();
  }
  // Waits until the window's frame satisfies `fits`; returns the last frame read.
  Rect settle(platform::WindowNumber w, const std::function<bool(const Rect&)>& fits) {
    Rect last;
    waitFor([&] {
      last = windows.frame(w).value_or(Rect());
      return fits(last);
    });
    return last;
  }

  platform::x11::X11WindowSystem windows;
  platform::x11::RandrDisplaySource displays;
  platform::FakeRunningApplications apps;
  FakeClock fakeClock;
  ManualExecutor main{fakeClock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  Defaults defaults{*settings};
  WindowUtil windowUtil{windows, SystemClock::shared()};
  AccessibilityContext context{windows, apps, defaults, windowUtil, &displays};
  WindowCalculationFactory factory{defaults};
  BrowserWindowManager manager{context, displays, defaults, factory, main, SystemClock::shared()};
  std::unique_ptr<SplitMonitors> monitors_;
};

bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// xterm sizes itself in whole character cells, so sizes may fall short of the target by up to a cell.
constexpr double kCell = 20;

TEST_F(ArrangementX11Test, HalvesQuartersAndCentreLandOnTheWindowsOwnMonitor) {
  for (const Rect& monitor : {kLeft, kRight}) {
    SCOPED_TRACE(monitor.origin.x);
    auto xterm = xtermOn(monitor);
    auto w = windowOf(xterm->pid());
    ASSERT_TRUE(w);

    manager.attemptArrangement(kTerminal, WindowArrangement::leftHalf, xterm->pid());
    double half = std::floor(monitor.size.width * 0.5);
    Rect f = settle(*w, [&](const Rect& r) {
      return near(r.origin.x, monitor.origin.x, 2) && near(r.origin.y, monitor.origin.y, 2) &&
             near(r.size.width, half, kCell) && near(r.size.height, monitor.size.height, kCell);
    });
    EXPECT_NEAR(f.origin.x, monitor.origin.x, 2);
    EXPECT_NEAR(f.origin.y, monitor.origin.y, 2);
    EXPECT_NEAR(f.size.width, half, kCell);
    EXPECT_NEAR(f.size.height, monitor.size.height, kCell);

    manager.attemptArrangement(kTerminal, WindowArrangement::topRight, xterm->pid());
    double qh = std::floor(monitor.size.height * 0.5);
    f = settle(*w, [&](const Rect& r) {
      return near(r.origin.x, monitor.maxX() - half, 2) && near(r.origin.y, monitor.origin.y, 2) &&
             near(r.size.width, half, kCell) && near(r.size.height, qh, kCell);
    });
    EXPECT_NEAR(f.origin.x, monitor.maxX() - half, 2);
    EXPECT_NEAR(f.origin.y, monitor.origin.y, 2);
    EXPECT_NEAR(f.size.width, half, kCell);
    EXPECT_NEAR(f.size.height, qh, kCell);

    // Centring keeps the size, so the placement is exact and verifies.
    Rect before = *windows.frame(*w);
    EXPECT_TRUE(manager.attemptArrangement(kTerminal, WindowArrangement::center, xterm->pid()));
    f = *windows.frame(*w);
    EXPECT_NEAR(f.midX(), monitor.midX(), 2);
    EXPECT_NEAR(f.midY(), monitor.midY(), 2);
    EXPECT_EQ(f.size, before.size);
  }
}

TEST_F(ArrangementX11Test, PreferredMonitorMovesTheAppToTheNamedMonitor) {
  settings->setData(DisplayConfiguration::kAppPreferencesKey,
                    R"j([{"appName":"XTerm","appBundleIdentifier":"com.apple.Terminal","preferredMonitor":"Monitor 2 (Main)","autoAdjust":true}])j");
  MonitorManager monitorsOfApp(*settings, displays, windows, main, SystemClock::shared(), apps);
  auto list = monitorsOfApp.connectedDisplays();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].frame, (Rect{1200, 180, 720, 900}));  // bottom-left screen coordinates

  auto xterm = xtermOn(kLeft);
  auto w = windowOf(xterm->pid());
  ASSERT_TRUE(w);
  monitorsOfApp.applyMonitorPreferencesToRunningApps();
  main.advanceBy(Seconds(0.5));
  Rect f = settle(*w, [](const Rect& r) { return near(r.origin.x, 1300, 2) && near(r.origin.y, 100, 2); });
  EXPECT_NEAR(f.origin.x, kRight.origin.x + 100, 2);
  EXPECT_NEAR(f.origin.y, kRight.origin.y + 100, 2);
}

}  // namespace
}  // namespace lw
