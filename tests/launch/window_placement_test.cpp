// Verified window placement, monitor placement and browser placement on the fake windows layer:
// target rules, the one frame request, tolerances, the manager's own rounding, monitor labels, retries and the
// reports of what could not be placed.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

#include "base/log.h"
#include "base/serial_queue.h"
#include "launch/launch_timings.h"
#include "launch/log_numbers.h"
#include "launch/monitor_placement.h"
#include "launch/preflight_snapshots.h"
#include "launch/retrying_browser_placement.h"
#include "launch/verified_placement.h"
#include "launch/window_frame_restore.h"
#include "spaces/mock_spaces_service.h"
#include "support/run_rig.h"

namespace lw {
namespace {

using platform::Display;
using platform::WindowKind;
using Reason = UnplacedApp::Reason;

// The placement's own clock: virtual time that records each pause, with a hook that stands for
// the window manager acting while the placement waits.
class PauseClock final : public Clock {
 public:
  // Keeps only a reference, so the FakeClock must outlive this object. Time is shared with that
  // clock: a pause recorded here also moves the time the rest of the rig sees.
  explicit PauseClock(FakeClock& base) : base_(base) {}
  WallTime wallNow() const override { return base_.wallNow(); }
  Instant monotonicNow() const override { return base_.monotonicNow(); }
  // Goes to the base clock without a record, so pauses() holds the sleepFor calls alone and a
  // timed wait does not show up there.
  void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Instant deadline) override {
    base_.waitUntil(lock, cv, deadline);
  }
  // Records the pause first and then lets the base clock carry it out. A pause is therefore in the
  // list even while the base clock is still busy with it.
  void sleepFor(Seconds d) override {
    std::size_t index;
    {
      // The lock covers only the index and the append. It is released before the sleep, so
      // pauses() can be read meanwhile without blocking on it.
      std::lock_guard lock(mutex_);
      index = pauses_.size();
      pauses_.push_back(d.count());
    }
    if (onPause) onPause(index);
    base_.sleepFor(d);
  }
  // Returns a copy made under the lock, so a caller can compare it while another thread goes on
  // recording.
  std::vector<double> pauses() const {
    std::lock_guard lock(mutex_);
    return pauses_;
  }
  std::function<void(std::size_t index)> onPause;

 private:
  FakeClock& base_;
  // Mutable because the const pauses() has to lock it too.
  mutable std::mutex mutex_;
  std::vector<double> pauses_;
};

// The fake windows behind a window manager of its own mind: it ignores the next moves, or settles a
// window elsewhere than asked.
class ManagerWindows final : public platform::WindowSystem {
 public:
  // The inner windows are shared, not copied: a test changes and inspects them through the rig
  // while the placer works through this wrapper. They must outlive it.
  explicit ManagerWindows(platform::FakeWindowSystem& inner) : w_(inner) {}
  // Counts down by one with each refused write. Position and size writes pass through setFrame, so
  // they use up the count as well; at 0 writes get through again.
  std::atomic<int> refusedMoves = 0;
  // Where a window asked to go to a frame ends up; none: where asked.
  std::function<Rect(const Rect& asked)> settle;

  // The single gate for every move. A refusal returns before the inner windows are touched, so it
  // leaves no entry in their calls(). Otherwise the request is passed on as asked, and settle may
  // then put the window elsewhere.
  bool setFrame(platform::WindowNumber w, const Rect& f) override {
    if (refusedMoves > 0) {
      --refusedMoves;
      return false;
    }
    // The inner windows get the frame as asked, before any settling, so calls() shows what the
    // placer requested and not where the window ended up.
    const bool answered = w_.setFrame(w, f);
    if (!settle) return answered;
    const Rect landed = settle(f);
    // Overwrites the frame through update rather than a second setFrame, which would add an entry
    // to calls() and look like another request from the placer.
    w_.update(w, [&](auto& window) { window.frame = landed; });
    // With settle in use the answer is strict: a landing even one point off gives false. That lets
    // a test have a false answer together with a frame that is still within the placer's
    // tolerance.
    return landed == f;
  }
  // Keeps the current size and goes through setFrame, so refusals and settling apply here too. The
  // inner windows record such a move as a frame request, not a position request. A window without
  // a frame gives false.
  bool setPosition(platform::WindowNumber w, Point topLeft) override {
    auto f = w_.frame(w);
    return f && setFrame(w, Rect(topLeft, f->size));
  }
  // The counterpart of setPosition: the origin is kept from the current frame and only the size
  // changes.
  bool setSize(platform::WindowNumber w, Size size) override {
    auto f = w_.frame(w);
    return f && setFrame(w, Rect(f->origin, size));
  }
  // From here on calls are passed straight to the inner windows. Only frame writes have a will of
  // their own, so what the placer reads back is the real state after settling.
  bool isTrusted() const override { return w_.isTrusted(); }
  std::vector<platform::WindowListEntry> windowList(bool onScreenOnly) const override {
    return w_.windowList(onScreenOnly);
  }
  std::vector<platform::WindowListEntry> describeWindows(const std::vector<platform::WindowNumber>& ws) const override {
    return w_.describeWindows(ws);
  }
  std::vector<platform::WindowNumber> stackingOrder() const override { return w_.stackingOrder(); }
  std::vector<platform::WindowNumber> windowsOfProcess(pid_t pid) const override { return w_.windowsOfProcess(pid); }
  std::optional<pid_t> pidOfWindow(platform::WindowNumber w) const override { return w_.pidOfWindow(w); }
  std::optional<WindowKind> kind(platform::WindowNumber w) const override { return w_.kind(w); }
  std::optional<std::string> title(platform::WindowNumber w) const override { return w_.title(w); }
  std::optional<Rect> frame(platform::WindowNumber w) const override { return w_.frame(w); }
  std::optional<platform::SizeHints> sizeHints(platform::WindowNumber w) const override { return w_.sizeHints(w); }
  std::optional<bool> isMinimized(platform::WindowNumber w) const override { return w_.isMinimized(w); }
  bool setMinimized(platform::WindowNumber w, bool m) override { return w_.setMinimized(w, m); }
  std::optional<bool> isFullScreen(platform::WindowNumber w) const override { return w_.isFullScreen(w); }
  std::optional<bool> isSticky(platform::WindowNumber w) const override { return w_.isSticky(w); }
  std::optional<platform::WindowNumber> activeWindow() const override { return w_.activeWindow(); }
  bool activate(platform::WindowNumber w) override { return w_.activate(w); }
  bool close(platform::WindowNumber w) override { return w_.close(w); }
  std::optional<Point> pointerLocation() const override { return w_.pointerLocation(); }
  void warpPointer(Point p) override { w_.warpPointer(p); }
  void beep() override { w_.beep(); }

