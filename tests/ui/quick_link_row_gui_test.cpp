// The editor's deeplink row on screen: its mark, its name field, its menu, its delete question and
// its icon from the workspace application's desktop entry.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <fstream>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "support/launch_fakes.h"
#include "support/store_service_fakes.h"
#include "ui/common/confirming_delete_button.h"
#include "ui/editor/quick_link_row.h"

namespace lw {
namespace {

// Puts a real QuickLinkRow in a window over a recording launcher, recording analytics and a
// hand-driven executor. The row is bound to `link` itself, so tests read its edits straight from
// that field. A test that changes `link` or `apps` after show() calls refresh() before looking at
// the row again.
struct QuickLinkRowGui : ::testing::Test {
  static void SetUpTestSuite() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static rather than locals.
    static int argc = 1;
    static char name[] = "quick_link_row_gui_test";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is reused.
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  FakeClock clock;
  // Built from `clock`, so it has to stay declared after it.
  ManualExecutor main{clock};
  testing::RecordingDeeplinkLauncher launcher;
  testing::RecordingAnalytics analytics;
  QuickLink link = [] {
    QuickLink l;
    l.name = "Standup";
    l.url = "zoommtg://zoom.us/join";
    return l;
  }();
  std::vector<ApplicationInfo> apps;
  int deletions = 0;
  // Owns the row as its child widget. Being declared after `link`, the launcher and the executor,
  // it is destroyed before them, and the row goes while what it refers to still exists.
  QWidget window;
  QuickLinkRow* row = nullptr;

  // Creates the row, so `row` is null until this runs. Tests call it first, or after setting up
  // what the row should find when it is built.
  void show() {
    row = new QuickLinkRow(
        {Binding<QuickLink>::to(link), [this] { return apps; }, [this] { ++deletions; }, launcher, analytics, main},
        &window);
    (new QVBoxLayout(&window))->addWidget(row);
    window.resize(500, 120);
    window.show();
    // Lets the pending show and layout events arrive before a test clicks or asks about
    // visibility.
    QApplication::processEvents();
  }

