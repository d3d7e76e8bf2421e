// The environment item row on screen: the key field, pasted blocks by every route, the masked
// secret, the disabled look, the file panels and the delete question.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <fstream>
#include <set>

#include "base/files.h"
#include "base/log.h"
#include "support/scripted_dialogs.h"
#include "ui/common/confirming_delete_button.h"
#include "ui/editor/credential_row.h"
#include "ui/editor/paste_whole_line_edit.h"
#include "ui/pickers/aws_profile_dropdown.h"

namespace lw {
namespace {

// Puts a real row in a real window and binds it to one element of items, so a test can compare
// what the widgets show with what was stored. The window is declared after items and dialogs and
// is therefore destroyed before them, taking the widgets that refer to them along.
struct CredentialRowGui : ::testing::Test {
  static void SetUpTestSuite() {
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static.
    // The application is created once per process and left in place for later suites.
    static int argc = 1;
    static char name[] = "credential_row_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  files::TemporaryDirectory home{"credential-row"};
  testing::ScriptedDialogs dialogs;
  std::vector<AppOption> items;
  int deletions = 0;
  QWidget window;
  QWidget* other = nullptr;  // something else to give the focus to
  CredentialRow* row = nullptr;

  // Appends the item and binds the row to it by id, so the binding still finds it after pasted
  // items have been added behind it. The window takes one layout at a time: a test that shows a
  // second row must first delete the old row, layout and button.
  CredentialRow* show(AppOption item) {
    items.push_back(item);
    auto list = Binding<std::vector<AppOption>>::to(items);
    row = new CredentialRow(
        elementBinding(list, item.id), [this] { ++deletions; },
        [this](const std::vector<AppOption>& pasted) { items.insert(items.end(), pasted.begin(), pasted.end()); },
        {dialogs, {home.path(), {}}}, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(row);
    other = new QPushButton("elsewhere", &window);
    layout->addWidget(other);
    window.resize(520, 240);
    window.show();
    // Keyboard focus needs an active window, and the pending show and activation events have to be
    // handled before a test sends keys.
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    return row;
  }

  template <class W = QWidget>
  W* find(const char* name) const {
    return window.findChild<W*>(name);
  }
  // Null when the row shows the AWS profile chooser, which has no text field.
  PasteWholeLineEdit* valueField() const { return row->valueField(); }
  const AppOption& first() const { return items.front(); }
  // The name area stacks its variants, so the object name of the current page tells which one the
  // user sees: the key field, the label or the name field.
  QString shownName() const {
    auto* area = find<QStackedWidget>("nameArea");
    return area->currentWidget()->objectName();
  }
  // Writes the clipboard and waits until the field would read it back.
  static void setClipboard(const QString& text, QClipboard::Mode mode = QClipboard::Clipboard) {
    QGuiApplication::clipboard()->setText(text, mode);
    QApplication::processEvents();
  }
};

// Each call makes a new id, which the binding in show() depends on to find the right element.
AppOption textItem(std::string name = "", std::string value = "", bool enabled = true) {
  return {Uuid::random(), std::move(name), AppOptionType::textField, std::move(value), enabled};
}

TEST_F(CredentialRowGui, KeyTypedByHandStaysInItsFieldUpperCasedUntilTheFocusLeaves) {
  show(textItem());
  auto* key = find<QLineEdit>("keyField");
  key->setFocus();
  QApplication::processEvents();
  // The item has a name from the first letter on, yet the row must not switch to the label while
  // the user is typing; that waits for the focus to leave.
  QTest::keyClicks(key, "database_url");
  EXPECT_EQ(key->text(), "DATABASE_URL");
  EXPECT_EQ(first().name, "DATABASE_URL");
  EXPECT_EQ(shownName(), "keyField");  // every keystroke landed in the same field

  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(shownName(), "nameLabel");
  EXPECT_EQ(find<QLabel>("nameLabel")->text(), "DATABASE_URL");
  EXPECT_EQ(find<QLabel>("subtitle")->text(), "Env var");

  // The label opens the "Name" field, which keeps the case as typed; Return closes it.
  QTest::mouseClick(find<QLabel>("nameLabel"), Qt::LeftButton);
  EXPECT_EQ(shownName(), "nameField");
  auto* nameField = find<QLineEdit>("nameField");
  // The text lands behind the existing name, so opening the field must leave its content
  // unselected, or typing would replace it.
  QTest::keyClicks(nameField, "_v2");
  EXPECT_EQ(first().name, "DATABASE_URL_v2");
  QTest::keyClick(nameField, Qt::Key_Return);
  EXPECT_EQ(shownName(), "nameLabel");
}

TEST_F(CredentialRowGui, ABlockOfVariablesPastedByEveryRouteArrivesWhole) {
  // Dropping, the context menu and the shortcut all hand the field the block with its line breaks.
  const QString block = "A=1\nB=2\r\nexport C=3\nD='4'";
  const std::vector<std::string> routes{"drop", "shortcut", "shift-insert", "menu"};
  for (const std::string& route : routes) {
    SCOPED_TRACE(route);
    // Every route starts from a new, unnamed row. On the first pass the pointers are null and
    // deleting them does nothing; later the old layout must go before show() can install another.
    items.clear();
    delete row;
    delete window.layout();
    delete other;
    show(textItem());
    setClipboard(block);
    valueField()->setFocus();
    if (route == "shortcut") {
      QTest::keySequence(valueField(), QKeySequence::Paste);
    } else if (route == "shift-insert") {
      QTest::keyClick(valueField(), Qt::Key_Insert, Qt::ShiftModifier);
    } else if (route == "menu") {
      // Queued before the menu event is sent, so it gets its turn whether the menu runs its own
      // loop or opens and returns at once; in the second case the qWait below lets it fire. A
      // failed assertion in here leaves just this lambda.
      QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        auto* paste = menu->findChild<QAction*>("edit-paste");
        ASSERT_TRUE(paste);
        paste->trigger();
        menu->close();
      });
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), valueField()->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(valueField(), &event);
      QTest::qWait(0);
      QApplication::processEvents();
    } else {
      // A drop comes after a drag-enter, as in a real drag. The events point to the mime data
      // without owning it, so it has to outlive both.
      QMimeData data;
      data.setText(block);
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(valueField(), &enter);
      QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(valueField(), &drop);
    }
    // The unnamed row takes the first variable itself and the others are appended: A fills the
    // row, B and D follow, which makes three. The export line yields no variable, and the quotes
    // around 4 are removed.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "A");
    EXPECT_EQ(items[0].value, "1");
    EXPECT_EQ(valueField()->text(), "1");
    EXPECT_EQ(items[1].name, "B");
    EXPECT_EQ(items[2].name, "D");
    EXPECT_EQ(items[2].value, "4");
    // The wording is the same for a drop, although that text did not come from the clipboard.
    EXPECT_EQ(find<QLabel>("pasteToastText")->text(), "Parsed 3 variables from clipboard");
    EXPECT_TRUE(find("pasteToastLine")->isVisible());
  }
}

TEST_F(CredentialRowGui, APasteIntoANamedVariableKeepsItsValueAndAppendsEveryVariable) {
  show(textItem("REGION", "eu-west-1"));
  setClipboard("A=1\nB=2");
  // With the whole value selected an ordinary paste would replace it, so an unchanged "eu-west-1"
  // shows that the block was handled as variables.
  valueField()->selectAll();
  QTest::keySequence(valueField(), QKeySequence::Paste);
  // This row already has a name, so unlike an unnamed one it takes nothing from the block: one
  // item plus two appended makes three.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(first().value, "eu-west-1");
  EXPECT_EQ(valueField()->text(), "eu-west-1");
  EXPECT_EQ(items[1].name, "A");
  EXPECT_EQ(items[2].name, "B");
  EXPECT_EQ(find<QLabel>("pasteToastText")->text(), "Parsed 2 variables from clipboard");

  // A line without a variable is a plain edit: no notice is replaced, nothing appended.
  setClipboard("just text");
  valueField()->selectAll();
  QTest::keySequence(valueField(), QKeySequence::Paste);
  EXPECT_EQ(first().value, "just text");
  EXPECT_EQ(items.size(), 3u);
}

TEST_F(CredentialRowGui, ASecretStaysMaskedUncopiedAndOutOfTheLog) {
  const std::string secret = "hunter2-s3cr3t";
  // Starts before the row is built, so lines logged during its construction are checked too.
  log::Capture captured;
  show({Uuid::random(), "API_TOKEN", AppOptionType::secretField, secret, true});
  auto* field = valueField();
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(find("secretWarningLine")->isVisible());  // only plain text items warn

  // Known text in both clipboards reveals a copy that gets through. The selection clipboard
  // matters because selecting text alone can fill it on some platforms.
  setClipboard("before");
  setClipboard("before", QClipboard::Selection);
  field->setFocus();
  field->selectAll();
  QTest::keySequence(field, QKeySequence::Copy);
  QTest::keySequence(field, QKeySequence::Cut);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  if (QGuiApplication::clipboard()->supportsSelection()) {
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Selection), "before");
  }
  // Cut must fail as a whole: nothing copied and nothing removed from the field.
  EXPECT_EQ(first().value, secret);

  auto* reveal = find<QToolButton>("revealButton");
  QTest::mouseClick(reveal, Qt::LeftButton);
  EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(field->text().toStdString(), secret);
  EXPECT_EQ(reveal->property("symbol").toString(), "eye.slash");
  // Moves the cursor to the end and drops the earlier select-all; otherwise the "!" would replace
  // the secret instead of extending it.
  field->end(false);
  QTest::keyClicks(field, "!");
  QTest::mouseClick(reveal, Qt::LeftButton);
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
  EXPECT_EQ(first().value, secret + "!");
  QTest::mouseClick(find<QCheckBox>("enabledToggle"), Qt::LeftButton);

  // Searches for the beginning of the secret rather than the whole, so a shortened value or the
  // edited one ending in "!" is found as well.
  for (const std::string& line : captured.lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

TEST_F(CredentialRowGui, ADisabledItemKeepsOnlyItsToggleNameAndDeleteActive) {
  struct Case {
    AppOption item;
    // Object names of the controls that must stay usable. An unnamed item has its key field in
    // place of the name label, so it can still be given a name while it is off.
    std::set<QString> enabledWhenOff;
  };
  const std::vector<Case> cases{
      {{Uuid::random(), "PROJECT", AppOptionType::folder, "/tmp", false},
       {"enabledToggle", "nameLabel", "deleteButton"}},
      {{Uuid::random(), "API_TOKEN", AppOptionType::secretField, "x", false},
       {"enabledToggle", "nameLabel", "deleteButton"}},
      {textItem("", "", false), {"enabledToggle", "keyField", "deleteButton"}},
      {{Uuid::random(), "AWS_PROFILE", AppOptionType::dropdown, "dev", false},
       {"enabledToggle", "nameLabel", "deleteButton"}},
  };
  // Written before the loop so that the AWS item finds its "dev" profile when its row is shown.
  // The temporary stream closes at the end of its statement, which puts the text on disk.
  std::filesystem::create_directory(home.path() / ".aws");
  std::ofstream(home.path() / ".aws" / "config") << "[profile dev]\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.name + "/" + std::to_string(static_cast<int>(c.item.type)));
    items.clear();
    delete row;
    delete window.layout();
    delete other;
    show(c.item);
    std::set<QString> active;
    for (QWidget* w : row->findChildren<QWidget*>()) {
      // The name label counts as a control because clicking it opens the name field. isVisibleTo
      // leaves out the hidden pages of the name area, and isEnabled also reports false when a
      // parent is disabled.
      const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                           (qobject_cast<QLabel*>(w) && w->objectName() == "nameLabel");
      if (control && w->isVisibleTo(row) && w->isEnabled()) active.insert(w->objectName());
    }
    // Comparing whole sets catches a control that wrongly stays active as well as one that is
    // wrongly switched off.
    EXPECT_EQ(active, c.enabledWhenOff);

    // Turning it on enables the value editor again.
    QTest::mouseClick(find<QCheckBox>("enabledToggle"), Qt::LeftButton);
    EXPECT_TRUE(first().isEnabled);
    // The AWS item is edited through its chooser and has no value field to check.
    if (valueField()) {
      EXPECT_TRUE(valueField()->isEnabled());
    }
  }
}