 private:
  platform::FakeWindowSystem& w_;
};

// A screen given by its frame in screen coordinates (bottom-left origin).
Display placementScreen(std::string name, Rect frame, double primaryHeight) {
  Display d;
  // Copied before the next line moves the string away; in the other order the identity would be
  // taken from a moved-from string.
  d.identity = name;
  d.name = std::move(name);
  d.frame = frame;
  // No part of the screen is set aside for panels, so expected positions follow from the full
  // frame.
  d.visibleFrame = frame;
  // Flips the vertical axis around the primary's height to get a top-left origin. The 1080-high
  // monitor beside a 900-high primary, bottoms aligned, gets 900 - 1080 = -180 as its top, so it
  // reaches above the primary in window coordinates.
  d.globalFrame = {frame.origin.x, primaryHeight - frame.maxY(), frame.width(), frame.height()};
  return d;
}

// Tests that need a second instance of the same application use this number plus one.
constexpr pid_t kPlacedPid = 4100;
constexpr platform::WindowNumber kWindow = 41;
const std::string kPlacedApp = "org.example.Editor";

// Members are built in the order they stand, and later ones use earlier ones: the run comes from
// the rig, the clock wraps the rig's clock, and the placer takes references to them. Reordering
// them would hand out objects that do not exist yet.
struct PlacementFixture : ::testing::Test {
  testing::RunRig rig;
  std::shared_ptr<LaunchRun> run = rig.run();
  PauseClock clock{rig.clock};
  // The preflight answer of the placer below. It is read at each call, so a test can fill it after
  // the placer has been built; empty means the cache knows no windows.
  std::vector<platform::WindowNumber> cached;
  VerifiedWindowPlacer placer{
      {clock, rig.windows, rig.apps, rig.displays, [this](LaunchRun&, const std::string&, pid_t) { return cached; }}};

  // The primary 1440 × 900 and a 1920 × 1080 monitor to its right, bottoms aligned.
  void twoScreens() {
    // The first display is the primary, and both are given its height of 900. The wide monitor's
    // top is thus at -180 in window coordinates, which the expected values below depend on.
    rig.displays.setDisplays(
        {placementScreen("Built-in", {0, 0, 1440, 900}, 900), placementScreen("Wide", {1440, 0, 1920, 1080}, 900)});
  }
  void runningApp(pid_t pid = kPlacedPid, std::string identity = kPlacedApp, std::string name = "Editor") {
    rig.apps.add({.pid = pid, .appIdentity = std::move(identity), .localizedName = std::move(name)});
  }
  // The frame is in window coordinates, with a top-left origin, unlike the saved positions and
  // target screens of a request, which count from the bottom left.
  void window(Rect frame, platform::WindowNumber number = kWindow, pid_t pid = kPlacedPid,
              WindowKind kind = WindowKind::standard) {
    rig.windows.addWindow({.number = number, .pid = pid, .frame = frame, .kind = kind});
  }
  // Reads the fake directly, past any ManagerWindows. The window must exist, as the result is
  // dereferenced unchecked.
  Rect frameOf(platform::WindowNumber number = kWindow) { return rig.windows.window(number)->frame; }
  // Without a saved frame or a relative position this asks for the fixed fallback place on the
  // primary. Tests add only what their rule needs.
  PlacementRequest request() { return {.appIdentity = kPlacedApp, .targetScreen = {0, 0, 1440, 900}, .run = run}; }
};

TEST(WindowPlacementGeometry, FramesMapBetweenScreensInProportionAndShrinkToFit) {
  struct Case {
    Rect frame, source, target, expected;
  } cases[] = {
      {{500, 400, 600, 300}, {0, 0, 1000, 800}, {1000, 0, 2000, 1000}, {2000, 500, 600, 300}},
      {{0, 0, 3000, 2000}, {0, 0, 3000, 2000}, {100, 50, 1440, 900}, {100, 50, 1440, 900}},
      // Sticking out past the high edges: pushed back inside.
      {{900, 700, 400, 300}, {0, 0, 1000, 800}, {0, 0, 1000, 800}, {600, 500, 400, 300}},
      // A source screen without area leaves the frame as it was.
      {{10, 20, 30, 40}, {0, 0, 0, 800}, {1000, 0, 2000, 1000}, {10, 20, 30, 40}},
  };
  // In the first case 500 of 1000 across and 400 of 800 up are both one half, giving 1000 + 1000 =
  // 2000 and 500 on the target, while the size stays. In the third, 900 + 400 passes the edge at
  // 1000, so the left side moves back to 600.
  for (const auto& c : cases) EXPECT_EQ(mapFrameBetweenScreens(c.frame, c.source, c.target), c.expected);
}

TEST(WindowPlacementGeometry, CurrentScreenComesFromTheWindowsCornerInScreenCoordinates) {
  // The second monitor sits to the right and 400 points higher than the primary's bottom.
  std::vector<Display> screens{placementScreen("Primary", {0, 0, 1440, 900}, 900),
                               placementScreen("Raised", {1440, 400, 1920, 1080}, 900),
                               placementScreen("Above", {0, 900, 1440, 900}, 900)};
  // Window coordinates (1500, 100) are screen coordinates (1500, 800): on the raised monitor, which
  // the raw window point (y 100, below its bottom edge of 400) would have missed.
  EXPECT_EQ(screenAtWindowPoint(screens, {1500, 100}, 900)->name, "Raised");
  // A window on the primary's top row is on the primary, not on the monitor above it.
  EXPECT_EQ(screenAtWindowPoint(screens, {10, 0}, 900)->name, "Primary");
  // One point above the primary's top is 901 in screen coordinates. The row before it gives
  // exactly 900, which is the edge both screens share, and there the primary has to win.
  EXPECT_EQ(screenAtWindowPoint(screens, {10, -1}, 900)->name, "Above");
  // Off every screen: the main screen.
  EXPECT_EQ(screenAtWindowPoint(screens, {-5000, 0}, 900)->name, "Primary");
  // Without any screens there is no main screen to fall back on, so the answer is empty and
  // callers must check for it.
  EXPECT_FALSE(screenAtWindowPoint({}, {0, 0}, 900));
  // The saved corner at x 1300 is on the primary, yet 260 of the frame's 400 points of width lie
  // on the raised monitor, and that one is the answer. The corner alone does not decide here.
  EXPECT_EQ(screenFrameForSavedFrame(screens, {1300, 500}, {400, 300}), (Rect{1440, 400, 1920, 1080}));
  // A saved frame that touches no screen gives nothing, whereas a window point off every screen
  // falls back to the main one.
  EXPECT_FALSE(screenFrameForSavedFrame(screens, {-900, -900}, {100, 100}));
}

// Requests speak screen coordinates and the expected frames window coordinates, so each case also
// checks the flip between the two.
TEST_F(PlacementFixture, EachTargetRuleGivesItsWindowPosition) {
  struct Case {
    const char* name;
    Rect window;
    std::function<void(PlacementRequest&)> ask;
    Rect expected;  // window coordinates
  } cases[] = {
      {"saved frame",
       {10, 10, 500, 400},
       [](PlacementRequest& r) {
         // Counted from the bottom left: the top edge becomes 900 - 200 - 600 = 100, which is why
         // the expected y is 100 and not 200.
         r.savedPosition = Point{100, 200};
         r.savedSize = Size{800, 600};
       },
       {100, 100, 800, 600}},
      {"fixed fallback keeps the size", {10, 10, 500, 400}, [](PlacementRequest&) {}, {100, 200, 500, 400}},
      // 10 % from the left and 40 % from the bottom of the primary, onto the wide monitor.
      {"relative",
       {144, 90, 720, 450},
       [](PlacementRequest& r) {
         // The left edge becomes 1440 + 192 = 1632. The bottom goes to 40 % of 1080 = 432, so the
         // top is 900 - 432 - 450 = 18.
         r.preserveRelativePosition = true;
         r.targetScreen = {1440, 0, 1920, 1080};
       },
       {1632, 18, 720, 450}},
      // Saved on the primary, carried onto the wide monitor in proportion.
      {"remapped",
       {10, 10, 500, 400},
       [](PlacementRequest& r) {
         // 144 of 1440 and 360 of 900 are the same 10 % and 40 % as in the relative case, so both
         // rules must arrive at the same frame, one from the saved place and one from the current
         // one.
         r.savedPosition = Point{144, 360};
         r.savedSize = Size{720, 450};
         r.remapToTargetScreen = true;
         r.targetScreen = {1440, 0, 1920, 1080};
       },
       {1632, 18, 720, 450}},
      // The saved frame lies on the target itself: used as it is.
      {"remap onto its own screen",
       {10, 10, 500, 400},
       [](PlacementRequest& r) {
         // The target is still the primary from request(), so source and target are one screen and
         // the result equals the plain saved frame.
         r.savedPosition = Point{100, 200};
         r.savedSize = Size{800, 600};
         r.remapToTargetScreen = true;
       },
       {100, 100, 800, 600}},
  };
  twoScreens();
  runningApp();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh window at its own frame. Otherwise the relative case would be
    // measured from where the previous case had left the window.
    rig.windows.removeWindow(kWindow);
    window(c.window);
    auto r = request();
    c.ask(r);
    EXPECT_TRUE(placer.placeWindowsByMove(r));
    EXPECT_EQ(frameOf(), c.expected);
  }
}

