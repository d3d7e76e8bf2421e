// The picker sheets' shared header, search row and empty state, offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "support/qt_application.h"
#include "ui/pickers/picker_sheet_kit.h"

namespace lw {
namespace {

// Qt widgets cannot be created before the application object exists, so it is set up once ahead of
// the tests.
struct PickerSheetKitTest : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }
};

TEST_F(PickerSheetKitTest, DoneRunsTheSheetsActionOnceAndReturnInTheSearchFieldDoesNot) {
  QDialog sheet;
  int done = 0;
  auto* search = new PickerSearchRow("Search...");
  auto* header = new PickerSheetHeader(
      "Title", "Subtitle", [&] { ++done; }, search, &sheet);
  (new QVBoxLayout(&sheet))->addWidget(header);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));

  search->field()->setFocus();
  QTest::keyClicks(search->field(), "aws");
  // Return in a QDialog normally clicks its default button, and push buttons in a dialog can
  // become that by themselves. Typing a search and pressing Return must therefore leave the count
  // at 0 and the sheet open.
  QTest::keyClick(search->field(), Qt::Key_Return);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(search->field()->text(), "aws");

  QTest::mouseClick(header->doneButton(), Qt::LeftButton);
  EXPECT_EQ(done, 1);
  // Done runs the action alone; the search text is left as it was.
  EXPECT_EQ(search->field()->text(), "aws");
  EXPECT_EQ(header->findChild<QLabel*>("pickerTitle")->text(), "Title");
}

TEST_F(PickerSheetKitTest, TheClearButtonShowsOnlyWithTextAndEmptiesTheField) {
  PickerSearchRow row("Search environment items...");
  row.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
  // Keys arrive one at a time, so "ab" gives two signals, and the clear button adds a single one
  // with empty text.
  QStringList seen;
  QObject::connect(&row, &PickerSearchRow::textChanged, [&](const QString& text) { seen << text; });
  EXPECT_FALSE(row.clearButton()->isVisible());
  QTest::keyClicks(row.field(), "ab");
  EXPECT_TRUE(row.clearButton()->isVisible());
  QTest::mouseClick(row.clearButton(), Qt::LeftButton);
  EXPECT_EQ(row.field()->text(), "");
  EXPECT_FALSE(row.clearButton()->isVisible());
  EXPECT_EQ(seen, (QStringList{"a", "ab", ""}));
}

TEST_F(PickerSheetKitTest, TheEmptyStatesCircleStandsTwentyPointsAboveItsTexts) {
  PickerEmptyState empty("key.horizontal", "No Matches", "No environment items match 'cloud'");
  empty.resize(520, 400);
  empty.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&empty));
  EXPECT_EQ(empty.symbolCircle()->size(), QSize(80, 80));
  // QRect::bottom() is top + height - 1, hence the extra 1. With the circle's top at 100 and a
  // height of 80, bottom is 179; texts starting at 200 give 200 - 179 - 1 = 20.
  EXPECT_EQ(empty.textBlock()->geometry().top() - empty.symbolCircle()->geometry().bottom() - 1, 20);
  // Centred in the area it fills.
  EXPECT_NEAR(empty.symbolCircle()->geometry().center().x(), 260, 1);
  EXPECT_GT(empty.symbolCircle()->geometry().top(), 50);
  empty.setTexts("No Matches", "No environment items match 'x'");
  EXPECT_EQ(empty.messageLabel()->text(), "No environment items match 'x'");
}

}  // namespace
}  // namespace lw