  // Matches the whole text. A missing item fails the test with the text that was looked for.
  QAction* menuItem(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
      if (action->text() == text) return action;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
  }
  // Builds a new menu on each call, so the texts show the flags as they are now. Separators become
  // "-" and keep their place: with three items and a separator in front, the pin item is at index
  // 4 and the launch item at 5.
  QStringList menuTexts() {
    std::unique_ptr<QMenu> menu(row->makeContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) texts << (action->isSeparator() ? "-" : action->text());
    return texts;
  }
  // Triggers the action directly, without popping the menu up, since an open menu would wait for
  // input. The menu lives until the queued events have been handled.
  void choose(const QString& text) {
    std::unique_ptr<QMenu> menu(row->makeContextMenu());
    menuItem(menu.get(), text)->trigger();
    QApplication::processEvents();
  }
  static QAbstractButton* buttonNamed(QMessageBox* box, const QString& text) {
    for (auto* b : box->buttons())
      if (b->text() == text) return b;
    return nullptr;
  }
  // Counts message boxes over the whole application, not just this row's, so a second question
  // opened by another path would be noticed. Hidden boxes don't count.
  static int openQuestions() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++count;
    return count;
  }
};

TEST_F(QuickLinkRowGui, TypingAfterATestGreysTheMark) {
  show();
  EXPECT_EQ(row->validationButton()->accessibleDescription(), "Not tested");
  QTest::mouseClick(row->validationButton(), Qt::LeftButton);
  // Runs the work the click left on the main executor; the outcome is read only after that.
  main.runUntilIdle();
  EXPECT_EQ(row->model().validationResult(), QuickLinkRowModel::ValidationResult::valid);
  EXPECT_EQ(row->validationButton()->accessibleDescription(), "Opened");
  EXPECT_EQ(launcher.fired, std::vector<std::string>{"Standup"});
  EXPECT_TRUE(window.isVisible() && !window.isMinimized()) << "a test minimises nothing";

  // The key goes in at the end of the field, turning "join" into "joinx". That one changed
  // character is enough to drop the earlier result.
  QTest::keyClick(row->urlField(), Qt::Key_X);
  EXPECT_EQ(link.url, "zoommtg://zoom.us/joinx");
  EXPECT_EQ(row->model().validationResult(), QuickLinkRowModel::ValidationResult::unknown);
  EXPECT_EQ(row->validationButton()->accessibleDescription(), "Not tested");
}

TEST_F(QuickLinkRowGui, NameEditsInPlaceAndReturnOrEscapeKeepWhatWasTyped) {
  show();
  auto* label = row->findChild<QLabel*>("quickLinkName");
  EXPECT_EQ(label->text(), "Standup");
  // The Return round types "Sync", and Backspace leaves "Syn". The Escape round types nothing, so
  // Backspace deletes the selected "Syn" and leaves an empty name. If Escape put the old name
  // back, the checks after the loop would find "Syn".
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    QTest::mouseClick(row->findChild<QWidget*>("nameView"), Qt::LeftButton);
    ASSERT_TRUE(row->nameField()->isVisible());
    EXPECT_FALSE(row->nameField()->hasFocus()) << "editing moves no focus";
    // Editing doesn't take the focus by itself, as just checked, so the test sets it before
    // typing.
    row->nameField()->setFocus();
    row->nameField()->selectAll();
    QTest::keyClicks(row->nameField(), key == Qt::Key_Return ? "Sync" : "");
    QTest::keyClick(row->nameField(), Qt::Key_Backspace);
    QTest::keyClick(row->nameField(), static_cast<Qt::Key>(key));
    EXPECT_FALSE(row->nameField()->isVisible());
    EXPECT_TRUE(label->isVisible());
  }
  EXPECT_EQ(link.name, "");
  EXPECT_EQ(label->text(), "");
  EXPECT_EQ(row->nameField()->placeholderText(), "Link Name");
}

TEST_F(QuickLinkRowGui, MenuAndBoltSwitchTheFlagsAndReadThem) {
  show();
  EXPECT_EQ(menuTexts(), (QStringList{"Open", "Copy URL", "Edit Name", "-", "Pin to Tray Menu",
                                      "Run When Workspace Launches", "Delete"}));
  EXPECT_EQ(row->boltButton()->toolTip(), "Doesn't run when the workspace launches \u2014 click to turn on");
  EXPECT_EQ(row->boltButton()->accessibleName(), "Run when workspace launches");
  EXPECT_EQ(row->boltButton()->accessibleDescription(), "Off");

  // One flag is switched from the menu and the other from the bolt, then both are read back
  // through the menu texts.
  choose("Pin to Tray Menu");
  QTest::mouseClick(row->boltButton(), Qt::LeftButton);
  EXPECT_TRUE(link.isPinned);
  EXPECT_TRUE(link.autoOpenOnProfileSwitch);
  EXPECT_EQ(row->boltButton()->toolTip(), "Runs when the workspace launches \u2014 click to turn off");
  EXPECT_EQ(row->boltButton()->accessibleDescription(), "On");
  EXPECT_EQ(menuTexts()[4], "Unpin from Tray Menu");
  EXPECT_EQ(menuTexts()[5], "Don't Run When Workspace Launches");
  // Turns off through the menu what the bolt turned on, which shows that both work on the same
  // flag.
  choose("Don't Run When Workspace Launches");
  EXPECT_FALSE(link.autoOpenOnProfileSwitch);
  EXPECT_EQ(row->boltButton()->accessibleDescription(), "Off");

  choose("Edit Name");
  EXPECT_TRUE(row->nameField()->isVisible());
}