TEST_F(PlacementFixture, OneFrameRequestPlacesTheWindowWithoutPauses) {
  twoScreens();
  runningApp();
  window({10, 10, 500, 400});
  // A minimized window has to be brought back before it can be placed, which accounts for the only
  // pause in this test.
  rig.windows.update(kWindow, [](auto& w) { w.minimized = true; });
  auto r = request();
  r.savedPosition = Point{100, 200};
  r.savedSize = Size{800, 600};
  ASSERT_TRUE(placer.placeWindowsByMove(r));
  // The order matters as much as the content: first unminimize, then position and size together in
  // one request.
  EXPECT_EQ(rig.windows.calls(), (std::vector<std::string>{"unminimize 41", "frame 41 100,100 800x600"}));
  // Exactly one entry: there is a wait after unminimizing, but none around the frame request or
  // the read-back.
  EXPECT_EQ(clock.pauses(), (std::vector<double>{launch_timings::afterUnminimize.count()}));
  EXPECT_EQ(run->phases(), std::vector<std::string>{"ax-read"});

  // Without a size: one position write, no pause.
  PauseClock other(rig.clock);
  // Has a clock of its own so that its pauses are not mixed with the one already recorded. The
  // empty last member means there is no preflight lookup, which is not needed while the live list
  // works.
  VerifiedWindowPlacer plain{{other, rig.windows, rig.apps, rig.displays, {}}};
  rig.windows.clearCalls();
  ASSERT_TRUE(plain.placeWindowsByMove(request()));
  // A request without a size must not write one, so it goes out as a position alone. The window is
  // no longer minimized, so no unminimize comes before it.
  EXPECT_EQ(rig.windows.calls(), std::vector<std::string>{"position 41 100,200"});
  EXPECT_TRUE(other.pauses().empty());
}

