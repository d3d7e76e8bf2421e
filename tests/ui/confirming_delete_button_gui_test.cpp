// The delete button asks first: only "Delete" runs the action, once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include "ui/common/confirming_delete_button.h"
#include "ui/common/liquid_glass_button_style.h"

namespace lw {
namespace {

struct DeleteButton : ::testing::Test {
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv for as long as it lives, so they are static
    // and outlast this function.
    static int argc = 1;
    static char name[] = "confirming_delete_button_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  // Finds a button by its exact label, or returns null when the box has none.
  static QAbstractButton* buttonNamed(QMessageBox* box, const QString& text) {
    for (auto* b : box->buttons())
      if (b->text() == text) return b;
    return nullptr;
  }
};

TEST_F(DeleteButton, OnlyDeleteRunsTheAction) {
  int deletions = 0;
  QWidget window;
  // The window is the parent and deletes the button.
  auto* button = new ConfirmingDeleteButton(
      "Delete Folder?", "Remove <b>Docs</b> from this workspace?", [&] { ++deletions; }, &window);
  window.show();

  QTest::mouseClick(button, Qt::LeftButton);
  QMessageBox* box = button->confirmation();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), "Remove <b>Docs</b> from this workspace?");
  // As plain text the tags are shown as typed, so a folder's name cannot format the question.
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  QTest::mouseClick(buttonNamed(box, "Cancel"), Qt::LeftButton);
  // Deferred deletions wait for an event loop, and none runs here, so they are flushed by hand
  // before the box is expected to be gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(deletions, 0);
  EXPECT_FALSE(button->confirmation());

  QTest::mouseClick(button, Qt::LeftButton);
  QTest::mouseClick(button, Qt::LeftButton);  // one question at a time
  ASSERT_TRUE(button->confirmation());
  // Had the second click opened another question or run the action, the count below would not be
  // exactly one.
  QTest::mouseClick(buttonNamed(button->confirmation(), "Delete"), Qt::LeftButton);
  EXPECT_EQ(deletions, 1);
}

TEST_F(DeleteButton, GlassStyleLeavesTheButtonWorking) {
  QPushButton button("Launch Workspace");
  auto* style = new LiquidGlassPlainButtonStyle(Qt::blue);
  // setStyle() does not take ownership, so the style gets the button as its parent.
  style->setParent(&button);
  button.setStyle(style);
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  // A capsule filled with the tint, a little see-through while held down.
  const QPoint top(button.width() / 2, 1);
  // Sampled in the middle of the top edge, one pixel down, clear of the label.
  EXPECT_EQ(button.grab().toImage().pixelColor(top), QColor(Qt::blue));
  button.setDown(true);
  const QColor held = button.grab().toImage().pixelColor(top);
  EXPECT_NE(held, QColor(Qt::blue));
  // The held colour must differ from the tint yet stay clearly blue, so only a slight change
  // passes.
  EXPECT_GT(held.blue(), 200);
}

}  // namespace
}  // namespace lw
