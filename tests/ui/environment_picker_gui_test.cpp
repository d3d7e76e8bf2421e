// The editor's environment section on screen: one row per item, the empty card, pasted blocks,
// deletes, and the editor's add request.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QVBoxLayout>

#include "base/files.h"
#include "support/scripted_dialogs.h"
#include "ui/common/confirming_delete_button.h"
#include "ui/editor/paste_whole_line_edit.h"
#include "ui/pickers/environment_picker.h"

namespace lw {
namespace {

// The window is declared after the list and the flag, so it and the picker inside it are destroyed
// before the variables their bindings refer to.
struct EnvironmentPickerGui : ::testing::Test {
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv for as long as it lives, so they are static
    // rather than locals that end with this function.
    static int argc = 1;
    static char name[] = "environment_picker_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  files::TemporaryDirectory home{"environment-picker"};
  testing::ScriptedDialogs dialogs;
  std::vector<AppOption> items;
  bool addRequest = false;
  int presented = 0;
  QWidget window;
  EnvironmentPicker* picker = nullptr;

  // Call it after items and addRequest have their starting values, since what the picker finds at
  // first show is part of several tests.
  void make(bool showsAddButton = false) {
    picker = new EnvironmentPicker(Binding<std::vector<AppOption>>::to(items), Binding<bool>::to(addRequest),
                                   showsAddButton, {dialogs, {home.path(), {}}}, &window);
    // Takes the place of the real sheet: it counts the call, appends the first catalogue entry
    // through the binding and reports closing at once, so no dialog has to be operated.
    picker->setPresentItemPicker([this](QWidget*, Binding<std::vector<AppOption>> list, std::function<void()> closed) {
      ++presented;
      auto all = list();
      all.push_back(makeOption(environmentCatalogue().front()));
      list.set(all);
      closed();
    });
    (new QVBoxLayout(&window))->addWidget(picker);
    window.resize(520, 400);
  }
  void show() {
    window.show();
    QApplication::processEvents();
  }
  // The editor sets its flag and has the section read it again.
  void request() {
    addRequest = true;
    picker->refresh();
  }
};

AppOption textItem(std::string name, std::string value = "") {
  return {Uuid::random(), std::move(name), AppOptionType::textField, std::move(value), true};
}

TEST_F(EnvironmentPickerGui, AnEmptyListShowsTheEmptyCard) {
  make();
  show();
  auto* empty = picker->findChild<QWidget*>("emptyState");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(picker->findChild<QLabel*>("emptyTitle")->text(), "No environment items added");
  EXPECT_EQ(picker->findChild<QLabel*>("emptySubtitle")->text(), "Add credentials, files, or environment variables");
  // make() was called without asking for the button, so the section has none of its own.
  EXPECT_FALSE(picker->findChild<QAbstractButton*>("sectionAddButton"));
  EXPECT_TRUE(picker->rows().empty());
}

TEST_F(EnvironmentPickerGui, AnAddRequestStandingAtFirstShowIsIgnoredThenEachNewOneOpensThePickerOnce) {
  // Set before the picker exists: a flag that is already up counts as old and is only taken down.
  addRequest = true;
  make();
  show();
  picker->refresh();
  EXPECT_EQ(presented, 0);
  EXPECT_FALSE(addRequest);

  request();
  EXPECT_EQ(presented, 1);
  EXPECT_FALSE(addRequest);  // reset at once, so the next request is a change again
  // The flag is down again, so another refresh opens nothing.
  picker->refresh();
  EXPECT_EQ(presented, 1);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].name, "AWS_PROFILE");
  EXPECT_EQ(picker->rows().size(), 1u);
  EXPECT_FALSE(picker->findChild<QWidget*>("emptyState")->isVisible());

  request();
  EXPECT_EQ(presented, 2);
  EXPECT_EQ(picker->rows().size(), 2u);
}

TEST_F(EnvironmentPickerGui, ItsOwnAddButtonOpensThePicker) {
  make(true);
  show();
  auto* add = picker->findChild<QAbstractButton*>("sectionAddButton");
  ASSERT_TRUE(add);
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(presented, 1);
  EXPECT_EQ(items.size(), 1u);
}

TEST_F(EnvironmentPickerGui, APastedBlockStaysInItsRowAndTheRestIsAppendedInOrderEachWithItsOwnRow) {
  // The second item has no name and is the one pasted into; the first must come through unchanged.
  items = {textItem("KEEP", "1"), textItem("")};
  make();
  show();
  auto rows = picker->rows();
  ASSERT_EQ(rows.size(), 2u);
  CredentialRow* unnamed = rows[1];
  // Three lines for one row: A=1 fills the row that has the focus, B=2 and C=3 become new items
  // after it.
  QGuiApplication::clipboard()->setText("A=1\nB=2\nC=3");
  unnamed->valueField()->setFocus();
  QTest::keySequence(unnamed->valueField(), QKeySequence::Paste);

  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].name, "KEEP");
  EXPECT_EQ(items[1].name, "A");
  EXPECT_EQ(items[2].name, "B");
  EXPECT_EQ(items[3].name, "C");
  rows = picker->rows();
  // Four items need four rows, so the two appended ones got theirs without a call to refresh here.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], unnamed);  // the same row widget, kept for its id
  EXPECT_EQ(rows[3]->model().option().value, "3");
}

TEST_F(EnvironmentPickerGui, DeletingARowRemovesOnlyItsItem) {
  items = {textItem("A"), textItem("B"), textItem("C")};
  make();
  show();
  // The middle row, so that a removal by wrong position would show in the names left over.
  auto* remove = picker->rows()[1]->findChild<ConfirmingDeleteButton*>("deleteButton");
  QTest::mouseClick(remove, Qt::LeftButton);
  // The first click only asks for confirmation; the item goes when the button labelled "Delete" is
  // pressed.
  for (auto* button : remove->confirmation()->buttons())
    if (button->text() == "Delete") QTest::mouseClick(button, Qt::LeftButton);
  // Carries out deletions that Qt has put off, so the rows are counted after the removed widget is
  // gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name, "A");
  EXPECT_EQ(items[1].name, "C");
  EXPECT_EQ(picker->rows().size(), 2u);
}

}  // namespace
}  // namespace lw