// The limits are inclusive and apply to each axis by itself: 5 points for the position and 2 for
// the size pass, while 5.01 or 2.01 on a single axis fails.
TEST_F(PlacementFixture, ReadBackWithinFivePointsAndTwoPointsVerifiesAndBeyondDoesNot) {
  struct Case {
    double dx, dy, dw, dh;
    bool verified;
  } cases[] = {{5, -5, 2, -2, true},
               {5.01, 0, 0, 0, false},
               {0, -5.01, 0, 0, false},
               {0, 0, 2.01, 0, false},
               {0, 0, 0, -2.01, false}};
  twoScreens();
  runningApp();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<double>{c.dx, c.dy, c.dw, c.dh}));
    rig.windows.removeWindow(kWindow);
    window({10, 10, 500, 400});
    // The window manager settles the window off the request.
    ManagerWindows manager(rig.windows);
    // The base 100, 100, 800 × 600 is the request in window coordinates (900 - 200 - 600 = 100
    // from the top), so the offsets are exactly the error that is read back.
    manager.settle = [&](const Rect&) { return Rect{100 + c.dx, 100 + c.dy, 800 + c.dw, 600 + c.dh}; };
    VerifiedWindowPlacer p{{clock, manager, rig.apps, rig.displays, {}}};
    auto r = request();
    r.savedPosition = Point{100, 200};
    r.savedSize = Size{800, 600};
    log::Capture capture;
    EXPECT_EQ(p.placeWindowsByMove(r), c.verified);
    // The failure line must appear in just the cases that answer false, so the log cannot
    // contradict the result.
    EXPECT_EQ(capture.contains("Reporting placement as FAILED"), !c.verified);
  }
}

TEST_F(PlacementFixture, SizeStepsTheWindowAllowsAreExplainedNotClaimedBeyondThem) {
  twoScreens();
  runningApp();
  window({10, 10, 500, 400});
  // A terminal: 10-point cells after a 4-point base, as its size hints say.
  rig.windows.update(kWindow, [](auto& w) {
    // Allowed widths and heights are 4 plus a multiple of 10, such as 804 or 814.
    w.sizeHints = platform::SizeHints{.base = {4, 4}, .increment = {10, 10}};
  });
  auto r = request();
  r.savedPosition = Point{100, 200};
  // Deliberately off the steps: 807 lies between 804 and 814, and 609 between 604 and 614.
  r.savedSize = Size{807, 609};
  log::Capture capture;
  EXPECT_TRUE(placer.placeWindowsByMove(r));
  // The fake rounds down: 4 + 80 × 10 = 804 and 4 + 60 × 10 = 604. The differences of 3 and 5
  // exceed the usual 2 points, so the window counts as placed only because its size hints explain
  // them.
  EXPECT_EQ(frameOf().size, (Size{804, 604}));
  EXPECT_TRUE(capture.contains("its size steps give 804×604"));

  // Managers round to the steps their own way: one that rounds up lands within a step of the
  // request and the window is placed; one that lands a step or more away is not, and nothing
  // moves it again.
  ManagerWindows manager(rig.windows);
  VerifiedWindowPlacer p{{clock, manager, rig.apps, rig.displays, {}}};
  struct Case {
    Size landed;
    bool placed;
  } cases[] = {{{814, 614}, true}, {{803, 605}, true}, {{794, 604}, false}, {{804, 619}, false}};
  // A step is 10 points. 814 × 614 is off by 7 and 5 and 803 × 605 by 4 and 4, so both are placed.
  // A width of 794 is off by 13, and a height of 619 by exactly 10, which is already too much.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<double>{c.landed.width, c.landed.height}));
    // The origin is kept as asked, so the size alone decides the verdict.
    manager.settle = [&](const Rect& asked) { return Rect(asked.origin, c.landed); };
    rig.windows.clearCalls();
    capture.clear();
    EXPECT_EQ(p.placeWindowsByMove(r), c.placed);
    // The full size is requested, not one rounded beforehand, and one entry means that a failed
    // check brings no second request. The top is 900 - 200 - 609 = 91.
    EXPECT_EQ(rig.windows.calls(), std::vector<std::string>{"frame 41 100,91 807x609"});
    if (c.placed) {
      // The line names the size that was read back, even 803×605, which is not on the steps
      // counted from the base.
      EXPECT_TRUE(capture.contains("its size steps give " + launch::wholeNumber(c.landed.width) + "×" +
                                   launch::wholeNumber(c.landed.height)));
    }
  }
  // Comes from the last case, since the capture is cleared in each round. The differences are
  // given without a sign: 804 against 807 is 3, and 619 against 609 is 10.
  EXPECT_TRUE(capture.contains("Size verification — OFF by (3.0, 10.0): asked 807×609, got 804×619"));
}

TEST_F(PlacementFixture, TheVerdictComesFromTheFrameReadBackNeverFromTheRequest) {
  twoScreens();
  runningApp();
  window({10, 10, 500, 400});
  ManagerWindows manager(rig.windows);
  VerifiedWindowPlacer p{{clock, manager, rig.apps, rig.displays, {}}};
  // Ignored: the window stays where it was and nothing is claimed or asked again.
  manager.refusedMoves = 1;
  log::Capture capture;
  EXPECT_FALSE(p.placeWindowsByMove(request()));
  // The window is still at its starting place, so a false answer really means that nothing moved.
  EXPECT_EQ(frameOf().origin, (Point{10, 10}));
  EXPECT_TRUE(capture.contains("⚠️ Failed to set window frame: write refused"));
  // The refused write did not reach the inner windows. A second try would have, because the
  // refusal count is back at 0, so an empty list also shows that there was none.
  EXPECT_TRUE(rig.windows.calls().empty());

  // Answered as off by the manager yet read back within the tolerance: placed.
  manager.settle = [](const Rect& asked) { return asked.offsetBy(3, -3); };
  capture.clear();
  // ManagerWindows answers false here because the landing differs from the request. The placer has
  // to go by the frame it reads, which is 3 points off on each axis and within the limit of 5.
  EXPECT_TRUE(p.placeWindowsByMove(request()));
  EXPECT_EQ(frameOf().origin, (Point{103, 197}));
  EXPECT_TRUE(capture.contains("✅ Position verified - ACCURATE"));
}

