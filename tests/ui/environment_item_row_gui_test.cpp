// A catalogue entry's row: its texts and kind badge, and one click anywhere in its box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "ui/pickers/environment_item_row.h"

namespace lw {
namespace {

struct EnvironmentItemRowGui : ::testing::Test {
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "environment_item_row_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
};

TEST_F(EnvironmentItemRowGui, EachEntryShowsItsTextsAndKindAndTakesAClickAnywhereOnce) {
  const std::vector<QString> badges{"Dropdown", "File", "Text Field"};
  ASSERT_EQ(environmentCatalogue().size(), badges.size());
  for (std::size_t i = 0; i < badges.size(); ++i) {
    const EnvironmentItem& item = environmentCatalogue()[i];
    SCOPED_TRACE(item.name);
    int selected = 0;
    EnvironmentItemRow row(item, [&] { ++selected; });
    row.resize(480, row.sizeHint().height());
    row.show();
    QApplication::processEvents();
    EXPECT_EQ(row.findChild<QLabel*>("itemName")->text().toStdString(), item.name);
    EXPECT_EQ(row.findChild<QLabel*>("itemDescription")->text().toStdString(), item.description);
    EXPECT_EQ(row.findChild<QLabel*>("kindBadge")->text(), badges[i]);

    // On a label, on the "Add" badge, and in the gap at the box's edge.
    for (QPoint at : {row.findChild<QLabel*>("itemDescription")->geometry().center(),
                      row.findChild<QWidget*>("addBadge")->geometry().center(), QPoint(2, 2)})
      QTest::mouseClick(&row, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(selected, 3);
  }
}

}  // namespace
}  // namespace lw
