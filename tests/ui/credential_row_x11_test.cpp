// A middle click on the private display pastes another client's PRIMARY selection into an
// environment row whole: the block of variables fills the row and the rest joins the list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "base/files.h"
#include "support/process.h"
#include "support/qt_application.h"
#include "support/scripted_dialogs.h"
#include "support/x_pointer.h"
#include "support/x_selection_owner.h"
#include "ui/editor/paste_whole_line_edit.h"
#include "ui/pickers/environment_picker.h"

namespace lw::testing {
namespace {

TEST(CredentialRowOnX11, AMiddleClickPastesAThreeLineSelectionWhole) {
  ensureApplication();
  files::TemporaryDirectory home("credential-row-x11");
  ScriptedDialogs dialogs;
  std::vector<AppOption> items{{Uuid::random(), "", AppOptionType::textField, "", true}};
  bool addRequest = false;
  QWidget window;
  auto* picker = new EnvironmentPicker(Binding<std::vector<AppOption>>::to(items), Binding<bool>::to(addRequest), false,
                                       {dialogs, {home.path(), {}}}, &window);
  (new QVBoxLayout(&window))->addWidget(picker);
  window.resize(520, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  PasteWholeLineEdit* field = picker->rows().front()->valueField();
  ASSERT_TRUE(field);

  XSelectionOwner selection("PRIMARY", "DATABASE_URL=postgres://db/app\nREGION=eu-west-1\nDEBUG=1\n");
  ASSERT_TRUE(selection.ok());
  XPointer pointer;
  ASSERT_TRUE(pointer.ok());
  // The manager may still move the window after it shows (fluxbox does): the pointer goes to the
  // field again until the field says the pointer entered it.
  ASSERT_TRUE(waitFor([&] {
    const QPoint at = field->mapToGlobal(field->rect().center());
    pointer.moveTo(at.x(), at.y());
    QApplication::processEvents();
    return field->underMouse();
  }));
  pointer.press(2);
  pointer.release(2);

  ASSERT_TRUE(waitFor([&] {
    QApplication::processEvents();
    return items.size() == 3;
  }));
  EXPECT_GE(selection.answered(), 1);
  EXPECT_EQ(items[0].name, "DATABASE_URL");
  EXPECT_EQ(items[0].value, "postgres://db/app");
  EXPECT_EQ(field->text(), "postgres://db/app");
  EXPECT_EQ(items[1].name, "REGION");
  EXPECT_EQ(items[1].value, "eu-west-1");
  EXPECT_EQ(items[2].name, "DEBUG");
  EXPECT_EQ(picker->rows().size(), 3u);
}

}  // namespace
}  // namespace lw::testing