TEST_F(PlacementFixture, TheFirstStandardWindowOfTheRightInstanceIsPlaced) {
  twoScreens();
  runningApp(kPlacedPid, kPlacedApp, "First");
  runningApp(kPlacedPid + 1, kPlacedApp, "Second");
  // The process's windows, oldest first: a dialog, then the main window.
  window({10, 10, 300, 200}, 50, kPlacedPid + 1, WindowKind::dialog);
  window({10, 10, 500, 400}, 51, kPlacedPid + 1);
  window({10, 10, 500, 400}, 60, kPlacedPid);
  auto r = request();
  // Both instances share one identity, so the process number is what picks the second. Without
  // that, window 60 of the first could be moved instead.
  r.processIdentifier = kPlacedPid + 1;
  log::Capture capture;
  EXPECT_TRUE(placer.placeWindowsByMove(r));
  // Window 50 is older but a dialog, so it is passed over for 51. One entry also shows that the
  // other windows were left alone.
  EXPECT_EQ(rig.windows.calls(), std::vector<std::string>{"position 51 100,200"});
  EXPECT_TRUE(capture.contains("🔍 Found running app: Second"));
  EXPECT_TRUE(capture.contains("     Role: dialog"));

  // Firefox passes over its auxiliary windows with a line of their own.
  rig.apps.add({.pid = 77, .appIdentity = "org.mozilla.firefox", .localizedName = "Firefox"});
  window({10, 10, 900, 700}, 71, 77);
  window({10, 10, 300, 200}, 70, 77, WindowKind::utility);  // in front
  auto firefox = request();
  // The same request under another identity and with no process number, so the running Firefox is
  // found by its identity alone.
  firefox.appIdentity = "org.mozilla.firefox";
  capture.clear();
  rig.windows.clearCalls();
  EXPECT_TRUE(placer.placeWindowsByMove(firefox));
  EXPECT_TRUE(capture.contains("🦊 Skipping Firefox auxiliary window"));
  EXPECT_EQ(rig.windows.calls(), std::vector<std::string>{"position 71 100,200"});
}

TEST_F(PlacementFixture, WindowsComeFromThePreflightCacheWhenTheLiveListFails) {
  twoScreens();
  runningApp();
  window({10, 10, 500, 400});
  // Makes the live window list fail while the window itself stays there.
  rig.windows.setTrusted(false);
  log::Capture capture;
  // The cache is still empty, so there is nothing to fall back on and the placement fails with the
  // reason of the live read.
  EXPECT_FALSE(placer.placeWindowsByMove(request()));
  EXPECT_TRUE(capture.contains("❌ Failed to get windows via AX API: window control unavailable"));

  // The cache supplies window numbers only. The frame is still written and read back live, so a
  // placement from the cache is checked like any other.
  cached = {kWindow};
  capture.clear();
  EXPECT_TRUE(placer.placeWindowsByMove(request()));
  EXPECT_TRUE(
      capture.contains("⚠️ Live AX read failed (window control unavailable) — using preflight windows instead"));
  EXPECT_TRUE(capture.contains("🧩 Live AX read empty — using 1 preflight window(s) for Editor"));
}

TEST_F(PlacementFixture, SupersededOrMissingWorkTouchesNoWindow) {
  twoScreens();
  runningApp();
  window({10, 10, 500, 400});
  log::Capture capture;
  auto stale = request();
  // A run of its own with number 7, which the log line repeats. Superseding the fixture's run
  // would have stopped the later requests in this test too.
  stale.run = rig.run({}, 7);
  stale.run->supersede();
  EXPECT_FALSE(placer.placeWindowsByMove(stale));
  EXPECT_TRUE(capture.contains("⏭️ [PLACE] dropping work from superseded restore 7"));
  // The check comes before the application is even looked up, so stale work costs no search and
  // touches nothing.
  EXPECT_FALSE(capture.contains("Found running app"));

  auto outside = request();
  outside.run = nullptr;  // a placement outside any launch
  EXPECT_TRUE(placer.placeWindowsByMove(outside));

  // The run is current this time, so it is the missing application that ends the placement.
  auto other = request();
  other.appIdentity = "org.example.Gone";
  rig.windows.clearCalls();
  EXPECT_FALSE(placer.placeWindowsByMove(other));
  EXPECT_TRUE(capture.contains("❌ App not running with bundle ID: org.example.Gone"));
  EXPECT_TRUE(rig.windows.calls().empty());
}

// ---- Monitors ----

struct MonitorFixture : PlacementFixture {
  MockSpacesService spaces;
  // Takes the same fake windows, applications and displays as the placer. It has to stand before
  // the frames member, which uses it.
  PreflightSnapshots preflight{{rig.windows, rig.apps, rig.displays, {}}};
  std::vector<std::string> arranged;  // written on the placement queue
  // Read when the arrangement runs, so a test can change the answer between two calls.
  bool arrangementHolds = false;
  // Stands in for the real arrangement: it notes the application's name and gives the set answer
  // without moving a window. Tests can therefore tell whether it was called from what it returned.
  std::function<bool(const ApplicationInfo&, int, WindowFrameRestore::LaunchedWindowChooser)> arrangement =
      [this](const ApplicationInfo& app, int, WindowFrameRestore::LaunchedWindowChooser) {
        arranged.push_back(app.name);
        return arrangementHolds;
      };
  WindowFrameRestore frames{
      {rig.queues, rig.clock, rig.windows, rig.apps, rig.displays, spaces, preflight, {}, arrangement, {}, {}, {}}};
  // Empty stands for a profile without a unique running instance. It is read at each lookup, so a
  // test can make the instance appear later.
  std::optional<pid_t> firefoxPid;
  MonitorPlacement monitors{{rig.queues, placer, rig.displays,
                             [this] {
                               std::vector<DisplayInfo> out;
                               // Members in braces are evaluated from left to right, so the id and
                               // name use the value before index raises it. The first display
                               // becomes id 1, "Display 1", index 0; labels count from 1 but the
                               // index from 0.
                               int i = 0;
                               for (const auto& d : rig.displays.displays())
                                 out.push_back({.id = std::to_string(i + 1),
                                                .name = "Display " + std::to_string(i + 1),
                                                .frame = d.frame,
                                                .visibleFrame = d.visibleFrame,
                                                .index = i++});
                               return out;
                             },
                             [](const std::string& path) -> std::optional<std::string> {
                               // The only path with an identity; any other is treated as an
                               // unknown application.
                               if (path == "/apps/editor.desktop") return kPlacedApp;
                               return std::nullopt;
                             },
                             [this](const std::string&) { return firefoxPid; }, frames}};

