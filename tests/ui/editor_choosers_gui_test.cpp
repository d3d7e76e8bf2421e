// The arrangement, monitor and Desktop choosers offscreen: what a pick writes, what closes them,
// and when the Desktop chip shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "spaces/space_count_snapshot.h"
#include "support/label_world.h"
#include "ui/common/qt_key_screen.h"
#include "ui/editor/monitor_space_pickers.h"
#include "ui/editor/radial_menu.h"
#include "ui/recorded_field.h"

namespace lw {
namespace {

using testing::displayEntry;
using testing::kMonitorA;
using testing::LabelWorld;

template <class T>
using Field = testing::RecordedField<T>;

// The application object is made once and shared by the tests, as Qt allows one per process.
// QApplication keeps references to argc and argv, which is why they are static.
struct Choosers : ::testing::Test {
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "editor_choosers_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  // processEvents does not deliver deferred deletions when called outside a running event loop, so
  // they are sent explicitly. Without the second call, widgets released with deleteLater would
  // linger.
  static void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A popup that no longer exists counts as closed, just like a hidden one, so the tests do not
  // depend on which of the two happens.
  static bool closed(QWidget* popup) { return !popup || !popup->isVisible(); }
};

// One press of a cell must give one write and one callback, both with the same value. The second
// half reopens the chooser and leaves it through the margin, where both counts must stay at one.
TEST_F(Choosers, ArrangementCellIsWrittenOnceAndCloses) {
  Field<WindowArrangement> field{WindowArrangement::none};
  std::vector<WindowArrangement> told;
  QWidget row;
  auto* chip = new RadialMenuTriggerButton(
      field.binding(), [&](WindowArrangement a) { told.push_back(a); }, &row);
  row.show();
  EXPECT_EQ(chip->parts().size(), 1u) << "no glyph beside the symbol for no arrangement";

  QTest::mouseClick(chip, Qt::LeftButton);
  RadialMenuView* view = chip->popup();
  ASSERT_TRUE(view && view->isVisible());
  EXPECT_EQ(view->size(), QSize(280, 280));
  for (auto* cell : view->cells()) EXPECT_FALSE(cell->isSelected());
  QTest::mouseClick(view->cells()[2], Qt::LeftButton);  // top right
  settle();
  EXPECT_EQ(field.value, WindowArrangement::topRight);
  EXPECT_EQ(field.writes, 1);
  EXPECT_EQ(told, std::vector<WindowArrangement>{WindowArrangement::topRight});
  EXPECT_TRUE(closed(chip->popup()));
  EXPECT_EQ(chip->parts().size(), 2u) << "the chip shows the chosen arrangement";

  // The dim margin closes it with nothing chosen.
  QTest::mouseClick(chip, Qt::LeftButton);
  // The pointer is fetched again because the popup from the first opening has been closed and may
  // have been deleted by settle.
  view = chip->popup();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->cells()[2]->isSelected());
  // Makes sure the point lies outside the grid. If the layout grew to cover it, the click below
  // would pick a cell instead of testing the margin.
  ASSERT_FALSE(view->gridRect().contains(QPoint(5, 5)));
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
  settle();
  EXPECT_TRUE(closed(chip->popup()));
  EXPECT_EQ(field.writes, 1);
  EXPECT_EQ(told.size(), 1u);
  EXPECT_FALSE(chip->model().isPresented());
}

// The field starts with a monitor that is not connected, so the chip has a third part for the
// warning. Choosing "Monitor 2" brings it down to two parts, and cutting the world to one monitor
// brings it back to three. The stored choice is left alone in that last step: the write count
// stays at one.
TEST_F(Choosers, MonitorPickWritesAndCloses) {
  LabelWorld w;
  Field<std::string> field{"Monitor 3"};
  std::vector<std::string> told;
  QWidget row;
  auto* chip = new MonitorPickerButton(
      *w.monitors, *w.labels, field.binding(), [&](const std::string& l) { told.push_back(l); }, &row);
  row.show();
  settle();
  EXPECT_EQ(chip->toolTip(), "Monitor 3 is not currently connected. App will be placed on the primary monitor.");
  EXPECT_EQ(chip->parts().size(), 3u) << "symbol, text and warning";
  EXPECT_EQ(field.writes, 0) << "showing writes nothing";

  QTest::mouseClick(chip, Qt::LeftButton);
  ASSERT_TRUE(chip->popup());
  auto rows = chip->popup()->rowButtons();
  ASSERT_EQ(rows.size(), 3u);
  QTest::mouseClick(rows[1], Qt::LeftButton);
  settle();
  EXPECT_EQ(field.value, "Monitor 2");
  EXPECT_EQ(field.writes, 1);
  EXPECT_EQ(told, std::vector<std::string>{"Monitor 2"});
  EXPECT_TRUE(closed(chip->popup()));
  EXPECT_EQ(chip->parts().size(), 2u);

  // A display going away brings the warning back without a press.
  w.setMonitors(1);
  settle();
  EXPECT_EQ(chip->parts().size(), 3u);
  EXPECT_EQ(field.writes, 1);
}

// The chip depends on the number of Desktops, which reaches it through the snapshot. The stub
// lists are replaced during the test to move from one Desktop to four and back to one.
TEST_F(Choosers, SpaceChipFollowsTheDesktopCount) {
  LabelWorld w;
  w.service.stubbedDisplaySpaces = ManagedDisplaySpaces{displayEntry(kMonitorA, {1})};
  SpaceCountSnapshot snapshot([&]() -> SpacesService& { return w.service; });
  Field<std::optional<int>> field{std::nullopt};
  std::vector<std::optional<int>> told;
  QWidget row;
  auto* chip = new SpacePickerButton(
      *w.monitors, *w.labels, snapshot,
      SpacePickerFields{[] { return std::string("Monitor 2"); }, field.binding(), [] { return std::nullopt; },
                        std::nullopt, [&](std::optional<int> n) { told.push_back(n); }},
      &row);
  row.show();
  EXPECT_TRUE(chip->isHidden()) << "one Desktop: no chip";

  w.service.stubbedDisplaySpaces = ManagedDisplaySpaces{displayEntry(kMonitorA, {1, 2, 3, 4})};
  // Changing the stub alone does not reach the chip. The snapshot has to read the service again,
  // and settle then lets the pending events update the chip.
  snapshot.refresh();
  settle();
  ASSERT_FALSE(chip->isHidden()) << "four Desktops, shared by every monitor";

  // The count is taken before the press and compared with "greater than", so the test requires a
  // fresh read without fixing how many reads a press makes.
  int reads = w.service.copyManagedDisplaySpacesCallCount;
  QTest::mouseClick(chip, Qt::LeftButton);
  EXPECT_GT(w.service.copyManagedDisplaySpacesCallCount, reads) << "a press reads the list again";
  ASSERT_TRUE(chip->popup());
  auto rows = chip->popup()->rowButtons();
  ASSERT_EQ(rows.size(), 4u);
  // Rows count from zero and Desktops from one, so row 2 stands for Desktop 3.
  QTest::mouseClick(rows[2], Qt::LeftButton);
  settle();
  EXPECT_EQ(field.value, 3);
  EXPECT_EQ(field.writes, 1);
  EXPECT_EQ(told, std::vector<std::optional<int>>{3});
  EXPECT_TRUE(closed(chip->popup()));
  EXPECT_EQ(chip->toolTip(), "Set to Desktop 3 on Monitor 2");

  // The list shrinking under an open chooser: the press finds one Desktop and opens nothing.
  w.service.stubbedDisplaySpaces = ManagedDisplaySpaces{displayEntry(kMonitorA, {1})};
  // The snapshot is deliberately not refreshed here, so the press itself has to discover that one
  // Desktop is left.
  QTest::mouseClick(chip, Qt::LeftButton);
  settle();
  EXPECT_TRUE(chip->isHidden());
  EXPECT_TRUE(closed(chip->popup()));
}

// Qt's frames have y growing downwards, while the expected frames have it growing upwards from the
// bottom of the first display. The unlisted screen at (50, 0), 800 by 600, shows both corrections:
// x is 50 - 50 = 0, and y is 1080 - 0 - 600 = 480.
TEST(QtKeyScreen, QtScreensMapOntoTheDisplays) {
  std::vector<platform::Display> displays =
      platform::arrangeDisplays({platform::FakeDisplaySource::make("A", {0, 0, 1920, 1080}),
                                 platform::FakeDisplaySource::make("B", {1920, 100, 1280, 1024})});
  // The root window holds the same monitors 50 pixels further right.
  std::vector<QRect> screens{QRect(50, 0, 1920, 1080), QRect(1970, 100, 1280, 1024)};
  EXPECT_EQ(QtKeyScreenSource::frameOf(screens[1], screens, displays), displays[1].frame);
  EXPECT_EQ(QtKeyScreenSource::frameOf(screens[0], screens, displays), displays[0].frame);
  EXPECT_EQ(QtKeyScreenSource::frameOf(QRect(50, 0, 800, 600), screens, displays), Rect(0, 480, 800, 600))
      << "a screen the layer does not list keeps its own frame";
}

}  // namespace
}  // namespace lw
