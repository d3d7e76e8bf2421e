/*
 * Runs the real editor widgets in the main window against a workspace store that writes real
 * files, offscreen. The usual path is to write the store files, open the window, select a
 * workspace, act on the widgets, call settle(), and then compare the store, the files and the
 * widgets. settle() matters because edits gather in the editor's model and reach the store only
 * when flushed or when the test's clock moves. The number of saves is taken before an action and
 * compared afterwards, which shows both lost writes and needless ones. Several tests also compare
 * widget pointers, since a row rebuilt during a save would lose the user's focus and cursor.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <thread>

#include "base/notification_center.h"
#include "launch/browser_launcher.h"
#include "spaces/space_count_snapshot.h"
#include "store/store_fixture.h"
#include "support/fake_profile_lister.h"
#include "support/label_world.h"
#include "support/launch_fakes.h"
#include "support/qt_application.h"
#include "support/scripted_dialogs.h"
#include "support/whats_new_fake.h"
#include "support/write_limit.h"
#include "ui/common/confirming_delete_button.h"
#include "ui/common/dialogs.h"
#include "ui/editor/browser_group_card.h"
#include "ui/editor/editor_section.h"
#include "ui/editor/profile_detail_view.h"
#include "ui/editor/quick_link_row.h"
#include "ui/editor/workspace_settings_section.h"
#include "ui/main/content_view.h"
#include "ui/shortcuts/hotkey_recorder_view.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using testing::workspace;

using testing::ScriptedDialogs;
using testing::WriteLimit;

// What a file looks like now, to tell whether it was written.
struct FileStamp {
  // The time is kept beside the bytes because a file rewritten with the same content would
  // otherwise look untouched.
  std::string bytes;
  fs::file_time_type written;
  bool operator==(const FileStamp&) const = default;
};

// The fixture owns the store and the factory that makes editors for it. `editors` is declared
// after `store` and so is destroyed first. The window belongs to the test itself and has to go
// before both.
struct Editor : testing::StoreFixture {
  static void SetUpTestSuite() { ensureApplication(); }

  testing::FakeProfileLister lister;
  ScriptedDialogs dialogs;
  NotificationCenter notifications;
  // Browsers the test computer has. The check handed to the editors also accepts `none`, which is
  // not listed here.
  std::set<BrowserType> installed{BrowserType::firefox, BrowserType::chrome};
  WhatsNewRig whatsNew;
  testing::RecordingDeeplinkLauncher deeplinks;
  testing::LabelWorld world;
  SpaceCountSnapshot spaceCounts{[this]() -> SpacesService& { return world.service; }};
  // Receives the URL and the workspace of each request to open a link, so no browser is started.
  std::vector<std::pair<std::string, BrowserProfile>> openedURLs;
  std::unique_ptr<ProfileManager> store;
  std::unique_ptr<ProfileEditorDetailFactory> editors;

  // Chrome has two profiles, so a stored directory that matches neither cannot be settled by being
  // the only one.
  Editor() {
    lister.profiles[BrowserType::chrome] = {{"Default", "Person 1", "/c/Default", true},
                                            {"Profile 1", "Work", "/c/Profile 1", false}};
  }

  // The files must be written before makeStore(), so that the new store loads them. The factory is
  // made last because it takes a reference to the store.
  void openStore(const std::vector<BrowserProfile>& profiles) {
    writeStore(profiles);
    store = makeStore();
    editors = std::make_unique<ProfileEditorDetailFactory>(WorkspaceEditorServices{
        *store,
        launcher,
        mainThread,
        &notifications,
        lister,
        [] { return std::optional<LoadedFirefoxProfiles>(); },
        [this](BrowserType t) { return t == BrowserType::none || installed.count(t) > 0; },
        dialogs,
        {},
        *world.monitors,
        *world.labels,
        spaceCounts,
        [this](const std::string& url, const BrowserProfile& p) { openedURLs.emplace_back(url, p); },
        deeplinks,
        analytics,
        {}});
  }

  // The caller owns the window and must release it before `editors` and `store`, to which it holds
  // references. It comes back shown and settled, so stamps and counts taken afterwards leave out
  // the start.
  std::unique_ptr<ContentView> openWindow(const std::vector<BrowserProfile>& profiles) {
    openStore(profiles);
    auto view = std::make_unique<ContentView>(ContentView::Dependencies{
        {*store, *settings, mainThread, launcher, whatsNew.manager, [] {}, [] {}, [](const std::string&) {}},
        *editors,
        deeplinks});
    view->resize(1000, 700);
    view->show();
    settle();
    return view;
  }

  // Events handled and the editors' gathered edits written, as a pause in typing does.
  static void settle() {
    // Pending events go first, so that input has reached the models before they are flushed. The
    // second round, after the flush, lets the widgets take in what the store published.
    QApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets()) {
      // findChildren() does not include the widget it is called on, so an editor that is itself a
      // window is handled separately.
      if (auto* own = qobject_cast<ProfileDetailView*>(top)) own->model().flushPendingSave();
      for (auto* editor : top->findChildren<ProfileDetailView*>()) editor->model().flushPendingSave();
    }
    QApplication::processEvents();
  }
  // Every save of the workspaces hands them to the hotkeys.
  std::size_t saves() const { return hotkeys.refreshes.size(); }
  // Gives null when the detail pane shows something other than an editor, for example with nothing
  // selected.
  static ProfileDetailView* editorIn(ContentView& view) { return qobject_cast<ProfileDetailView*>(view.detailPane()); }

  // The editor of the selected `work` with its first quick link's address focused at its end.
  QuickLinkRow* focusFirstQuickLink(ContentView& view, const BrowserProfile& work) {
    // Every failed step returns null instead of asserting, since ASSERT macros cannot be used in a
    // function with a result. Callers assert on the row.
    store->setSelectedProfileId(work.id);
    settle();
    ProfileDetailView* editor = editorIn(view);
    if (!editor) return nullptr;
    auto* row = editor->findChild<QuickLinkRow*>("quickLinkRow");
    if (!row) return nullptr;
    view.activateWindow();
    // A widget gets keyboard focus only in the active window, so setting it before the window is
    // active would not hold.
    if (!QTest::qWaitForWindowActive(&view)) return nullptr;
    row->urlField()->setFocus();
    // The cursor goes to the end without selecting, so typed keys extend the address and do not
    // replace it.
    row->urlField()->end(false);
    return row;
  }
  // The alert of a change that did not reach the disk, when one is shown.
  static QMessageBox* shownSaveAlert() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "workspaceNotSavedAlert" && w->isVisible()) return qobject_cast<QMessageBox*>(w);
    return nullptr;
  }

  FileStamp stamp(const fs::path& file) const { return {read(file), fs::last_write_time(file)}; }
  FileStamp syncedStamp() const { return stamp(syncableFile()); }
  FileStamp overlayStamp() const { return stamp(overlayFile()); }
};

// Finds a descendant by object name. A miss is recorded as a failure but does not stop the test,
// so null is still returned to the caller.
template <class T = QWidget>
T* child(QWidget* in, const char* name) {
  auto* found = in->findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Goes from the section to its card and reads the badge in the header, so it checks the text the
// user sees and not a count in the model.
QString countOf(ProfileDetailView& editor, const char* section) {
  return child<SectionCard>(child(&editor, section), "sectionCard")->header()->countBadge()->text();
}

BrowserGroup chromeGroup(std::string directory) {
  BrowserGroup g;
  g.browserType = BrowserType::chrome;
  g.profileDirectory = std::move(directory);
  return g;
}

TEST_F(Editor, StaysAcrossSelectionsKeepingItsTabAndFollowsTheStore) {
  auto work = workspace("Work"), home = workspace("Home");
  home.hotkeyEnabled = true;
  auto view = openWindow({work, home});
  store->setSelectedProfileId(work.id);
  settle();
  ProfileDetailView* editor = editorIn(*view);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->nameLabel()->text(), "Work");
  // Leaves the first tab on purpose: index 1 is the settings tab, and it should still be selected
  // after the switch to another workspace.
  editor->selectSection(WorkspaceDetailSection::settings);

  store->setSelectedProfileId(home.id);
  settle();
  // The same pointer means the editor was kept and given the new workspace, not built again.
  EXPECT_EQ(editorIn(*view), editor);
  EXPECT_EQ(editor->tabs()->currentIndex(), 1);
  EXPECT_EQ(editor->model().selectedDetailSection, WorkspaceDetailSection::settings);
  EXPECT_EQ(editor->nameLabel()->text(), "Home");
  EXPECT_TRUE(editor->model().editedProfile().hotkeyEnabled);

  // A rename from the sidebar shows at once.
  store->renameProfile(home.id, "Home Office");
  settle();
  EXPECT_EQ(editor->nameLabel()->text(), "Home Office");
  EXPECT_EQ(editor->model().editedProfile().name, "Home Office");

  // Launching launches the working copy by hand.
  QTest::mouseClick(editor->launchButton(), Qt::LeftButton);
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0].name, "Home Office");
  EXPECT_EQ(launcher.launches[0].source, "manual");

  // Nothing selected: the editor goes; the next one starts on the Overview tab.
  store->setSelectedProfileId(std::nullopt);
  settle();
  EXPECT_EQ(editorIn(*view), nullptr);
  store->setSelectedProfileId(work.id);
  settle();
  ASSERT_NE(editorIn(*view), nullptr);
  // The new editor starts at index 0, which shows that the tab was remembered by the old editor
  // only.
  EXPECT_EQ(editorIn(*view)->tabs()->currentIndex(), 0);
}

TEST_F(Editor, ShowingWritesNothingAndAnAdoptionSavesOnce) {
  auto settled = workspace("Settled");
  // "Profile 1" is among the lister's Chrome profiles, so this workspace matches and needs no
  // change.
  settled.browsers = {chromeGroup("Profile 1")};
  auto missing = workspace("Missing");
  missing.browsers = {chromeGroup("Profile 7")};  // another computer's profile
  auto empty = workspace("Empty");
  BrowserGroup unset;
  unset.browserType = BrowserType::opera;
  empty.browsers = {unset};
  // Opera has exactly one profile, which makes the empty choice of the third workspace
  // unambiguous.
  lister.profiles[BrowserType::opera] = {{"default", "Default", "/o", true}};
  auto view = openWindow({settled, missing, empty});
  // Taken after the window has opened, so only writes caused by selecting a workspace can change
  // the stamps.
  const FileStamp before = syncedStamp(), overlays = overlayStamp();

  for (const auto& p : {settled, missing}) {
    store->setSelectedProfileId(p.id);
    settle();
    ASSERT_NE(editorIn(*view), nullptr);
  }
  EXPECT_EQ(syncedStamp(), before);
  EXPECT_EQ(overlayStamp(), overlays);
  EXPECT_EQ(store->profile(missing.id)->browsers[0].profileDirectory, "Profile 7");

  // An empty choice with exactly one profile on this computer takes it, in one save.
  const auto requests = saves();
  store->setSelectedProfileId(empty.id);
  settle();
  // The first settle() writes the adoption and the store publishes it. The second gives a wrong
  // follow-up write the chance to happen, so that the count below would reveal it.
  settle();
  EXPECT_EQ(store->profile(empty.id)->browsers[0].profileDirectory, "default");
  EXPECT_EQ(saves(), requests + 1);
}

TEST_F(Editor, ProfilesChangedOnAWorkerReloadOnTheMainThread) {
  auto work = workspace("Work");
  work.browsers = {chromeGroup("Default")};
  auto view = openWindow({work});
  store->setSelectedProfileId(work.id);
  settle();
  ASSERT_NE(editorIn(*view), nullptr);
  // Selecting the workspace has already caused loads, so only the difference from here counts.
  const int calls = lister.calls;
  std::thread poster([this] { notifications.post(BrowserLauncher::browserProfilesMayHaveChanged); });
  poster.join();
  // The worker has finished, yet the lister was not asked: the reload waits in the main executor
  // until it is run.
  EXPECT_EQ(lister.calls, calls);
  mainThread.runUntilIdle();
  EXPECT_EQ(lister.calls, calls + 1);
}

TEST_F(Editor, CardsCountEnabledItemsAndAddThroughTheStore) {
  auto work = workspace("Work");
  ApplicationInfo mail, notes;
  mail.name = "Mail";
  notes.name = "Notes";
  notes.isEnabled = false;
  // Two applications of which one is disabled: the badge must read "1", not "2".
  work.applications = {mail, notes};
  auto view = openWindow({work});
  store->setSelectedProfileId(work.id);
  settle();
  ProfileDetailView* editor = editorIn(*view);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(countOf(*editor, "applicationSection"), "1");
  EXPECT_EQ(countOf(*editor, "folderSection"), "0");
  EXPECT_EQ(countOf(*editor, "browserSection"), "0");
  EXPECT_TRUE(child(editor, "folderEmptyState")->isVisibleTo(editor));
  EXPECT_TRUE(child(editor, "deeplinkEmptyState")->isVisibleTo(editor));
  EXPECT_TRUE(child(editor, "browserEmptyState")->isVisibleTo(editor));
  EXPECT_EQ(child<SectionCard>(child(editor, "folderSection"), "sectionCard")->header()->title()->text(), "FOLDER");
  // Each section has a button of the same name, so it is looked up inside its own section. The
  // settle() makes the result of the click visible in the store.
  const auto addIn = [&](const char* section) {
    QTest::mouseClick(child<QAbstractButton>(child(editor, section), "sectionAddButton"), Qt::LeftButton);
    settle();
  };

  // A cancelled panel adds and saves nothing.
  const auto requests = saves();
  // `answers` is empty here, which the scripted dialog treats as a cancelled panel. The question
  // is counted all the same.
  addIn("folderSection");
  EXPECT_EQ(dialogs.asked, 1);
  EXPECT_EQ(saves(), requests);

  dialogs.answers = {"/home/u/Projects"};
  addIn("folderSection");
  ASSERT_EQ(store->profile(work.id)->folders.size(), 1u);
  EXPECT_EQ(store->profile(work.id)->folders[0].name, "Projects");
  ASSERT_EQ(editor->findChildren<QWidget*>("folderItemRow").size(), 1);
  // Remembered to check after the next save that this row was not replaced.
  QWidget* first = editor->findChildren<QWidget*>("folderItemRow")[0];
  EXPECT_FALSE(child(editor, "folderEmptyState")->isVisibleTo(editor));

  // The row stays the same widget through the next save.
  dialogs.answers = {"/"};
  addIn("folderSection");
  ASSERT_EQ(editor->findChildren<QWidget*>("folderItemRow").size(), 2);
  EXPECT_EQ(editor->findChildren<QWidget*>("folderItemRow")[0], first);
  EXPECT_EQ(countOf(*editor, "folderSection"), "2");
  // One write for each of the two folders and none for the cancelled panel.
  EXPECT_EQ(saves(), requests + 2);

  addIn("browserSection");
  ASSERT_EQ(store->profile(work.id)->browsers.size(), 1u);
  // Firefox is installed as well, but Chrome comes first in the order for new browsers, and its
  // directory is that of the detected default profile.
  EXPECT_EQ(store->profile(work.id)->browsers[0].browserType, BrowserType::chrome);
  EXPECT_EQ(store->profile(work.id)->browsers[0].profileDirectory, "Default");
  EXPECT_EQ(countOf(*editor, "browserSection"), "1");
  EXPECT_FALSE(child(editor, "browserEmptyState")->isVisibleTo(editor));

  // The applications card only asks; the list editor answers and resets the request.
  addIn("applicationSection");
  EXPECT_FALSE(editor->model().isApplicationAddRequested);
}

TEST_F(Editor, BrowserCardEditsReachTheStoreAndOpenAURLWithoutSaving) {
  auto work = workspace("Work");
  BrowserGroup chrome = chromeGroup("Profile 1");
  chrome.setURLs({"https://a"});
  work.browsers = {chrome};
  auto view = openWindow({work});
  store->setSelectedProfileId(work.id);
  settle();
  ProfileDetailView* editor = editorIn(*view);
  ASSERT_NE(editor, nullptr);
  auto* card = child<BrowserGroupCard>(editor, "browserGroupCard");
  ASSERT_NE(card, nullptr);
  // The menu shows the profile's name, "Work", while the workspace stores its directory, "Profile
  // 1".
  EXPECT_EQ(card->profileMenu()->currentText(), "Work");

  const auto requests = saves();
  // The URL list is opened first, because its add field has to be visible to take the focus and
  // the keys.
  QTest::mouseClick(card->urlsHeader(), Qt::LeftButton);
  settle();
  card->addURLField()->setFocus();
  QTest::keyClicks(card->addURLField(), "b.org");
  QTest::keyClick(card->addURLField(), Qt::Key_Return);
  settle();
  EXPECT_EQ(store->profile(work.id)->browsers[0].urls(), (URLList{"https://a", "https://b.org"}));
  EXPECT_EQ(saves(), requests + 1);
  EXPECT_EQ(child<BrowserGroupCard>(editor, "browserGroupCard"), card) << "the card stays through the save";

  // Window list 0, row 1: the URL just added. The row exists only if the card was refreshed after
  // the save.
  QTest::mouseClick(card->urlRows()[0][1]->findChild<QToolButton*>("openURLButton"), Qt::LeftButton);
  ASSERT_EQ(openedURLs.size(), 1u);
  EXPECT_EQ(openedURLs[0].first, "https://b.org");
  EXPECT_EQ(openedURLs[0].second.name, "Work");
  // Still the one write from adding the URL: opening a link must not save.
  EXPECT_EQ(saves(), requests + 1);
}

TEST_F(Editor, SettingsCardSavesTogglesAndKeepsTheConflictChoiceOnThisComputer) {
  auto work = workspace("Work");
  // The shortcut is stored while the hotkey is off, so its row starts hidden and must show the
  // kept value once the switch is on.
  work.hotkeyShortcut = "\u2318K";
  auto view = openWindow({work});
  store->setSelectedProfileId(work.id);
  settle();
  ProfileDetailView* editor = editorIn(*view);
  ASSERT_NE(editor, nullptr);
  editor->selectSection(WorkspaceDetailSection::settings);
  WorkspaceSettingsSection* section = editor->settingsSection();
  EXPECT_EQ(section->policyMenu()->currentText(), "Ask me");
  EXPECT_EQ(section->policyHelp()->text(), "Ask before moving an app to its assigned Desktop.");
  EXPECT_FALSE(section->shortcutRow()->isVisibleTo(editor));
  EXPECT_FALSE(section->appsToKeepOpen()->isVisibleTo(editor));

  const FileStamp synced = syncedStamp();
  const auto requests = saves();
  QTest::mouseClick(section->hotkeySwitch(), Qt::LeftButton);
  settle();
  EXPECT_EQ(saves(), requests + 1);
  EXPECT_NE(syncedStamp(), synced);
  EXPECT_TRUE(store->profile(work.id)->hotkeyEnabled);
  EXPECT_TRUE(section->shortcutRow()->isVisibleTo(editor));
  // The stored Command sign is shown as the Super key.
  EXPECT_EQ(section->recorder()->field()->text(), "Super+K");

  // The choice in effect writes nothing; another one writes only this computer's file.
  const FileStamp afterToggle = syncedStamp(), overlays = overlayStamp();
  // Emits what the menu sends when the user picks an entry. The signal alone does not change the
  // current entry, so the text checked further down has to come from the stored policy.
  emit section->policyMenu()->activated(0);
  settle();
  EXPECT_EQ(overlayStamp(), overlays);
  emit section->policyMenu()->activated(1);
  settle();
  EXPECT_NE(overlayStamp(), overlays);
  EXPECT_EQ(syncedStamp(), afterToggle);
  // The policy went to the overlay file only; the count still includes just the hotkey switch.
  EXPECT_EQ(saves(), requests + 1);
  EXPECT_EQ(store->deviceOverlays().at(work.id).spaceConflictPolicy, SpaceConflictPolicy::alwaysMoveAll);
  EXPECT_EQ(section->policyMenu()->currentText(), "Move it to its Desktop");
  EXPECT_EQ(section->policyHelp()->text(), "Move the app's windows to its assigned Desktop; nothing is quit.");
}

TEST_F(Editor, KeptAppRemovalAsksFirst) {
  auto work = workspace("Work");
  work.quitIrrelevantApps = true;
  work.whitelistApps = {"Terminal", "Mail"};
  auto view = openWindow({work});
  store->setSelectedProfileId(work.id);
  settle();
  ProfileDetailView* editor = editorIn(*view);
  ASSERT_NE(editor, nullptr);
  editor->selectSection(WorkspaceDetailSection::settings);
  WorkspaceSettingsSection* section = editor->settingsSection();
  ASSERT_TRUE(section->appsToKeepOpen()->isVisibleTo(editor));
  ASSERT_EQ(section->keptAppRows().size(), 2u);
  // Looks the button up anew each time, because a row held from before a change may no longer be
  // the one on screen.
  const auto removeButton = [&](std::size_t row) {
    return section->keptAppRows()[row]->findChild<ConfirmingDeleteButton*>("removeKeptAppButton");
  };

  QTest::mouseClick(removeButton(1), Qt::LeftButton);
  // The question does not block the click, so the test can get hold of the alert and press its
  // buttons.
  QMessageBox* alert = removeButton(1)->confirmation();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->windowTitle(), "Remove Allowed App?");
  EXPECT_EQ(alert->text(), "Are you sure you want to remove \"Mail\" from Apps to Keep Open?");
  const auto requests = saves();
  // The buttons are found by their text, so the loop also depends on the label the user reads.
  for (QAbstractButton* b : alert->buttons())
    if (b->text() == "Cancel") b->click();
  settle();
  EXPECT_EQ(store->profile(work.id)->whitelistApps.size(), 2u);
  EXPECT_EQ(saves(), requests);

  QTest::mouseClick(removeButton(1), Qt::LeftButton);
  for (QAbstractButton* b : removeButton(1)->confirmation()->buttons())
    if (b->text() == "Delete") b->click();
  settle();
  settle();
  // Only "Mail", the entry of row 1, is gone.
  EXPECT_EQ(store->profile(work.id)->whitelistApps, std::vector<std::string>{"Terminal"});
  EXPECT_EQ(section->keptAppRows().size(), 1u);

  // Switching quitting off hides the list and keeps it.
  QTest::mouseClick(section->quitIrrelevantSwitch(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(section->appsToKeepOpen()->isVisibleTo(editor));
  // The list is hidden but not cleared, so switching quitting on again would bring "Terminal"
  // back.
  EXPECT_EQ(store->profile(work.id)->whitelistApps, std::vector<std::string>{"Terminal"});
}

// A link with a scheme of its own, which shows that such an address is stored as typed.
QuickLink zoomLink() {
  QuickLink link;
  link.id = Uuid::random();
  link.name = "Standup";
  link.url = "zoommtg://join";
  return link;
}

TEST_F(Editor, DeeplinkRowKeepsItsFieldAndFocusWhileEachKeystrokeIsSaved) {
  auto work = workspace("Work");
  work.quickLinks = {zoomLink()};
  auto view = openWindow({work});
  QuickLinkRow* row = focusFirstQuickLink(*view, work);
  ASSERT_NE(row, nullptr);
  ProfileDetailView* editor = editorIn(*view);

  const auto requests = saves();
  QTest::keyClicks(row->urlField(), "?id=7");
  settle();
  // settle() is called only after the last key, so the five edits are still gathered when it
  // flushes them.
  EXPECT_EQ(saves(), requests + 1) << "five keys, one write";
  EXPECT_EQ(store->profile(work.id)->quickLinks[0].url, "zoommtg://join?id=7");
  EXPECT_EQ(child<QuickLinkRow>(editor, "quickLinkRow"), row);
  EXPECT_TRUE(row->urlField()->hasFocus());
  // Setting the field's text again after the save could move the cursor, so its place at the end
  // is checked along with the focus.
  EXPECT_EQ(row->urlField()->cursorPosition(), row->urlField()->text().size());

  // Deleting through the row's question removes the link from the store.
  QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
  for (QAbstractButton* b : row->deleteButton()->confirmation()->buttons())
    if (b->text() == "Delete") b->click();
  settle();
  settle();
  EXPECT_TRUE(store->profile(work.id)->quickLinks.empty());
  EXPECT_TRUE(child(editor, "deeplinkEmptyState")->isVisibleTo(editor));
}

TEST_F(Editor, TypingWritesTheFilesAFewTimesASecondNotAtEveryKey) {
  auto work = workspace("Work");
  work.quickLinks = {zoomLink()};
  auto view = openWindow({work});
  QuickLinkRow* row = focusFirstQuickLink(*view, work);
  ASSERT_NE(row, nullptr);

  const auto requests = saves();
  // settle() must not be used in this loop: it would flush at every key and hide the gathering
  // under test. Only the test clock moves, 40 * 0.05 = 2 seconds in all, which at one write per
  // 0.3 seconds gives five to seven.
  for (int key = 0; key < 40; ++key) {  // 50 ms apart
    QTest::keyClick(row->urlField(), Qt::Key_X);
    QApplication::processEvents();
    mainThread.advanceBy(Seconds(0.05));
  }
  // Lets the last gathered keys be written before the counts are compared.
  mainThread.advanceBy(Seconds(1));
  EXPECT_GE(saves() - requests, 5u);
  EXPECT_LE(saves() - requests, 7u) << "40 keys in two seconds";
  EXPECT_EQ(store->profile(work.id)->quickLinks[0].url, "zoommtg://join" + std::string(40, 'x'));
  // Read from the file as well, since the store's copy in memory does not prove that the last
  // write reached the disk.
  EXPECT_EQ(syncedOnDisk()[0].quickLinks[0].url, "zoommtg://join" + std::string(40, 'x'));
}

TEST_F(Editor, AnEditThatCannotBeWrittenIsUndoneAndAnAlertNamesTheFolderAndTheReason) {
  // Makes writes to the data folder fail on demand. Where the system gives no way to do so, the
  // test is skipped, as it would have nothing to check.
  WriteLimit folder(dataDir());
  if (!folder.usable()) GTEST_SKIP() << "root without the right to mount: no write can be made to fail";
  auto work = workspace("Work");
  work.quickLinks = {zoomLink()};
  auto view = openWindow({work});
  QuickLinkRow* row = focusFirstQuickLink(*view, work);
  ASSERT_NE(row, nullptr);

  // Done only after the window is open, so that setting up the store and the editor can still
  // write.
  folder.makeReadOnly();
  QTest::keyClicks(row->urlField(), "?id=7");
  settle();
  QMessageBox* alert = shownSaveAlert();
  ASSERT_NE(alert, nullptr) << "the user is told where they typed";
  EXPECT_EQ(alert->text(), "Your last changes to this workspace were not saved and have been undone.");
  // The limit works either through a mount or through permissions, and the system reports a
  // different error for each.
  const std::string reason = folder.mounted() ? "Read-only file system" : "Permission denied";
  EXPECT_EQ(alert->informativeText().toStdString(), "Could not write to " + dataDir().string() + ": " + reason + ".");
  // The typed "?id=7" is gone from the field, so the undo reached the widget and not only the
  // model.
  EXPECT_EQ(row->urlField()->text(), "zoommtg://join") << "the editor shows what is stored";
  EXPECT_EQ(store->profile(work.id)->quickLinks[0].url, "zoommtg://join");
  alert->close();
  settle();

  // The limit is lifted before anything is closed. The window goes first, then the factory, then
  // the store, since each refers to the next.
  folder.lift();
  view.reset();
  editors.reset();
  store.reset();
  // A new store reads the files again, which shows that the failed write left the earlier content
  // intact.
  EXPECT_EQ(makeStore()->profile(work.id)->quickLinks[0].url, "zoommtg://join") << "and what the next start loads";
}

TEST_F(Editor, ANewWorkspaceThatCannotBeWrittenIsNotListedAndAnAlertSaysWhy) {
  WriteLimit folder(dataDir());
  if (!folder.usable()) GTEST_SKIP() << "root without the right to mount: no write can be made to fail";
  auto view = openWindow({workspace("Work")});
  // Done after opening, so the first workspace is on disk and only the new one meets the failure.
  folder.fill();
  auto* menu = view->findChild<QMenu*>("addWorkspaceMenu");
  ASSERT_NE(menu, nullptr);
  // Uses the menu's first action directly, without opening the menu on screen.
  menu->actions().at(0)->trigger();
  settle();
  QMessageBox* alert = shownSaveAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->text(), "The new workspace was not saved.");
  const std::string reason = folder.mounted() ? "No space left on device" : "Permission denied";
  EXPECT_EQ(alert->informativeText().toStdString(), "Could not write to " + dataDir().string() + ": " + reason + ".");
  // Only "Work" remains: a workspace that could not be saved must not stay listed, or it would
  // vanish at the next start.
  EXPECT_EQ(store->profiles().size(), 1u);
  alert->close();
  settle();
}

}  // namespace
}  // namespace lw