  // One entry of the workspace, whatever its monitor.
  static ApplicationInfo editor(std::string monitor) {
    // Static, so every call describes the same entry. Verdicts are kept per entry, and with a new
    // id each time a later success could not withdraw an earlier issue.
    static const Uuid id = Uuid::random();
    ApplicationInfo a;
    a.id = id;
    a.name = "Editor";
    a.path = "/apps/editor.desktop";
    a.preferredMonitor = std::move(monitor);
    return a;
  }
  std::vector<UnplacedApp> issues() { return run->verdicts.unplacedApps(); }
};

TEST_F(MonitorFixture, MonitorLabelsNameTheNthDisplayAndBadOnesAreReportedOnce) {
  twoScreens();
  runningApp();
  struct Case {
    const char* label;
    std::optional<Rect> expected;  // none: not moved, reported
    const char* line;
  } cases[] = {
      {"Monitor 2", Rect{1440, 20, 800, 600}, "📱 Moving app Editor to Monitor 2 (Display: Display 2)"},
      {"Monitor two", Rect{0, 200, 800, 600}, "(Display: Display 1)"},
      {"Wherever", Rect{0, 200, 800, 600}, "(Display: Display 1)"},
      {"Monitor 3", std::nullopt, "⚠️ Invalid monitor index 3 for app Editor. Available monitors: 2"},
      {"Monitor 0", std::nullopt, "⚠️ Invalid monitor index 0 for app Editor. Available monitors: 2"},
      {"Monitor -1", std::nullopt, "⚠️ Invalid monitor index -1 for app Editor. Available monitors: 2"},
  };
  // A label whose number cannot be read falls back to the first display, but a readable number
  // outside 1 to 2 is refused and the window stays. Guessing is allowed only where no monitor was
  // named.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    rig.windows.removeWindow(kWindow);
    window({300, 300, 800, 600});
    auto app = editor(c.label);
    app.windowArrangement = WindowArrangement::leftHalf;  // the fixed place: 100 in, top 200 down
    log::Capture capture;
    monitors.moveAppToMonitor(app, 0, *run);
    EXPECT_TRUE(capture.contains(c.line));
    if (c.expected) {
      Rect f = frameOf();
      // The table holds the monitor's left edge, so the 100 is added here, while its y is already
      // the final top. For the wide monitor that is 1440 + 100 = 1540 across and -180 + 200 = 20
      // down.
      EXPECT_EQ(f.origin.x, c.expected->origin.x + 100);
      EXPECT_EQ(f.origin.y, c.expected->origin.y);
      EXPECT_TRUE(issues().empty());
    } else {
      EXPECT_EQ(frameOf(), (Rect{300, 300, 800, 600}));
      // Waiting would not make the monitor exist, so a bad index is reported at once instead of
      // going through the retries.
      EXPECT_FALSE(capture.contains("retrying"));
      // Still one issue after the third bad label: the entry keeps its id, so the repeated reports
      // fall together.
      EXPECT_EQ(issues(), (std::vector<UnplacedApp>{{"Editor", Reason::someWindowsUnverified, false}}));
    }
  }
}

TEST_F(MonitorFixture, ApplicationWithoutAWindowIsRetriedFiveTimesThenReported) {
  twoScreens();
  runningApp();  // running, but its window never shows
  log::Capture capture;
  // The first attempt runs inside this call. The five further ones wait on the placement queue for
  // the virtual clock.
  monitors.moveAppToMonitor(editor("Monitor 2"), 0, *run);
  for (double delay : {0.5, 0.8, 1.1, 1.4, 1.7}) {
    // Checked before each retry, so the user hears nothing as long as an attempt is still to come.
    EXPECT_TRUE(issues().empty());
    // Each wait is 0.3 seconds longer than the last. The clock has to move before the drain, so
    // that the attempt is due, and the drain must finish before the next advance, so that the
    // following wait has been scheduled.
    rig.clock.advance(Seconds(delay));
    rig.queues.placement().drain();
  }
  for (const char* line : {"retrying in 0.5 seconds... (attempt 1/6)", "retrying in 0.8 seconds... (attempt 2/6)",
                           "retrying in 1.1 seconds... (attempt 3/6)", "retrying in 1.4 seconds... (attempt 4/6)",
                           "retrying in 1.7 seconds... (attempt 5/6)", "(attempt 6/6)"})
    EXPECT_EQ(capture.count(line), 1u) << line;
  EXPECT_TRUE(capture.contains("❌ Failed to position app Editor after 6 attempts"));
  EXPECT_EQ(issues(), (std::vector<UnplacedApp>{{"Editor", Reason::someWindowsUnverified, false}}));
}

TEST_F(MonitorFixture, SavedFramesAreRestoredDirectlyOrCarriedToTheChosenMonitor) {
  twoScreens();
  runningApp();
  window({300, 300, 500, 400});
  auto app = editor(std::string(kAnyMonitor));
  app.savedWindowPosition = Point{144, 360};
  app.savedWindowSize = Size{720, 450};
  log::Capture capture;
  monitors.restoreSavedPositionDirectly(app, 0, *run);
  // The top is 900 - 360 - 450 = 90. No monitor is chosen, so the saved frame is used where it was
  // saved.
  EXPECT_EQ(frameOf(), (Rect{144, 90, 720, 450}));
  EXPECT_TRUE(capture.contains("🖥️ Target screen: Built-in, height: 900.0"));

  // Assigned to the wide monitor by the user: the frame saved on the primary goes along.
  app.preferredMonitor = "Monitor 2";
  // This flag decides the two moves below. With the same label and saved frame, the window goes to
  // the wide monitor when it is set and returns to the primary when it is not.
  app.monitorWasUserAssigned = true;
  monitors.moveAppToMonitor(app, 0, *run);
  // The proportional mapping again: 144 of 1440 becomes 1632 across, and 360 of 900 becomes 432
  // from the bottom, or 18 from the top.
  EXPECT_EQ(frameOf(), (Rect{1632, 18, 720, 450}));
  // Not assigned by the user: the saved frame stands as it is.
  app.monitorWasUserAssigned = false;
  monitors.moveAppToMonitor(app, 0, *run);
  EXPECT_EQ(frameOf(), (Rect{144, 90, 720, 450}));
  EXPECT_TRUE(issues().empty());
}

