// Todo mode's strip width, reflow and default shortcuts on the fakes.

#include <gtest/gtest.h>

#include <cmath>

#include "base/json.h"
#include "geometry/screen_detection.h"
#include "tiling-extras/engine_fixture.h"

namespace lw {
namespace {

using testing::EngineFixture;

// Up to 1 the width is a fraction of the screen in either unit; above 1 a percentage or points; a
// strip never collapses.
TEST(TodoSidebarWidth, UnitsAndUnusableWidths) {
  // The expected width is a double while the setting is a float, so the table uses fractions that
  // a float holds exactly wherever rounding decides the result.
  struct Case {
    const char* name;
    float width;
    TodoSidebarWidthUnit unit;
    double expected;
  };
  // Shares are taken of the 1600-point screen passed below. 1.53125 percent of 1600 is exactly
  // 24.5 and rounds up to 25, and 1.01 percent is 16.16, which rounds to 16. The exact value 1
  // still counts as a fraction, so it gives 1600 and not 16. Zero, negative, NaN and infinite
  // widths give 400 in the unit each is tried with.
  const Case cases[] = {
      {"fraction in points", 0.25f, TodoSidebarWidthUnit::pixels, 400},
      {"fraction in percent", 0.25f, TodoSidebarWidthUnit::pct, 400},
      {"one in percent is the whole width", 1, TodoSidebarWidthUnit::pct, 1600},
      {"one in points is the whole width", 1, TodoSidebarWidthUnit::pixels, 1600},
      {"percent", 25, TodoSidebarWidthUnit::pct, 400},
      {"percent rounded half away from zero", 1.53125f, TodoSidebarWidthUnit::pct, 25},
      {"percent just above one", 1.01f, TodoSidebarWidthUnit::pct, 16},
      {"points", 25, TodoSidebarWidthUnit::pixels, 25},
      {"zero", 0, TodoSidebarWidthUnit::pixels, 400},
      {"negative", -20, TodoSidebarWidthUnit::pct, 400},
      {"not a number", std::nanf(""), TodoSidebarWidthUnit::pixels, 400},
      {"infinite", INFINITY, TodoSidebarWidthUnit::pct, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture for each case, so no width or unit carries over from the one before.
    EngineFixture f;
    f.defaults.todoSidebarWidthUnit.setValue(c.unit);
    f.defaults.todoSidebarWidth.setValue(c.width);
    EXPECT_EQ(todoSidebarWidth(1600, f.defaults), c.expected);
  }
}

struct Todo : EngineFixture {
  Todo() : EngineFixture({{0, 0, 1600, 900}, {1600, 0, 1000, 900}}) {
    defaults.todo.setEnabled(true);
    defaults.todoMode.setEnabled(true);
    defaults.todoApplication.setValue("app.50");
  }
};

TEST(TodoReflow, PutsTheTodoWindowInTheStripAndPushesOthersOutOfIt) {
  Todo f;
  f.window(1, 10, {1300, 100, 400, 300});   // overlaps the right strip
  f.window(3, 11, {1700, 100, 400, 300});   // on the other monitor
  f.window(4, 999, {1300, 100, 400, 300});  // the application's own window
  f.window(2, 50, {100, 100, 300, 300});    // the todo window
  f.todo.moveAllWindows(f.context, false);

  ASSERT_TRUE(f.todo.todoScreen());
  EXPECT_EQ(f.todo.todoScreen()->id, "A");
  EXPECT_EQ(f.frameOf(2), (Rect{1200, 0, 400, 900}));
  EXPECT_EQ(f.frameOf(1), (Rect{800, 100, 400, 300}));
  EXPECT_EQ(f.frameOf(3), (Rect{1700, 100, 400, 300})) << "other screens are left alone";
  EXPECT_EQ(f.frameOf(4), (Rect{1300, 100, 400, 300})) << "our own windows are left alone";
  EXPECT_TRUE(f.apps.requests().empty()) << "not brought to the front unless asked";

  f.todo.moveAllWindows(f.context, true);
  EXPECT_EQ(f.frameOf(2), (Rect{1200, 0, 400, 900})) << "the strip is not reserved against the todo window";
}

// Read as a quarter of one percent, 0.25 would give a strip of 4 points. As a fraction it gives
// 400, so the strip starts at 1600 - 400 = 1200.
TEST(TodoReflow, AFractionInPercentUnitsIsAFractionOfTheScreen) {
  Todo f;
  f.defaults.todoSidebarWidthUnit.setValue(TodoSidebarWidthUnit::pct);
  f.defaults.todoSidebarWidth.setValue(0.25f);
  f.window(2, 50, {100, 100, 300, 300});
  f.todo.moveAllWindows(f.context, false);
  EXPECT_EQ(f.frameOf(2), (Rect{1200, 0, 400, 900}));
}

// From the strip at 1200, 400 wide, the inner edge loses 4 and the outer edge 8: x is 1204 and the
// width 400 - 4 - 8 = 388. Top and bottom lose 8 each, so 900 becomes 884.
TEST(TodoReflow, AGapInsetsTheStripAndKeepsHalfAGapOnItsInnerEdge) {
  Todo f;
  f.defaults.gapSize.setValue(8);
  f.window(2, 50, {100, 100, 300, 300});
  f.todo.moveAllWindows(f.context, false);
  EXPECT_EQ(f.frameOf(2), (Rect{1204, 8, 388, 884}));
}

TEST(TodoReflow, WithoutTheTodoApplicationNothingMovesButTheScreenIsRecorded) {
  Todo f;
  f.window(1, 10, {1300, 100, 400, 300});
  // Window 1 lies where the strip would be, so a reflow that reserved the strip anyway would show
  // up in the calls recorded from here on.
  f.windows.clearCalls();
  f.todo.moveAllWindows(f.context, true);
  EXPECT_TRUE(f.windows.calls().empty());
  ASSERT_TRUE(f.todo.todoScreen());
  EXPECT_EQ(f.todo.todoScreen()->id, "A");
}

// A window keeps its size and slides until it clears the strip; it is narrowed only when it is
// wider than the allowed area. Half the gap is kept on the edge facing the strip and none on the
// far edge. On the right with gap 8 the limit is 1200 - 4 = 1196, so a 300-point window lands at
// 896. On the left with gap 10 the area starts at 405 and is 1195 wide.
TEST(TodoReflow, MoveOutOfSidebarOnBothSides) {
  struct Case {
    const char* name;
    TodoSidebarSide side;
    float gap;
    Rect allowed;
    Rect window;
    Rect expected;
  };
  const Case cases[] = {
      {"left, overlap 50", TodoSidebarSide::left, 0, {400, 0, 1200, 900}, {350, 100, 300, 300}, {400, 100, 300, 300}},
      {"left, too wide", TodoSidebarSide::left, 0, {400, 0, 1200, 900}, {0, 100, 1500, 300}, {400, 100, 1200, 300}},
      {"left, too wide, gap 10",
       TodoSidebarSide::left,
       10,
       {400, 0, 1200, 900},
       {0, 100, 1500, 300},
       {405, 100, 1195, 300}},
      {"left, clear", TodoSidebarSide::left, 0, {400, 0, 1200, 900}, {400, 100, 300, 300}, {400, 100, 300, 300}},
      {"right, overlap", TodoSidebarSide::right, 0, {0, 0, 1200, 900}, {1000, 100, 300, 300}, {900, 100, 300, 300}},
      {"right, too wide", TodoSidebarSide::right, 0, {0, 0, 1200, 900}, {100, 100, 1500, 300}, {0, 100, 1200, 300}},
      {"right, gap 8", TodoSidebarSide::right, 8, {0, 0, 1200, 900}, {1000, 100, 300, 300}, {896, 100, 300, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFixture f({{0, 0, 1600, 900}});
    // Side and gap are not arguments of the call below; they reach it through these settings.
    f.defaults.todoSidebarSide.setValue(c.side);
    f.defaults.gapSize.setValue(c.gap);
    f.window(1, 10, c.window);
    TodoManager::moveWindowOutOfSidebar(*f.element(1), c.allowed);
    EXPECT_EQ(f.frameOf(1), c.expected);
  }
}

// The reflow shortcut is set beforehand and must survive registration. The toggle shortcut starts
// out missing, gets its default from the first call, and must read the same after the second.
TEST(TodoShortcuts, DefaultsAreStoredOnceAndNeverReplaceAShortcut) {
  EngineFixture f;
  f.settings->setJson("reflowTodo", json::Json{{"keyCode", 3}, {"modifierFlags", 256}});
  TodoManager::registerToggleTodoDefaultShortcut(*f.settings);
  TodoManager::registerReflowTodoDefaultShortcut(*f.settings);
  TodoManager::registerToggleTodoDefaultShortcut(*f.settings);
  EXPECT_EQ(*f.settings->object("toggleTodo"), (json::Json{{"keyCode", 11}, {"modifierFlags", 0xC0000}}));
  EXPECT_EQ(*f.settings->object("reflowTodo"), (json::Json{{"keyCode", 3}, {"modifierFlags", 256}}));
}

}  // namespace
}  // namespace lw