TEST_F(QuickLinkRowGui, CopyingAnEmptyURLLeavesEmptyText) {
  show();
  // Gives the clipboard other text first, so the match below can only come from the copy.
  QGuiApplication::clipboard()->setText("earlier");
  choose("Copy URL");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "zoommtg://zoom.us/join");
  link.url.clear();
  row->refresh();
  choose("Copy URL");
  // The clipboard held the URL until this copy, so skipping an empty URL would leave the old text
  // and fail here.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
}

TEST_F(QuickLinkRowGui, TrashAndMenuAskTheSameQuestionAndOnlyDeleteRemoves) {
  show();
  // Renamed after the row was built, so the question has to use the current name, not "Standup".
  link.name = "Daily";
  row->refresh();
  QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
  // Asked while the trash button's question is still open; the count below stays at one instead of
  // going to two.
  choose("Delete");
  QMessageBox* box = row->deleteButton()->confirmation();
  ASSERT_TRUE(box);
  EXPECT_EQ(openQuestions(), 1);
  EXPECT_EQ(box->windowTitle(), "Delete Deeplink?");
  EXPECT_EQ(box->text(), "Are you sure you want to delete \"Daily\"? This action cannot be undone.");
  QTest::mouseClick(buttonNamed(box, "Cancel"), Qt::LeftButton);
  // Delivers pending deleteLater() calls, which a plain processEvents() may leave waiting. `box`
  // may be gone after this, so the second half asks for confirmation() again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(deletions, 0);

  choose("Delete");
  ASSERT_TRUE(row->deleteButton()->confirmation());
  QTest::mouseClick(buttonNamed(row->deleteButton()->confirmation(), "Delete"), Qt::LeftButton);
  EXPECT_EQ(deletions, 1);
}

TEST_F(QuickLinkRowGui, PencilShowsOnlyWhileHoveredAndNotEditing) {
  show();
  QEvent leave(QEvent::Leave);  // the offscreen pointer may rest on the new window
  QApplication::sendEvent(row, &leave);
  EXPECT_FALSE(row->pencilShown());
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(row, &enter);
  EXPECT_TRUE(row->pencilShown());
  EXPECT_TRUE(row->findChild<QLabel*>("pencil")->isVisible());
  choose("Edit Name");
  EXPECT_FALSE(row->pencilShown());
  QTest::keyClick(row->nameField(), Qt::Key_Escape);
  // No new enter event is sent: the row remembered the hover during editing, so the pencil returns
  // as soon as editing ends.
  EXPECT_TRUE(row->pencilShown());
  // sendEvent() doesn't take ownership, so the same stack event can be sent twice.
  QApplication::sendEvent(row, &leave);
  EXPECT_FALSE(row->pencilShown());
}

TEST_F(QuickLinkRowGui, IconIsTheMatchingApplicationsDesktopEntryIcon) {
  files::TemporaryDirectory dir;
  const auto image = dir.path() / "tool.png";
  QImage(32, 32, QImage::Format_ARGB32).save(QString::fromStdString(image.string()));
  const auto entry = dir.path() / "org.example.Tool.desktop";
  // The temporary stream closes at the end of this statement, so the entry is complete on disk
  // before the row reads it. Icon is a full path, which needs no icon theme.
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\nIcon=" << image.string() << "\n";
  ApplicationInfo tool;
  tool.name = "Tool";
  tool.path = entry.string();
  apps = {tool};
  // Equals the entry's file name without ".desktop".
  link.appIdentity = "org.example.Tool";
  show();
  auto* icon = row->findChild<QLabel*>("linkIcon");
  // The label's property tells an application icon from a symbol without comparing pixels.
  EXPECT_TRUE(icon->property("appIcon").toBool());
  EXPECT_EQ(icon->size(), QSize(18, 18));

  // The same link in a workspace without that application draws its symbol.
  apps.clear();
  row->refresh();
  EXPECT_FALSE(icon->property("appIcon").toBool());
}

}  // namespace
}  // namespace lw