TEST_F(MonitorFixture, TheArrangementRunsOnlyForTheCurrentLaunchAndItsResultIsTheVerdict) {
  auto app = editor("Monitor 1");
  app.windowArrangement = WindowArrangement::leftHalf;
  log::Capture capture;
  // A separate run, so the fixture's own run stays current for the steps that follow.
  auto replaced = rig.run({}, 2);
  replaced->supersede();
  monitors.applyArrangementIfCurrent(*replaced, app);
  EXPECT_TRUE(capture.contains("⏭️ [ARRANGE] dropping arrangement from superseded restore 2"));
  // Not verified: the card must not count the application as placed.
  monitors.applyArrangementIfCurrent(*run, app);
  // The result reaches the run through the main queue after the arrangement has finished, so the
  // test has to turn that queue until the issue shows up.
  ASSERT_TRUE(rig.main.runUntil([&] { return !issues().empty(); }));
  EXPECT_EQ(issues(), (std::vector<UnplacedApp>{{"Editor", Reason::someWindowsUnverified, false}}));
  // Verified on a later launch step: placed, the issue withdrawn.
  arrangementHolds = true;
  monitors.applyArrangementIfCurrent(*run, app);
  // Waiting for the issue to go, not just for the call to return, makes sure the second verdict
  // has replaced the first.
  ASSERT_TRUE(rig.main.runUntil([&] { return issues().empty(); }));
  EXPECT_TRUE(run->verdicts.placedKeys().count(launchItem(app).key));
  // Two entries for three calls: the superseded run did not reach the arrangement at all. The list
  // is read only after both verdicts are in, so nothing is adding to it any more.
  EXPECT_EQ(arranged, (std::vector<std::string>{"Editor", "Editor"}));
}

// One group of the workspace per browser, whatever its monitor.
BrowserGroup group(BrowserType type, std::string monitor = std::string(kAnyMonitor)) {
  // One id for each browser type, shared by all calls, so repeated attempts and their reports
  // count as the same group.
  static std::map<BrowserType, Uuid> ids;
  if (!ids.count(type)) ids[type] = Uuid::random();
  BrowserGroup g(ids[type]);
  g.browserType = type;
  // Firefox needs a profile name that can be matched to an instance; the refusal and failure lines
  // in the tests below contain it.
  g.profileDirectory = type == BrowserType::firefox ? "work" : "Default";
  g.preferredMonitor = std::move(monitor);
  return g;
}

TEST_F(MonitorFixture, BrowsersAnswerWhetherTheirWindowWasPlaced) {
  twoScreens();
  rig.apps.add({.pid = 90, .appIdentity = "com.google.Chrome", .localizedName = "Chrome"});
  window({300, 300, 800, 600}, 91, 90);
  LaunchRun& g = *run;

  // Any monitor and no saved frame leave nothing to do, which counts as success. Answering false
  // here would send such a browser into the retries.
  EXPECT_TRUE(monitors.moveBrowserToMonitor(group(BrowserType::chrome), g)) << "nothing asked";
  EXPECT_TRUE(rig.windows.calls().empty());
  EXPECT_TRUE(monitors.moveBrowserToMonitor(group(BrowserType::chrome, "Monitor 2"), g));
  // 300 / 1440 × 1920 = 400, and 1440 + 400 = 1840. A browser without a saved frame keeps its
  // relative place, unlike an application, which goes to the fixed one.
  EXPECT_DOUBLE_EQ(frameOf(91).origin.x, 1840);  // 300 of 1440 in, kept as a fraction of 1920
  // Nothing the browser's window can be moved to: not placed, so the retries report it.
  for (const char* label : {"Monitor 3", "Monitor 0"})
    EXPECT_FALSE(monitors.moveBrowserToMonitor(group(BrowserType::chrome, label), g)) << label;
  EXPECT_FALSE(monitors.moveBrowserToMonitor(group(BrowserType::none, "Monitor 1"), g)) << "no identity";
  // This call asks for a saved frame outright, so its absence is a failure, while
  // moveBrowserToMonitor accepts a group with nothing to do.
  EXPECT_FALSE(monitors.restoreBrowserSavedPositionDirectly(group(BrowserType::chrome), g)) << "no saved frame";
}

TEST_F(MonitorFixture, FirefoxWithoutItsProfilesInstanceIsNeverMoved) {
  twoScreens();
  rig.apps.add({.pid = 77, .appIdentity = "org.mozilla.firefox", .localizedName = "Firefox"});
  window({300, 300, 800, 600}, 71, 77);  // another profile's window
  LaunchRun& g = *run;
  auto ff = group(BrowserType::firefox, "Monitor 2");
  log::Capture capture;
  // Firefox is running and has a window, but the lookup gives no instance for the profile. Going
  // by the identity alone would move the window of another profile.
  EXPECT_FALSE(monitors.moveBrowserToMonitor(ff, g));
  ff.preferredMonitor = kAnyMonitor;
  ff.savedWindowPosition = Point{0, 0};
  ff.savedWindowSize = Size{800, 600};
  EXPECT_FALSE(monitors.restoreBrowserSavedPositionDirectly(ff, g));
  // Once for each of the two calls: moving to a monitor and restoring a saved frame both refuse on
  // the same ground.
  EXPECT_EQ(capture.count("No unique running process for profile 'work' — refusing to move another Firefox profile"),
            2u);
  EXPECT_TRUE(rig.windows.calls().empty());

  // The same window is now known to belong to the profile, and the request that was refused goes
  // through.
  firefoxPid = 77;
  EXPECT_TRUE(monitors.restoreBrowserSavedPositionDirectly(ff, g));
  // Saved at the bottom left corner, so the top is 900 - 0 - 600 = 300.
  EXPECT_EQ(frameOf(71), (Rect{0, 300, 800, 600}));
}

// ---- Browser placement with retries ----

struct BrowserPlacementFixture : MonitorFixture {
  // One entry per arrangement attempt, with the process it was given; an empty value is recorded
  // too, which lets a test count attempts that had no instance.
  std::vector<std::optional<pid_t>> arrangePids;
  bool arrangeAnswer = true;
  // Shares the monitor placement and the Firefox lookup with the fixture, so setting firefoxPid
  // changes what both of them see.
  RetryingBrowserPlacement browsers{{rig.queues,
                                     rig.windows,
                                     rig.apps,
                                     monitors,
                                     [this](const std::string&) { return firefoxPid; },
                                     [this](const BrowserGroup&, std::optional<pid_t> pid) {
                                       arrangePids.push_back(pid);
                                       return arrangeAnswer;
                                     },
                                     {}}};

