/*
 * Drives the main window, the tray menu and the capture panel as real Qt widgets over fake
 * windows, displays, file manager and sync server. The fixture ShellWindows builds a window on a
 * store read from the fixture's files, and CaptureCycle extends it with a tray manager built on an
 * AppState. Tests change the store, the state or the settings, let the queued work run, then read
 * what the widgets show. The fixture's own executor is run with mainThread.runUntilIdle(), Qt's
 * queue with processEvents(), and widgets dropped through deleteLater() need DeferredDelete events
 * sent by hand.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/settings_wiring.h"
#include "app/status_bar_manager.h"
#include "app/status_menu_model.h"
#include "app/sticky_window.h"
#include "base/json.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/cloud/fake_sync_server.h"
#include "platform/desktops/desktop_system.h"
#include "platform/displays/display_source.h"
#include "platform/filemanager/file_manager.h"
#include "platform/windows/fake_window_system.h"
#include "spaces/monitor_manager.h"
#include "store/profile_files.h"
#include "store/store_fixture.h"
#include "support/launch_fakes.h"
#include "support/qt_application.h"
#include "support/sync_fakes.h"
#include "support/telemetry_fakes.h"
#include "support/view_texts.h"
#include "sync/sync_engine.h"
#include "sync/sync_log_buffer.h"
#include "ui/common/symbol_catalogue.h"
#include "ui/main/content_view.h"
#include "ui/main/profile_load_recovery_view.h"
#include "ui/main/whats_new_manager.h"
#include "ui/settings/shortcuts_settings_view.h"
#include "ui/settings/sync_settings_view.h"
#include "ui/settings/update_manager.h"
#include "ui/settings/update_offer_window.h"

namespace lw::testing {
namespace {

// The fakes are declared before monitors, which is built from them. Members are destroyed in
// reverse order, so monitors goes while they still exist; keep that order when adding one.
struct ShellWindows : StoreFixture {
  // No QWidget may be created before a QApplication exists. CaptureCycle inherits this, so its
  // tests get the application too.
  static void SetUpTestSuite() { ensureApplication(); }

  FakeFileManager fileManager;
  platform::FakeDisplaySource displays;
  platform::FakeWindowSystem windows;
  platform::FakeRunningApplications apps;
  std::unique_ptr<MonitorManager> monitors;
  std::unique_ptr<ProfileManager> store;
  NoWhatsNew whatsNew;
  testing::RecordingDeeplinkLauncher deeplinks;
  // Raised by the capture callback that makeWindow() hands to the window, so a test can tell that
  // a command reached the shell.
  int captureRequests = 0;

  void SetUp() override {
    monitors = std::make_unique<MonitorManager>(*settings, displays, windows, mainThread, clock, apps);
  }

  // The store is built anew on each call, so a test must write its files first. The member store
  // then belongs to the window made last. A test that needs the store without a window, as in
  // makeTray(), sets the same member itself.
  std::unique_ptr<MainWindow> makeWindow() {
    store = makeStore();
    return std::make_unique<MainWindow>(
        MainWindowServices{*store, fileManager, *monitors, *settings, mainThread, launcher, whatsNew, [] {},
                           [this] { ++captureRequests; }, [] {}, [](const std::string&) {}, deeplinks},
        MainWindow::Commands{[this] { store->createNewProfile(); }, {}, {}, {}});
  }
};

// A build without an update feed: the menu item stays disabled and the General page says why.
TEST_F(ShellWindows, WithoutAnUpdateFeedCheckForUpdatesStaysDisabled) {
  NotificationCenter notifications;
  std::vector<std::string> opened;
  // The last callback records each URL it is asked to open, which lets the test show at the end
  // that nothing was opened.
  SettingsWiring wiring(
      {*settings, clock, mainThread, notifications, analytics, [] { return std::nullopt; }, "0.1.0", "app.larchwise",
       "12", tmp.path() / "config", "/usr/bin/larchwise", [] { return std::vector<StartupWorkspace>{}; },
       [](std::function<void()>) { return Subscription(); }, [&](const std::string& url) { opened.push_back(url); }});
  auto window = makeWindow();
  auto binding = bindCheckForUpdatesAction(*window->checkForUpdatesAction(), wiring.updates());
  mainThread.runUntilIdle();
  EXPECT_FALSE(window->checkForUpdatesAction()->isEnabled());
  EXPECT_EQ(wiring.updateFeedURL(), "");
  // Triggered from code although the item is disabled: the missing check date below shows that no
  // update check was made.
  window->checkForUpdatesAction()->trigger();
  mainThread.runUntilIdle();
  EXPECT_FALSE(wiring.updates().lastUpdateCheckDate());

  // The page has no parent here, so the test owns it and must delete it.
  std::unique_ptr<QWidget> general(wiring.pages().general());
  EXPECT_EQ(general->findChild<QLabel*>("lastChecked")->text(),
            "Update checks are not set up in this build; your package manager installs updates.");
  EXPECT_TRUE(opened.empty());
}

// Collects the texts a user can read in each view and looks for words foreign to this desktop. The
// hotkey is stored with Mac signs, and ⌥⌘K has to be shown as Alt+Super+K.
TEST_F(ShellWindows, NoViewSpeaksOfAnotherDesktopsWordsOrKeys) {
  auto work = workspace("Work");
  work.hotkeyEnabled = true;
  work.hotkeyShortcut = "⌥⌘K";
  writeStore({work});
  auto window = makeWindow();
  window->show();
  store->setSelectedProfileId(work.id);
  QApplication::processEvents();
  const QStringList texts = readableTexts(*window);
  // The texts are joined first because the shortcut may be only a part of a longer text.
  EXPECT_TRUE(texts.join('\n').contains("Alt+Super+K")) << texts.join(" | ").toStdString();
  EXPECT_EQ(foreignWords(texts), testing::Texts{}) << texts.join(" | ").toStdString();

  ComprehensiveShortcutsSettings shortcuts(*settings, mainThread);
  shortcuts.show();
  QApplication::processEvents();
  const QStringList shortcutTexts = readableTexts(shortcuts);
  // Unlike the joined search above, contains() on the list matches a whole entry, so the shortcut
  // has to stand as a text of its own.
  EXPECT_TRUE(shortcutTexts.contains("Super+;")) << shortcutTexts.join(" | ").toStdString();
  EXPECT_EQ(foreignWords(shortcutTexts), testing::Texts{});

  // A store that could not be read shows the recovery screen; the empty one the first-run card.
  write(syncableFile(), "{ not json");
  auto recovering = makeWindow();
  EXPECT_EQ(foreignWords(readableTexts(*recovering)), testing::Texts{});
  // One byte over the limit, the smallest size that is refused. The file still begins with broken
  // JSON, so the words "too large" show that the size is reported and not the parse error.
  std::filesystem::resize_file(syncableFile(), kMaxWorkspaceFileBytes + 1);
  auto tooLarge = makeWindow();
  const QStringList tooLargeTexts = readableTexts(*tooLarge);
  EXPECT_TRUE(tooLargeTexts.join('\n').contains("too large")) << tooLargeTexts.join(" | ").toStdString();
  EXPECT_EQ(foreignWords(tooLargeTexts), testing::Texts{});
  writeStore({});
  auto empty = makeWindow();
  EXPECT_EQ(foreignWords(readableTexts(*empty)), testing::Texts{});
}

TEST_F(ShellWindows, MainWindowIsTitledLarchwiseAndNoSmallerThan800By600) {
  auto window = makeWindow();
  window->show();
  EXPECT_EQ(window->windowTitle(), "Larchwise");
  EXPECT_EQ(window->objectName(), "main");
  // QWidget::resize() keeps to the widget's minimum size, so asking for 300 by 200 ends at the
  // minimum.
  window->resize(300, 200);
  EXPECT_GE(window->width(), 800);
  EXPECT_GE(window->height(), 600);
  EXPECT_EQ(window->findChildren<ProfileLoadRecoveryView*>().size(), 0);
  EXPECT_EQ(window->findChildren<ContentView*>().size(), 1);
  // Without the capture window the command cannot be chosen; updates have no service.
  EXPECT_FALSE(window->captureAction()->isEnabled());
  EXPECT_FALSE(window->checkForUpdatesAction()->isEnabled());
  EXPECT_EQ(window->newProfileAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
  // Goes through the first of the commands given in makeWindow(), which calls createNewProfile()
  // on the store. The store began empty, so exactly one workspace is expected.
  window->newProfileAction()->trigger();
  ASSERT_EQ(store->profiles().size(), 1u);
  EXPECT_EQ(store->profiles()[0].name, "New Workspace");
}

// The window shows either the recovery view or the content view, so each step counts both: first 1
// and 0, then 0 and 1 once the store has been started empty.
TEST_F(ShellWindows, AFailedLoadShowsTheRecoveryScreenUntilStartingEmpty) {
  write(syncableFile(), "{ not json");
  auto window = makeWindow();
  ASSERT_TRUE(store->lastLoadStatus().isFailed());
  EXPECT_EQ(window->findChildren<ProfileLoadRecoveryView*>().size(), 1);
  EXPECT_EQ(window->findChildren<ContentView*>().size(), 0);
  store->startWithEmptyProfiles();
  // The old content goes once its own handlers have returned.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->findChildren<ProfileLoadRecoveryView*>().size(), 0);
  EXPECT_EQ(window->findChildren<ContentView*>().size(), 1);
}

// The computer whose edit lost a conflict says so above the workspaces, also over the recovery screen
// and the list that replaces it, until the user dismisses it.
TEST_F(ShellWindows, ASyncConflictIsNamedAboveWhateverTheWindowShows) {
  settings->setBool(SyncEngine::kEnabledKey, true);
  SyncLogBuffer log{clock};
  RecordingCrashReporter crashes;
  FakeSyncProfileStore synced;
  FakeSyncServer server;
  // A second container is made further down with the same user and the same bytes. It plays the
  // other computer, writing to the records this engine syncs.
  auto container = server.makeContainer("user", std::string(32, 'k'), mainThread);
  FakeSyncContainerFactory factory{container};
  SyncEngine engine{SyncEngine::Dependencies{*settings,
                                             clock,
                                             mainThread,
                                             synced,
                                             factory,
                                             log,
                                             analytics,
                                             [](const std::string&) { return false; },
                                             crashes,
                                             tmp.path() / "sync",
                                             "1.0",
                                             {},
                                             {}}};
  // Breaks only the file the window's store reads. The engine works on the separate list in
  // synced, so a conflict can arise while the window shows the recovery screen.
  write(syncableFile(), "{ not json");
  auto window = makeWindow();
  // The banner reads from the engine. The window is declared after the engine and is therefore
  // destroyed before it, taking the banner along.
  window->setBanner(new SyncNoticeBanner(engine));
  window->show();
  QApplication::processEvents();
  auto* notice = window->findChild<QLabel*>("syncNoticeText");
  ASSERT_NE(notice, nullptr);
  // isVisibleTo() asks whether the label would show whenever the window does, so the result does
  // not hang on the window being really on screen.
  EXPECT_FALSE(notice->isVisibleTo(window.get())) << "nothing to say yet";

  // Renamed here while the server does not answer; a later edit from another computer wins.
  BrowserProfile falcon = namedProfile("Falcon");
  synced.list = {falcon};
  // The first run uploads Falcon. The record must be on the server before the conflict is staged,
  // as its change tag is read from there below.
  engine.start();
  mainThread.runUntilIdle();
  synced.list[0].name = "Falcon here";
  // Set before requestSync(), so the upload of the new name is the request that fails. The server
  // keeps the old name while this computer holds an unsent edit.
  container->failNextRequest(FakeSyncContainer::Request::modifyRecords,
                             {SyncDatabaseError::Code::networkFailure, "down"});
  engine.requestSync(synced.list);
  mainThread.runUntilIdle();
  // Moves the time past the local rename, so the record built from this clock is the later edit
  // and wins.
  clock.advance(Seconds(60));
  BrowserProfile theirs = falcon;
  theirs.name = "Falcon there";
  SyncRecord record = recordFromOtherMachine(theirs, "other-desk", clock, SyncRecordZoneID{"ProfilesZone"}, 2);
  // The other computer's record carries the tag of the version now stored, as it would if that
  // computer had read the record before it changed it.
  record.setChangeTag(server.storedRecord("user", record.recordID())->changeTag());
  server.makeContainer("user", std::string(32, 'k'), mainThread)
      ->privateDatabase()
      ->modifyRecords({record}, {}, [](auto) {});
  mainThread.runUntilIdle();
  QApplication::processEvents();
  // Only the start is compared; where the other version is kept is left open by this test.
  const QString line = "'Falcon here' was changed on two computers; the other version is kept in ";
  ASSERT_TRUE(notice->isVisibleTo(window.get()));
  EXPECT_TRUE(notice->text().startsWith(line)) << notice->text().toStdString();
  auto* recovery = window->findChild<ProfileLoadRecoveryView*>();
  ASSERT_NE(recovery, nullptr);
  // The two widgets sit under different parents, so both positions are mapped to the window before
  // they are compared. A smaller y is higher up.
  EXPECT_LT(notice->mapTo(window.get(), QPoint()).y(), recovery->mapTo(window.get(), QPoint()).y());

  store->startWithEmptyProfiles();
  // processEvents() does not deliver DeferredDelete events, so the old view would still be found
  // without this call.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  auto* content = window->findChild<ContentView*>();
  ASSERT_NE(content, nullptr);
  // The same label pointer is used as before the switch: replacing the content must neither delete
  // nor hide the banner.
  EXPECT_TRUE(notice->isVisibleTo(window.get()));
  EXPECT_LT(notice->mapTo(window.get(), QPoint()).y(), content->mapTo(window.get(), QPoint()).y());

  window->findChild<QAbstractButton*>("dismissSyncNotice")->click();
  EXPECT_FALSE(notice->isVisibleTo(window.get()));
  // Dismissing must empty the engine's list and not merely hide the label, or the notice could
  // come back.
  EXPECT_TRUE(engine.notices().empty());
  engine.stop();
}

TEST_F(ShellWindows, TheWorkspaceListLaunchesAndCapturesThroughTheShellsServices) {
  auto work = workspace("Work");
  writeStore({work});
  auto window = makeWindow();
  window->show();
  QApplication::processEvents();
  auto* content = window->findChild<ContentView*>();
  ASSERT_NE(content, nullptr);
  // The menu also has content as its parent. It is deleted first, at the end of the test, and a
  // deleted QObject takes itself off its parent's list, so it is not deleted twice.
  std::unique_ptr<QMenu> menu(content->makeContextMenu(work.id, content));
  // A renamed item would trigger nothing, and the count of launches below would then fail.
  for (QAction* action : menu->actions())
    if (action->text() == "Launch Workspace") action->trigger();
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0].id, work.id);
  EXPECT_EQ(launcher.launches[0].source, "manual");
  // Ends in the callback from makeWindow() that raises captureRequests.
  content->model().captureCurrentSetup();
  EXPECT_EQ(captureRequests, 1);
}

// sticky() only queues its work. The manual executor holds it until runUntilIdle(), which lets the
// test look at the moment in between.
TEST_F(ShellWindows, AShownWindowIsPutOnEveryDesktopFromAWorker) {
  platform::FakeDesktopSystem desktops;
  ManualExecutor worker{clock};
  auto sticky = stickyOnAllDesktops(desktops, worker, clock);
  QWidget managed;
  managed.show();
  const auto id = static_cast<platform::WindowNumber>(managed.winId());
  // An entry in the fake stands for a window the window manager has taken on, here on desktop 0.
  // Without one the move would not be requested, as the second half shows.
  desktops.windowDesktops[id] = 0;
  sticky(managed);
  EXPECT_TRUE(desktops.requestedMoves.empty());  // never on the caller's thread
  worker.runUntilIdle();
  EXPECT_EQ(desktops.requestedMoves, (std::vector<platform::FakeDesktopSystem::Move>{{id, platform::kAllDesktops}}));
  EXPECT_EQ(desktops.desktopOfWindow(id), platform::kAllDesktops);

  // A window the manager never takes on: the wait ends and the failure is said.
  QWidget stray;
  stray.show();
  // Capturing starts before the call so that the message is not missed.
  log::Capture capture;
  sticky(stray);
  worker.runUntilIdle();
  EXPECT_TRUE(capture.contains("could not be put on every desktop"));
}

// The tray manager is built on the store and the state. Tests hold it as a local, so it is
// destroyed before the fixture's members.
struct CaptureCycle : ShellWindows {
  std::unique_ptr<AppState> state;
  int viewsBuilt = 0;

  std::unique_ptr<StatusBarManager> makeTray(bool withCaptureView) {
    store = makeStore();
    state = std::make_unique<AppState>(*settings);
    StatusBarManager::Dependencies deps{*store, *state};
    // Leaving the factory empty is how a build without a capture view is set up. With it,
    // viewsBuilt counts how many panels were filled.
    if (withCaptureView) {
      deps.makeCaptureView = [this] {
        ++viewsBuilt;
        return std::make_unique<QLabel>("capture");
      };
    }
    // The tests reach the menu through menu(), so they need no icon in a system tray.
    deps.showTrayIcon = false;
    return std::make_unique<StatusBarManager>(std::move(deps));
  }
};

// The menu as it opens.
QList<QAction*> opened(StatusBarManager& tray) {
  emit tray.menu()->aboutToShow();
  return tray.menu()->actions();
}

TEST_F(CaptureCycle, TheTrayMenuIsBuiltAsItOpensAndASelectionOnlyMovesTheCheckMark) {
  auto tray = makeTray(true);
  ASSERT_TRUE(store->addProfile(workspace("One"), WorkspaceCreationSource::manual));
  QApplication::processEvents();
  EXPECT_TRUE(tray->menu()->actions().isEmpty()) << "nothing is built before the menu opens";
  const auto titles = [](const QList<QAction*>& actions) {
    QStringList shown;
    for (QAction* action : actions) shown << action->text();
    return shown;
  };
  EXPECT_TRUE(titles(opened(*tray)).contains("One"));

  ASSERT_TRUE(store->addProfile(workspace("Fresh"), WorkspaceCreationSource::manual));
  QApplication::processEvents();
  // Adding a workspace only marks the menu as out of date; the next opening rebuilds it and the
  // new title appears.
  EXPECT_TRUE(tray->menuStale());
  const QList<QAction*> built = opened(*tray);
  EXPECT_TRUE(titles(built).contains("Fresh"));

  // Reads the actions as they are, without opening the menu, so the marks have to move on the
  // existing items.
  const auto checked = [&] {
    QStringList names;
    for (QAction* action : tray->menu()->actions())
      if (action->isChecked()) names << action->text();
    return names;
  };
  for (const BrowserProfile& p : store->profiles()) {
    store->setSelectedProfileId(p.id);
    QApplication::processEvents();
    EXPECT_EQ(checked(), QStringList{QString::fromStdString(p.name)});
  }
  EXPECT_FALSE(tray->menuStale());
  // The lists hold pointers, so equality means the very same QAction objects are still there.
  // Equal titles alone would not show that.
  EXPECT_EQ(tray->menu()->actions(), built) << "a selection rebuilds nothing";
  store->setSelectedProfileId(std::nullopt);
  EXPECT_TRUE(checked().isEmpty());

  // The fixed items' symbols all draw.
  for (const auto& item : buildStatusMenu({store->profiles(), {}, {}, true, {}})) {
    if (!item.symbol.empty()) {
      EXPECT_TRUE(findSymbol(item.symbol)) << item.symbol;
    }
  }
}

TEST_F(CaptureCycle, EachRequestOpensAFreshPanelAndClosingClearsTheFlag) {
  auto tray = makeTray(true);
  EXPECT_EQ(tray->captureWindow(), nullptr);
  state->setShowCaptureDialog(true);
  // A QPointer turns null when its widget is destroyed, which is how the test sees the first panel
  // go after the request is repeated.
  QPointer<QWidget> first = tray->captureWindow();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), QSize(480, 320));
  EXPECT_TRUE(first->windowFlags() & Qt::FramelessWindowHint);
  // The same value again reopens: the old panel goes, a new one comes.
  state->setShowCaptureDialog(true);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
  ASSERT_TRUE(tray->captureWindow());
  // One view for each of the two requests: the panel's content is not reused.
  EXPECT_EQ(viewsBuilt, 2);
  // The panel closing by itself turns the request off.
  tray->captureWindow()->close();
  EXPECT_EQ(tray->captureWindow(), nullptr);
  EXPECT_FALSE(state->showCaptureDialog());
  // Turning the request off closes an open panel.
  state->setShowCaptureDialog(true);
  ASSERT_TRUE(tray->captureWindow());
  state->setShowCaptureDialog(false);
  EXPECT_EQ(tray->captureWindow(), nullptr);
}

TEST_F(CaptureCycle, WithoutACaptureViewTheRequestIsTurnedBackOffAndTheItemDisabled) {
  auto tray = makeTray(false);
  // With no view to show, the tray has to withdraw the request itself. Otherwise the flag would
  // claim an open panel.
  state->setShowCaptureDialog(true);
  EXPECT_EQ(tray->captureWindow(), nullptr);
  EXPECT_FALSE(state->showCaptureDialog());
  bool found = false;
  for (QAction* action : opened(*tray)) {
    if (action->text() == QString::fromUtf8("Capture current setup\u2026")) {
      found = true;
      EXPECT_FALSE(action->isEnabled());
    }
  }
  // Without this check the loop would also pass when no item had the expected title.
  EXPECT_TRUE(found);
}

TEST_F(CaptureCycle, MenuIconsDrawTheCatalogueSymbols) {
  auto tray = makeTray(false);
  // Both workspaces get the same colour and differ only in title and symbol, so a difference
  // between their icons can come only from the symbol.
  for (const char* icon : {"folder", "no.such.symbol"}) {
    BrowserProfile p = ProfileManager::makeDefaultProfile();
    p.name = icon;
    p.iconSymbol = icon;
    p.profileColor = ProfileColor::teal;
    store->addProfile(p, WorkspaceCreationSource::duplicate);
  }
  tray->rebuildMenu();
  std::map<QString, QIcon> icons;
  // Keyed by title. at() throws for a missing title, so an absent item fails the test and does not
  // pass as an empty icon.
  for (QAction* action : tray->menu()->actions()) icons[action->text()] = action->icon();
  // A catalogued symbol is drawn inside the circle; an unknown name leaves the circle alone.
  EXPECT_NE(icons.at("folder").pixmap(16, 16).toImage(), icons.at("no.such.symbol").pixmap(16, 16).toImage());
  EXPECT_FALSE(icons.at(QString::fromUtf8("Settings\u2026")).isNull());
  EXPECT_FALSE(icons.at("Show App").isNull());
}

TEST_F(CaptureCycle, AppStatePublishesEveryAssignment) {
  auto tray = makeTray(true);
  EXPECT_TRUE(state->showOnboarding());
  EXPECT_FALSE(state->settingsInitialTab().has_value());
  std::vector<bool> seen;
  // The subscriber is told the current value at once, then each assignment, equal or not. That
  // gives false, true, true for two assignments, and reopening a panel with the same value depends
  // on it.
  auto sub = state->subscribeShowCaptureDialog([&](bool v) { seen.push_back(v); });
  state->setShowCaptureDialog(true);
  state->setShowCaptureDialog(true);
  EXPECT_EQ(seen, (std::vector<bool>{false, true, true}));
  settings->setBool("hasCompletedOnboarding", true);
  // A new AppState is made because the onboarding flag is worked out from the settings when the
  // state is built.
  EXPECT_FALSE(AppState(*settings).showOnboarding());
}

}  // namespace
}  // namespace lw::testing
