// Action execution and the window movers on the fakes: one 1000×800 monitor unless a test adds one.

#include <gtest/gtest.h>

#include "geometry/browser_window_manager.h"
#include "geometry/screens.h"
#include "geometry/window_calculation.h"
#include "tiling-extras/engine_fixture.h"
#include "tiling-extras/engine_log.h"
#include "tiling-extras/engine_screens.h"
#include "tiling-extras/window_manager.h"
#include "tiling-extras/window_mover.h"

namespace lw {
namespace {

using testing::EngineFixture;

// Keeps one history and one log for all the actions of a test, so a later action sees what an
// earlier one recorded. The manager is declared after everything it is given and is therefore
// destroyed first.
struct Engine : EngineFixture {
  using EngineFixture::EngineFixture;
  WindowHistory history;
  EngineLog log;
  std::unique_ptr<WindowCalculationFactory> factory;
  std::unique_ptr<WindowManager> manager;

  // Built after the test's settings: calculations copy some of them.
  WindowManager& engine() {
    // The first action builds the pair and later ones reuse it, so a setting that a calculation
    // copies has to be set before the first run.
    if (!manager) {
      factory = std::make_unique<WindowCalculationFactory>(defaults);
      manager = std::make_unique<WindowManager>(context, *factory, history, log);
    }
    return *manager;
  }
  // Names no window and no screen, so the manager has to find both itself.
  void run(WindowAction action, ExecutionSource source = ExecutionSource::keyboardShortcut) {
    engine().execute({.action = action, .source = source});
  }
};

// Half of the spare space goes on each side: x = 100 + (500 - 400) / 2 = 150 and y = 40 + (400 -
// 300) / 2 = 90. A target one point too narrow gives an offset of -0.5, which rounds to -1 and so
// x = 99. Without an element there is no size to centre, and the result is empty.
TEST(WindowMovers, CenteringKeepsTheWindowsSizeInsideTheProposedRect) {
  EngineFixture f;
  f.window(1, 10, {0, 0, 400, 300});
  CenteringFixedSizedWindowMover mover;
  auto w = f.element(1);
  EXPECT_EQ(mover.moveWindowRect({100, 40, 500, 400}, {}, {}, w.get(), std::nullopt), (Rect{150, 90, 400, 300}));
  EXPECT_EQ(mover.moveWindowRect({100, 40, 400, 300}, {}, {}, w.get(), std::nullopt), (Rect{0, 0, 400, 300}))
      << "an equal size keeps the current origin";
  EXPECT_EQ(mover.moveWindowRect({100, 40, 399, 300}, {}, {}, w.get(), std::nullopt)->origin.x, 99)
      << "round(-0.5) goes away from zero";
  EXPECT_FALSE(mover.moveWindowRect({100, 40, 500, 400}, {}, {}, nullptr, std::nullopt));
}

// Only the position is corrected; the size stays as proposed. With gap 10 the right limit is 1000
// - 300 - 10 = 690 and the bottom limit 800 - 200 - 10 = 590, while the left edge goes flush to 0
// with no gap.
TEST(WindowMovers, BestEffortClampsIntoTheVisibleFrame) {
  struct Case {
    const char* name;
    float gap;
    Rect proposed;
    std::optional<WindowAction> action;
    Rect expected;
  };
  // The visible frame is the lower 700 points of the monitor (a 100-point panel on top).
  const Case cases[] = {
      {"right edge, no gap", 0, {900, 200, 300, 200}, WindowAction::leftHalf, {700, 200, 300, 200}},
      {"right edge keeps a gap", 10, {900, 200, 300, 200}, WindowAction::leftHalf, {690, 200, 300, 200}},
      {"left edge flush without gap", 10, {-50, 200, 300, 200}, WindowAction::leftHalf, {0, 200, 300, 200}},
      {"top clamps below the panel", 0, {100, 50, 300, 200}, WindowAction::leftHalf, {100, 100, 300, 200}},
      {"bottom edge", 10, {100, 700, 300, 200}, WindowAction::leftHalf, {100, 590, 300, 200}},
      {"inside stays", 10, {100, 200, 300, 200}, std::nullopt, {100, 200, 300, 200}},
      {"double size passes (desktops span every monitor)",
       10,
       {900, 200, 300, 200},
       WindowAction::doubleWidthRight,
       {900, 200, 300, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture f;
    f.window(1, 10, {0, 0, 400, 300});
    f.defaults.gapSize.setValue(c.gap);
    BestEffortWindowMover mover(f.defaults, f.displays);
    // The visible frame is given with its origin at the bottom left, while window rects count from
    // the top. Its 700 points from y = 0 therefore cover y from 100 to 800 in the rects compared
    // here.
    EXPECT_EQ(mover.moveWindowRect(c.proposed, {0, 0, 1000, 800}, {0, 0, 1000, 700}, f.element(1).get(), c.action),
              c.expected);
  }
}

TEST(WindowMovers, StandardLeavesTheRectUnlessTheWindowHasNoFrame) {
  EngineFixture f;
  f.window(1, 10, {0, 0, 400, 300});
  StandardWindowMover mover;
  EXPECT_EQ(mover.moveWindowRect({1, 2, 3, 4}, {}, {}, f.element(1).get(), std::nullopt), (Rect{1, 2, 3, 4}));
  // Window 77 was never added to the fakes, so the element exists but has no frame to read. That
  // gives no result, whereas a null element lets the proposed rect through, unlike in the centring
  // mover.
  auto gone = std::make_shared<AccessibilityElement>(f.context, WindowRef{10, 77});
  EXPECT_FALSE(mover.moveWindowRect({1, 2, 3, 4}, {}, {}, gone.get(), std::nullopt));
  EXPECT_EQ(mover.moveWindowRect({1, 2, 3, 4}, {}, {}, nullptr, std::nullopt), (Rect{1, 2, 3, 4}));
}

// An outer edge gets the whole gap and a shared edge half of it. The left half is 500 - 10 - 5 =
// 485 wide and ends at 495; the right half starts at 505, which leaves 10 between them. The height
// is 800 - 20 = 780.
TEST(WindowManagerGaps, HalvesKeepOneGapBetweenThemAndFromTheEdges) {
  Engine e;
  e.defaults.gapSize.setValue(10);
  e.window(1, 10, {100, 100, 400, 300});
  e.run(WindowAction::leftHalf);
  EXPECT_EQ(e.frameOf(1), (Rect{10, 10, 485, 780}));
  e.run(WindowAction::rightHalf);
  EXPECT_EQ(e.frameOf(1), (Rect{505, 10, 485, 780}));

  // A sub-action's shared edges win over the action's: the left third shares its right edge only.
  Rect third{0, 0, 333, 800};
  // The width would be 333 - 10 - 5 = 318 whichever side is shared, so it is the origin that tells
  // the two apart: 10 for an outer left edge, 5 if the right half's shared left edge had won.
  EXPECT_EQ(GapCalculation::applyGaps(third, WindowAction::rightHalf, SubWindowAction::leftThird, e.defaults),
            (Rect{10, 10, 318, 780}));
  e.defaults.gapSize.setValue(0);
  EXPECT_EQ(GapCalculation::applyGaps(third, WindowAction::leftHalf, std::nullopt, e.defaults), third);
}

TEST(WindowManagerExecute, RestoreWithoutAFrameOnlyClearsTheLastAction) {
  Engine e;
  e.window(1, 10, {100, 100, 400, 300});
  // Puts in a last action by hand and no restore frame, a state that run() would not leave behind,
  // since an action stores both.
  e.history.lastTilvaneActions[1] = {WindowAction::leftHalf, std::nullopt, {100, 100, 400, 300}, 1};
  e.windows.clearCalls();
  e.run(WindowAction::restore);
  EXPECT_TRUE(e.history.lastTilvaneActions.empty());
  EXPECT_TRUE(e.windows.calls().empty()) << "nothing moves and nothing beeps";
}

// The first action stores the frame it found. The second finds the window where the first left it,
// so it must not overwrite that frame with the left half. Restoring drops the last action but
// keeps the frame.
TEST(WindowManagerExecute, RestorePutsTheWindowBackAndKeepsItsRestoreFrame) {
  Engine e;
  e.window(1, 10, {100, 100, 400, 300});
  e.run(WindowAction::leftHalf);
  e.run(WindowAction::maximize);  // a run of actions keeps the frame from before the run
  e.run(WindowAction::restore);
  EXPECT_EQ(e.frameOf(1), (Rect{100, 100, 400, 300}));
  EXPECT_EQ(e.history.restoreRects.at(1), (Rect{100, 100, 400, 300}));
  EXPECT_FALSE(e.history.lastTilvaneActions.count(1));
}

TEST(WindowManagerExecute, ARepeatAtTheTargetCountsUp) {
  Engine e;
  e.window(1, 10, {100, 100, 400, 300});
  e.run(WindowAction::maximize);
  EXPECT_EQ(e.history.lastTilvaneActions.at(1).count, 1);
  // Cleared after the first maximize, which really moves the window, so that only the two repeats
  // are checked for calls.
  e.windows.clearCalls();
  e.run(WindowAction::maximize);
  e.run(WindowAction::maximize);
  EXPECT_EQ(e.history.lastTilvaneActions.at(1).count, 3);
  EXPECT_TRUE(e.windows.calls().empty()) << "already there: no move, no beep";
}

TEST(WindowManagerExecute, AHandMovedWindowStartsAFreshHistory) {
  Engine e;
  e.window(1, 10, {100, 100, 400, 300});
  e.run(WindowAction::maximize);
  // Changes the frame behind the manager's back, as a user's drag would. The recorded result no
  // longer matches, so the next action counts from 1 and the new frame becomes the one to restore.
  e.windows.update(1, [](auto& w) { w.frame = Rect(50, 60, 300, 200); });
  e.run(WindowAction::maximize);
  EXPECT_EQ(e.history.lastTilvaneActions.at(1).count, 1) << "the old entry no longer matched the frame";
  EXPECT_EQ(e.history.restoreRects.at(1), (Rect{50, 60, 300, 200}));
}

// The window is on the left monitor, but the named screen is the 600-point one at x = 1000, so its
// left half is 300 wide and starts there.
TEST(WindowManagerExecute, ANamedScreenIsTheOnlyScreenTheCalculationSees) {
  Engine e({{0, 0, 1000, 800}, {1000, 0, 600, 800}});
  e.window(1, 10, {100, 100, 400, 300});
  ScreenContext screens = readScreens(e.context);
  auto right = std::make_shared<const Screen>(screens.screens[1]);
  // nextDisplay with one screen has nowhere to go: the window stays on the named screen.
  e.engine().execute({.action = WindowAction::leftHalf, .screen = right});
  EXPECT_EQ(e.frameOf(1), (Rect{1000, 0, 300, 800}));
  EXPECT_EQ(e.beeps(), 0);
}

// An element whose role reads as a sheet.
class SheetElement : public AccessibilityElement {
 public:
  using AccessibilityElement::AccessibilityElement;
  std::optional<bool> isSheet() const override { return true; }
};

// Each block has its own engine, so the beep count starts at zero and a second beep for the same
// refusal would fail the test.
TEST(WindowManagerExecute, RefusalsBeepOnceAndMoveNothing) {
  {
    Engine e;
    e.window(1, 10, {100, 100, 400, 300});
    // The window itself is an ordinary one in the fakes; only the element passed in says it is a
    // sheet, so the refusal has to come from asking the element.
    e.engine().execute({.windowElement = std::make_shared<SheetElement>(e.context, WindowRef{10, 1})});
    EXPECT_EQ(e.beeps(), 1) << "a sheet";
    EXPECT_EQ(e.frameOf(1), (Rect{100, 100, 400, 300}));
  }
  {
    Engine e;
    // Window 5 is named by both element and id but was never added, so no frame can be read for
    // it.
    e.engine().execute(
        {.windowElement = std::make_shared<AccessibilityElement>(e.context, WindowRef{10, 5}), .windowId = 5});
    EXPECT_EQ(e.beeps(), 1) << "a window without a frame";
  }
  {
    Engine e;
    e.window(1, 10, {100, 100, 400, 300});
    e.run(WindowAction::tileAll);
    EXPECT_EQ(e.beeps(), 1) << "no calculation";
  }
  {
    Engine e;  // no window at all
    // With no element named and nothing to find, the action ends in a beep and not in a crash on a
    // missing window.
    e.run(WindowAction::leftHalf);
    EXPECT_EQ(e.beeps(), 1);
  }
}

// Raising belongs to the change of screen and happens in both rounds; only the warp depends on the
// setting. The test asks only that the window starts on the second monitor, not where on it.
TEST(WindowManagerExecute, CrossingScreensRaisesTheWindowAndWarpsOnlyWhenAsked) {
  for (bool warp : {false, true}) {
    SCOPED_TRACE(warp);
    Engine e({{0, 0, 1000, 800}, {1000, 0, 600, 800}});
    if (warp) e.defaults.moveCursorAcrossDisplays.setEnabled(true);
    e.window(1, 10, {100, 100, 400, 300});
    e.run(WindowAction::nextDisplay);
    EXPECT_GE(e.frameOf(1).origin.x, 1000);
    auto requests = e.apps.requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "activate 10"), requests.end())
        << "raised although its application was active";
    auto calls = e.windows.calls();
    // Searching backwards from position 0 can match only at the start of the string, so this tests
    // for the prefix, whatever the coordinates are.
    bool warped = std::any_of(calls.begin(), calls.end(), [](auto& c) { return c.rfind("warp ", 0) == 0; });
    EXPECT_EQ(warped, warp);
  }
}

// The cursor goes to the centre of the window's new frame: the left half is 500 by 800, which
// gives 250,400. The same action from a drag must not take the pointer away from the user's hand.
TEST(WindowManagerExecute, MoveCursorWarpsOnlyForKeyboardShortcuts) {
  for (auto source : {ExecutionSource::keyboardShortcut, ExecutionSource::dragToSnap}) {
    Engine e;
    e.defaults.moveCursor.setEnabled(true);
    e.window(1, 10, {100, 100, 400, 300});
    e.run(WindowAction::leftHalf, source);
    auto calls = e.windows.calls();
    bool warped = std::find(calls.begin(), calls.end(), "warp 250,400") != calls.end();
    EXPECT_EQ(warped, source == ExecutionSource::keyboardShortcut);
    EXPECT_EQ(e.apps.requests().size(), 0u) << "same screen: not raised";
  }
}

TEST(WindowManagerExecute, FixedSizeWindowsAreCentredInTheirTarget) {
  Engine e;
  e.window(1, 10, {100, 100, 400, 300});
  // Equal minimum and maximum sizes mark the window as not resizable. It is then centred in the
  // 500 by 800 left half, at x = (500 - 400) / 2 = 50 and y = (800 - 300) / 2 = 250.
  e.windows.update(1, [](auto& w) {
    w.sizeHints = platform::SizeHints{.minimum = Size{400, 300}, .maximum = Size{400, 300}};
  });
  e.run(WindowAction::leftHalf);
  EXPECT_EQ(e.frameOf(1), (Rect{50, 250, 400, 300}));
}

// The sink is in place from the start, so the silence after the first action comes from the switch
// and not from a missing receiver. With no gap set, the calculated and the resulting rect are the
// same.
TEST(WindowManagerExecute, TheLogLineIsBuiltOnlyWhileLoggingIsOn) {
  Engine e;
  std::vector<std::string> lines;
  e.log.setSink([&](const std::string& l) { lines.push_back(l); });
  e.window(1, 10, {100, 100, 400, 300});
  e.run(WindowAction::leftHalf);
  EXPECT_TRUE(lines.empty());
  e.log.setLogging(true);
  e.run(WindowAction::rightHalf);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "rightHalf, display: (0.0, 0.0, 1000.0, 800.0), calculatedRect: (500.0, 0.0, 500.0, 800.0), "
            "resultRect: (500.0, 0.0, 500.0, 800.0), srcScreen: Monitor A, destScreen: Monitor A, "
            "resultScreen: Monitor A");
}

}  // namespace
}  // namespace lw