  // Runs the retries the chain schedules on the placement queue.
  void runRetries() {
    // Three attempts have only two waits between them. The third round is there to bring out an
    // attempt too many, which the exact counts in the tests would then catch.
    for (int i = 0; i < 3; ++i) {
      rig.clock.advance(Seconds(0.3));
      rig.queues.placement().drain();
    }
  }
};

TEST_F(BrowserPlacementFixture, ThreeFailedAttemptsGiveTwoRetryLinesAndOneReportWithItsCause) {
  twoScreens();
  struct Case {
    bool windowOpen;
    const char* cause;
  } cases[] = {{false, "no browser window found"},
               {true, "a window exists, but target geometry could not be verified"}};
  // Monitor 3 does not exist, so placement fails in both cases. Only the cause differs, depending
  // on whether the browser has a window at the end.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    if (c.windowOpen) {
      rig.apps.add({.pid = 90, .appIdentity = "com.google.Chrome", .localizedName = "Chrome"});
      window({300, 300, 800, 600}, 91, 90);
    }
    // New for each case, so the counts of one start at zero even though both use the same run.
    log::Capture capture;
    browsers.placeBrowserWithRetry(group(BrowserType::chrome, "Monitor 3"), 0, *run);
    runRetries();
    EXPECT_EQ(capture.count("🌐 [BROWSER] placement failed — retrying in 0.3s (attempt 2/3)"), 1u);
    EXPECT_EQ(capture.count("🌐 [BROWSER] placement failed — retrying in 0.3s (attempt 3/3)"), 1u);
    EXPECT_EQ(capture.count("🌐 [BROWSER] ❌ could not place Google Chrome after 3 attempts — " + std::string(c.cause)),
              1u);
    // One issue after the second case as well, because both chains report the same group.
    EXPECT_EQ(issues(), (std::vector<UnplacedApp>{{"Google Chrome", Reason::browserPlacementFailed, true}}));
  }
}

TEST_F(BrowserPlacementFixture, PlacedGroupsAndGroupsWithNothingToPlaceEndAtOnce) {
  twoScreens();
  log::Capture capture;
  LaunchRun& g = *run;
  browsers.placeBrowserWithRetry(group(BrowserType::chrome), 0, g);  // Any Monitor, nothing saved
  // moveBrowserToMonitor answers false for a group without a browser, yet the chain must not treat
  // that as a failed attempt: there is nothing to retry and nothing to report.
  browsers.placeBrowserWithRetry(group(BrowserType::none, "Monitor 3"), 0, g);
  runRetries();
  EXPECT_FALSE(capture.contains("retrying"));
  EXPECT_TRUE(rig.windows.calls().empty());
  EXPECT_TRUE(issues().empty());
  // The first attempt runs on the thread that calls, here the test's own, and the log says so.
  EXPECT_TRUE(capture.contains("🌐 [BROWSER] placement running on MAIN THREAD ⚠️"));
}

TEST_F(BrowserPlacementFixture, FirefoxArrangementWithoutItsInstanceFailsEveryAttempt) {
  twoScreens();
  auto ff = group(BrowserType::firefox);
  ff.windowArrangement = WindowArrangement::leftHalf;
  // The arrangement decides the outcome here, so every attempt fails without any window being
  // moved.
  arrangeAnswer = false;  // as the arrangement answers for Firefox without an instance
  log::Capture capture;
  browsers.placeBrowserWithRetry(ff, 0, *run);
  runRetries();
  // Three calls, each with an empty process: the arrangement is asked on every attempt and the
  // missing instance is passed on as it is.
  EXPECT_EQ(arrangePids, (std::vector<std::optional<pid_t>>(3, std::nullopt)));
  // The name includes the profile, so that several Firefox groups can be told apart, and the cause
  // is that no Firefox runs at all.
  EXPECT_TRUE(capture.contains("could not place Firefox (work) after 3 attempts — no browser window found"));
}

TEST_F(BrowserPlacementFixture, SupersededChainStopsWithoutAnIssue) {
  twoScreens();
  log::Capture capture;
  browsers.placeBrowserWithRetry(group(BrowserType::chrome, "Monitor 3"), 0, *run);
  // Falls between the failed first attempt and the retry already scheduled, which must notice it
  // when it starts.
  run->supersede();
  runRetries();
  // One line over three rounds: the retry that notices it ends the chain and schedules no other.
  EXPECT_EQ(capture.count("⏭️ [PLACE] dropping work from superseded restore 1"), 1u);
  EXPECT_FALSE(capture.contains("could not place"));
  EXPECT_TRUE(issues().empty());
  // Work outside a launch is never stopped.
  browsers.placeBrowserWithRetry(group(BrowserType::chrome), 0, *LaunchRun::untracked(rig.services, {}));
  // The count still stands at the one line from the superseded chain, so the untracked run added
  // none.
  EXPECT_EQ(capture.count("dropping work"), 1u);
}

TEST(BrowserPlacementRules, PlaceableWindowIsALayerZeroWindowOfAtLeast200By100) {
  struct Case {
    platform::WindowListEntry entry;
    bool placeable;
  } cases[] = {
      {{.layer = 0, .bounds = {0, 0, 200, 100}, .ownerPid = 7}, true},
      {{.layer = 0, .bounds = {0, 0, 199, 300}, .ownerPid = 7}, false},
      {{.layer = 3, .bounds = {0, 0, 800, 600}, .ownerPid = 7}, false},
      {{.layer = 0, .bounds = {0, 0, 800, 600}, .ownerPid = 8}, false},
  };
  // Both limits are inclusive, so 200 by 100 passes, while 199 by 300 fails on its width despite
  // the height. The last two are large enough but are on another layer or belong to process 8.
  for (const auto& c : cases) EXPECT_EQ(isPlaceableWindowInfo(c.entry, 7), c.placeable);
}

}  // namespace
}  // namespace lw
