/*
 * Drives the main window with simulated clicks and keys over a real workspace store and checks
 * both what it shows and what the store, the launcher or the order file holds afterwards. A test
 * usually writes its workspaces, opens the window, acts, lets pending events run, and then looks
 * widgets up by object name. Work that the window defers runs on a manual main thread, so it
 * happens only when a test drains that thread or advances its clock. A second window opened over
 * the same store shows what outlives the first one's own state.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "store/store_fixture.h"
#include "support/launch_fakes.h"
#include "support/qt_application.h"
#include "support/whats_new_fake.h"
#include "ui/editor/workspace_detail_factory.h"
#include "ui/main/content_view.h"
#include "ui/main/first_workspace_empty_state.h"
#include "ui/main/profile_sidebar_row.h"
#include "ui/main/quick_link_sidebar_row.h"

namespace lw {
namespace {

using testing::workspace;

// The fakes record what the window asks for, so launches, links and sheets can be counted without
// starting anything. The window refers to them and to the store, and so has to be destroyed before
// the fixture, as a local variable in a test is.
struct MainWindow : testing::StoreFixture {
  static void SetUpTestSuite() { ensureApplication(); }

  WhatsNewRig whatsNew;
  std::vector<std::string> sheetsMade;  // the entries the What's New sheets were made for
  WorkspaceSummaryDetailFactory details;
  testing::RecordingDeeplinkLauncher deeplinks;
  // Empty until open() is called, because the workspaces must be written before a store is made to
  // read them.
  std::unique_ptr<ProfileManager> store;

  // Writes the workspaces first and makes the store afterwards; a store made earlier would not
  // have read them at its start.
  std::unique_ptr<ContentView> open(const std::vector<BrowserProfile>& profiles) {
    writeStore(profiles);
    store = makeStore();
    return openAgain();
  }

  // Opens one more window over the current store, so open() must have run before. Windows opened
  // earlier stay alive and follow the same store.
  std::unique_ptr<ContentView> openAgain() {
    auto view = std::make_unique<ContentView>(ContentView::Dependencies{
        {*store, *settings, mainThread, launcher, whatsNew.manager, [] {}, [] {}, [](const std::string&) {}},
        details,
        deeplinks,
        [this](const WhatsNewVersion& entry, QWidget* parent) -> QDialog* {
          // Records the entry and returns a bare dialog owned by its parent. It has no object name
          // here; the window gives it the one the tests search for.
          sheetsMade.push_back(entry.version);
          return new QDialog(parent);
        }});
    view->resize(900, 600);
    view->show();
    settle();
    return view;
  }

  // Handles the events already posted. It does not advance the manual clock, and deferred
  // deletions need a separate flush.
  static void settle() { QApplication::processEvents(); }

  // Runs the first action with exactly this text. A disabled or absent action fails the test, but
  // the assertion leaves only this helper and the caller carries on.
  static void trigger(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
      if (action->text() == text) {
        ASSERT_TRUE(action->isEnabled()) << text.toStdString();
        action->trigger();
        return;
      }
    FAIL() << "no action " << text.toStdString();
  }

  static QMessageBox* deleteAlert(ContentView& view) { return view.findChild<QMessageBox*>("deleteAlert"); }

  // Reads the names from the list's model rather than the store, so the result is in display order
  // and leaves out rows hidden by a search.
  static std::vector<std::string> rowNames(ContentView& view) {
    std::vector<std::string> names;
    QAbstractItemModel* rows = view.workspaceList()->model();
    for (int i = 0; i < rows->rowCount(); ++i) names.push_back(rows->index(i, 0).data().toString().toStdString());
    return names;
  }
};

TEST_F(MainWindow, DeleteGoesThroughTheAlertAndTheLastOneLeavesTheFirstWorkspaceScreen) {
  auto work = workspace("Work");
  auto view = open({work});
  // The detail pane follows the store's selection, so the test selects there instead of clicking a
  // row.
  store->setSelectedProfileId(work.id);
  settle();
  EXPECT_NE(view->detailPane()->findChild<QLabel*>("workspaceName"), nullptr);

  // Cancel, then Escape: nothing goes.
  for (bool escape : {false, true}) {
    // Made anew for each round. The menu also has the view as its parent, but the pointer deletes
    // it first, which takes it off the view.
    std::unique_ptr<QMenu> menu(view->makeContextMenu(work.id, view.get()));
    trigger(menu.get(), "Delete");
    QMessageBox* alert = deleteAlert(*view);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Delete Workspace");
    EXPECT_EQ(alert->text(), "\"Work\" will be permanently deleted.");
    if (escape)
      QTest::keyClick(alert, Qt::Key_Escape);
    else
      QTest::mouseClick(alert->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(store->profiles().size(), 1u);
    // Both ways out must clear the pending deletion as well as keep the workspace.
    EXPECT_EQ(view->model().profileToDelete(), std::nullopt);
  }

  std::unique_ptr<QMenu> menu(view->makeContextMenu(work.id, view.get()));
  trigger(menu.get(), "Delete");
  QTest::mouseClick(deleteAlert(*view)->findChild<QPushButton*>("deleteButton"), Qt::LeftButton);
  settle();
  EXPECT_TRUE(store->profiles().empty());
  EXPECT_EQ(view->workspaceList()->model()->rowCount(), 0);
  // With no workspace left, the pane itself is the empty state, not a page that contains one.
  EXPECT_NE(qobject_cast<FirstWorkspaceEmptyState*>(view->detailPane()), nullptr);

  // Its manual button makes "New Workspace" and shows it.
  QTest::mouseClick(view->detailPane()->findChild<QPushButton*>("createManuallyButton"), Qt::LeftButton);
  settle();
  EXPECT_EQ(rowNames(*view), std::vector<std::string>{"New Workspace"});
  EXPECT_NE(view->detailPane()->findChild<QLabel*>("workspaceName"), nullptr);
}

// A search hides what it does not find from the detail too: with no hit the sidebar says so in the
// list's place and the detail shows no workspace; a selected workspace the search hides is not shown.
TEST_F(MainWindow, ASearchWithoutHitsShowsItsEmptyStateAndNoHiddenWorkspace) {
  auto a = workspace("Alpha"), b = workspace("Gamma");
  auto view = open({a, b});
  store->setSelectedProfileId(b.id);
  settle();
  ASSERT_NE(view->detailPane()->findChild<QLabel*>("workspaceName"), nullptr);
  auto* search = view->findChild<QLineEdit*>("searchField");
  // The label exists from the start and is only hidden, so the pointer stays good throughout the
  // test.
  auto* empty = view->findChild<QLabel*>("searchEmptyState");
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->isVisible());

  search->setText("zebra");
  settle();
  EXPECT_TRUE(empty->isVisible());
  EXPECT_TRUE(empty->text().contains("zebra"));
  EXPECT_FALSE(view->workspaceList()->isVisible());
  // Gamma is still selected in the store; the detail leaves it out because the search does.
  EXPECT_EQ(view->detailPane()->findChild<QLabel*>("workspaceName"), nullptr) << "the hidden Gamma";
  EXPECT_EQ(view->detailPane()->findChild<QLabel*>("title")->text(), "No Results");

  // The lower-case "alp" finds "Alpha", so case does not matter. With a hit in the list, the
  // detail's title changes from no results to no selection.
  search->setText("alp");  // Alpha is listed, the selected Gamma is not
  settle();
  EXPECT_FALSE(empty->isVisible());
  EXPECT_EQ(rowNames(*view), std::vector<std::string>{"Alpha"});
  EXPECT_EQ(view->detailPane()->findChild<QLabel*>("workspaceName"), nullptr);
  EXPECT_EQ(view->detailPane()->findChild<QLabel*>("title")->text(), "No Workspace Selected");

  search->clear();
  settle();
  // The search never changed the selection, so clearing it is enough to bring Gamma back without
  // another click.
  EXPECT_NE(view->detailPane()->findChild<QLabel*>("workspaceName"), nullptr) << "Gamma again";
}

TEST_F(MainWindow, DraggingIsOffWhileSearchingAndAMovePersistsOtherwise) {
  auto a = workspace("Alpha"), b = workspace("Gamma"), c = workspace("Kappa");
  auto view = open({a, b, c});
  QListView* list = view->workspaceList();
  EXPECT_EQ(list->dragDropMode(), QAbstractItemView::InternalMove);

  view->findChild<QLineEdit*>("searchField")->setText("gam");
  settle();
  EXPECT_EQ(rowNames(*view), std::vector<std::string>{"Gamma"});
  // A filtered list shows only part of the order, so a row's position in it does not say where the
  // row belongs among all of them.
  EXPECT_EQ(list->dragDropMode(), QAbstractItemView::NoDragDrop);

  view->findChild<QLineEdit*>("searchField")->clear();
  settle();
  // What the list does when a row is dropped below the last one.
  ASSERT_TRUE(list->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
  // The target row 3 is counted before the move, as Qt's models do, and means past the end of
  // three rows. Alpha, Gamma, Kappa therefore becomes Gamma, Kappa, Alpha.
  settle();
  EXPECT_EQ(rowNames(*view), (std::vector<std::string>{"Gamma", "Kappa", "Alpha"}));
  // Read back from the file by id, which shows that the move was written and not just displayed.
  EXPECT_EQ(WorkspaceSidebarOrderStore::readPreferredIDs(dataDir() / kSidebarOrderFileName),
            (std::vector<Uuid>{b.id, c.id, a.id}));

  // A new window reads the same order.
  auto second = openAgain();
  EXPECT_EQ(rowNames(*second), (std::vector<std::string>{"Gamma", "Kappa", "Alpha"}));
}

TEST_F(MainWindow, ReturnRenamesTheSelectedRowInPlace) {
  auto work = workspace("Work");
  auto view = open({work, workspace("Home")});
  store->setSelectedProfileId(work.id);
  settle();
  QListView* list = view->workspaceList();
  // Return starts a rename only when it reaches the list, so the list needs the focus first.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Return);
  settle();
  ProfileSidebarRow* row = view->rowFor(work.id);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->isRenaming());
  EXPECT_EQ(row->renameField()->text(), "Work");
  // The field gets its focus through a short delay on the main thread, which passes only when the
  // clock is advanced.
  mainThread.advanceBy(Seconds(0.1));
  EXPECT_TRUE(row->model().isFocused());

  // Selecting everything makes the typed text replace the old name instead of being added to it.
  // The leading space is typed on purpose: the name is kept as entered, not trimmed.
  row->renameField()->selectAll();
  QTest::keyClicks(row->renameField(), " Deep Work");
  QTest::keyClick(row->renameField(), Qt::Key_Return);
  settle();
  EXPECT_EQ(store->profile(work.id)->name, " Deep Work");
  EXPECT_EQ(view->model().renamingProfileId(), std::nullopt);
  EXPECT_EQ(view->rowFor(work.id), nullptr) << "only the row being renamed is a widget";
  EXPECT_EQ(rowNames(*view)[0], " Deep Work");

  // A double click starts it too; Escape leaves the name.
  emit list->doubleClicked(list->model()->index(0, 0));
  settle();
  // Fetched again, since the widget from the first rename is gone and the old pointer must not be
  // used.
  row = view->rowFor(work.id);
  ASSERT_TRUE(row->isRenaming());
  QTest::keyClicks(row->renameField(), "zzz");
  QTest::keyClick(row->renameField(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(store->profile(work.id)->name, " Deep Work");
  EXPECT_EQ(view->rowFor(work.id), nullptr);
}

TEST_F(MainWindow, TheMigrationNoticeComesOnce) {
  auto view = open({workspace("Work")});
  EXPECT_EQ(view->findChild<QMessageBox*>("migrationNotice"), nullptr);
  store->setPendingEnvVarMigrationBanner(EnvVarMigrationBanner{Uuid::random(), {"Work"}, 1});
  settle();
  auto* notice = view->findChild<QMessageBox*>("migrationNotice");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->windowTitle(), "Larchwise reorganized");
  // The text is compared with the store's own message, so the wording is defined in one place.
  EXPECT_EQ(notice->text().toStdString(), store->pendingEnvVarMigrationBanner()->message());
  QTest::mouseClick(notice->findChild<QPushButton*>("gotItButton"), Qt::LeftButton);
  settle();
  // The button clears the notice in the store and not just in this window, which is why the second
  // window below does not show it either.
  EXPECT_EQ(store->pendingEnvVarMigrationBanner(), std::nullopt);

  auto second = openAgain();
  EXPECT_EQ(second->findChild<QMessageBox*>("migrationNotice"), nullptr);
  EXPECT_EQ(view->findChild<QMessageBox*>("migrationNotice"), nullptr);
}

TEST_F(MainWindow, WhatsNewIsNotLookedUpBeforeTheAnalyticsQuestion) {
  auto view = open({});
  // Two seconds is more than the 0.8 that suffice below, so the missing lookup is due to the
  // unanswered question and not to a timer still running.
  mainThread.advanceBy(Seconds(2));
  EXPECT_EQ(whatsNew.shown, 0);
  settings->setBool("analytics_prompt_shown", true);
  // Setting the flag alone does not start the lookup here; showing the window again does.
  view->hide();
  view->show();
  mainThread.advanceBy(Seconds(0.8));
  EXPECT_EQ(whatsNew.shown, 1);
}

TEST_F(MainWindow, TheWhatsNewSheetIsPresentedOnceWhileTheManagerPresentsIt) {
  auto view = open({});
  EXPECT_TRUE(sheetsMade.empty());
  WhatsNewMenuCommand::showWhatsNew(whatsNew.manager);
  WhatsNewMenuCommand::showWhatsNew(whatsNew.manager);  // already shown: another event, no second sheet
  settle();
  EXPECT_EQ(sheetsMade, (std::vector<std::string>{"2.3.3"}));
  // A QPointer, so that the deletion of the sheet can be seen below.
  QPointer<QDialog> sheet = view->findChild<QDialog*>("whatsNewSheet");
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isVisible());
  sheet->done(QDialog::Rejected);  // a finished sheet goes
  // A finished dialog is deleted later, through the event loop, so the deletion is flushed by
  // hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sheet.isNull());
  // The manager has to be told of the dismissal before it presents again; the next request then
  // makes a second sheet.
  whatsNew.manager.recordDismiss(false, 0);
  WhatsNewMenuCommand::showWhatsNew(whatsNew.manager);
  EXPECT_EQ(sheetsMade.size(), 2u);
}

TEST_F(MainWindow, LaunchFromTheContextMenuIsAManualLaunch) {
  auto work = workspace("Work");
  auto view = open({work, workspace("Home")});
  std::unique_ptr<QMenu> menu(view->makeContextMenu(work.id, view.get()));
  trigger(menu.get(), "Launch Workspace");
  // One launch, recorded straight after the action without draining the main thread.
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0].id, work.id);
  EXPECT_EQ(launcher.launches[0].source, "manual");
  // The first row cannot move up.
  for (QAction* action : menu->actions())
    if (action->text() == "Move Up") {
      // Work was written first and sits at row 0, with Home below it.
      EXPECT_FALSE(action->isEnabled());
    }
}

TEST_F(MainWindow, AQuickLinkClickMinimisesTheWindowAndAFailureBringsItBackWithTheReason) {
  auto work = workspace("Work");
  QuickLink standup;
  standup.name = "Standup";
  standup.url = "https://meet.example.com/standup";
  standup.category = QuickLinkCategory::docs;
  standup.isPinned = true;
  QuickLink hidden = standup;
  // The copy has the same id as the first link, so it needs one of its own to count as a second
  // link.
  hidden.id = Uuid::random();
  hidden.name = "Hidden";
  hidden.isEnabled = false;
  work.quickLinks = {standup, hidden};
  auto view = open({work});
  store->setSelectedProfileId(work.id);
  mainThread.runUntilIdle();
  settle();

  auto rows = view->findChildren<QuickLinkSidebarRow*>();
  // Only the enabled link gets a row; the disabled one is left out altogether.
  ASSERT_EQ(rows.size(), 1);
  QuickLinkSidebarRow* row = rows.front();
  EXPECT_EQ(row->findChild<QLabel*>("name")->text(), "Standup");
  EXPECT_EQ(row->findChild<QLabel*>("category")->text(), "Documents");
  EXPECT_NE(row->findChild<QLabel*>("pin"), nullptr);

  QTest::mouseClick(row, Qt::LeftButton);
  // The window is minimised during the click itself. The link is fired only when the main thread
  // runs, so the window is out of the way by then.
  EXPECT_TRUE(view->isMinimized());
  mainThread.runUntilIdle();
  EXPECT_EQ(deeplinks.fired, std::vector<std::string>{"Standup"});
  EXPECT_TRUE(view->isMinimized());  // success leaves it so
  EXPECT_EQ(row->alert(), nullptr);

  // From here on the launcher fails with this text, and the same row is clicked again to take the
  // other path.
  deeplinks.failWith = DeeplinkError{DeeplinkError::Kind::appNotFound, "us.zoom.xos"}.description();
  QTest::mouseClick(row, Qt::LeftButton);
  mainThread.runUntilIdle();
  settle();
  // A failure brings the window back, as an alert in a minimised window would go unseen.
  EXPECT_FALSE(view->isMinimized());
  ASSERT_NE(row->alert(), nullptr);
  EXPECT_EQ(row->alert()->text(), "Couldn't open \"Standup\"");
  // The reason is the launcher's own text, passed on unchanged, with the name of the link in the
  // line above it.
  EXPECT_EQ(row->alert()->informativeText(), "App with bundle ID us.zoom.xos not found in profile");
}

}  // namespace
}  // namespace lw