TEST_F(CredentialRowGui, DeleteAsksFirstAndOnlyDeleteRemoves) {
  show(textItem("DATABASE_URL", "postgres://"));
  auto* button = find<ConfirmingDeleteButton>("deleteButton");
  // Opens the question and answers it once. The click returns while the box is still open, so the
  // box can be driven directly from here.
  auto answer = [&](const QString& how) {
    QTest::mouseClick(button, Qt::LeftButton);
    QMessageBox* box = button->confirmation();
    EXPECT_TRUE(box);
    if (!box) return;
    EXPECT_EQ(box->windowTitle(), "Delete Environment Item?");
    EXPECT_EQ(box->text(), "Are you sure you want to delete \"DATABASE_URL\"? This action cannot be undone.");
    if (how == "Escape") {
      QTest::keyClick(box, Qt::Key_Escape);
    } else {
      for (auto* b : box->buttons())
        if (b->text() == how) QTest::mouseClick(b, Qt::LeftButton);
    }
    // A plain event pass can leave deferred deletions waiting, so they are sent explicitly; the
    // answered box is then cleared away before the next click opens another.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  answer("Cancel");
  answer("Escape");
  EXPECT_EQ(deletions, 0);
  answer("Delete");
  EXPECT_EQ(deletions, 1);
}

TEST_F(CredentialRowGui, BrowseAsksForAFolderOrFileShowingHiddenOnesAndACancelKeepsTheValue) {
  const auto project = home.path() / "project";
  std::filesystem::create_directory(project);
  show({Uuid::random(), "PROJECT", AppOptionType::folder, "", true});
  EXPECT_FALSE(find("pathStatusLine")->isVisible());

  // The answers are used up in order: the first click gets the folder, the second gets nullopt,
  // which stands for a cancelled panel.
  dialogs.answers = {project.string(), std::nullopt};
  auto* browse = find<QPushButton>("browseButton");
  QTest::mouseClick(browse, Qt::LeftButton);
  ASSERT_EQ(dialogs.panels.size(), 1u);
  EXPECT_EQ(dialogs.panels[0].kind, "folder");
  EXPECT_EQ(dialogs.panels[0].panel.title, "Select Folder");
  EXPECT_TRUE(dialogs.panels[0].panel.showsHiddenFiles);
  EXPECT_EQ(first().value, project.string());
  EXPECT_EQ(valueField()->text().toStdString(), project.string());
  EXPECT_TRUE(find("pathStatusLine")->isVisible());
  // For a path that exists the tooltip is its last component, so ".../project" gives "project".
  EXPECT_EQ(find<QLabel>("pathStatusText")->toolTip(), "project");

  QTest::mouseClick(browse, Qt::LeftButton);  // cancelled
  EXPECT_EQ(first().value, project.string());

  // A typed path that leads nowhere says so instead of showing a name.
  valueField()->selectAll();
  QTest::keyClicks(valueField(), (project / "missing").string().c_str());
  EXPECT_EQ(find<QLabel>("pathStatusText")->toolTip(), "Nothing found at this path");
}

TEST_F(CredentialRowGui, TheAWSProfileItemGetsTheChooserWhateverItsCaseAndTheHint) {
  std::filesystem::create_directory(home.path() / ".aws");
  std::ofstream(home.path() / ".aws" / "config") << "[profile dev]\n";
  // The lower-case name must be recognised too, and the empty value leaves room for the single
  // profile in the file to be filled in.
  show({Uuid::random(), "aws_profile", AppOptionType::dropdown, "", true});
  EXPECT_TRUE(find<AWSProfileDropdown>("awsProfileDropdown"));
  EXPECT_FALSE(valueField());
  EXPECT_TRUE(find("awsHintLine")->isVisible());
  EXPECT_EQ(find<QLabel>("subtitle")->text(), "AWS Profile");
  EXPECT_EQ(first().value, "dev");  // the single profile was chosen when it came on screen

  // A trailing blank makes it another dropdown, edited as free text.
  QTest::mouseClick(find<QLabel>("nameLabel"), Qt::LeftButton);
  QTest::keyClicks(find<QLineEdit>("nameField"), " ");
  // Renaming swaps the editor inside the same row, so widgets are looked up again here instead of
  // being kept from before.
  EXPECT_FALSE(find<AWSProfileDropdown>("awsProfileDropdown"));
  ASSERT_TRUE(valueField());
  EXPECT_EQ(valueField()->placeholderText(), "Select from list...");
  EXPECT_FALSE(find("awsHintLine")->isVisible());
}

}  // namespace
}  // namespace lw
