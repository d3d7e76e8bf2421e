/*
 * Drives the general settings page and the Qt appearance backend through real widgets, with a fake
 * clock, a manual executor and recording backends in place of the desktop and the update service.
 * Widgets are found by object name and clicked, and the in-memory Settings are then read to see
 * what was written. A missing key and a key that holds false mean different things here: the page
 * may show a default but must not store it. Work posted to the main executor runs only when a test
 * drains it, so results that travel that way are checked after runUntilIdle.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/log.h"
#include "base/settings.h"
#include "platform/autostart/fake_login_item.h"
#include "platform/autostart/linux/xdg_login_item.h"
#include "support/appearance_fake.h"
#include "support/qt_application.h"
#include "support/update_fake.h"
#include "ui/settings/general_settings_view.h"
#include "ui/settings/qt_appearance_backend.h"
#include "ui/settings/settings_blocks.h"
#include "ui/settings/update_manager.h"

namespace lw {
namespace {

// Given in upper case, while the picker test stores the same id in lower case, so matching the two
// cannot be a plain string comparison.
const Uuid kWork = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// The member order matters: the executor needs the clock, and the appearance manager needs
// settings, executor and backend, so each is declared after what it is built from.
struct GeneralPage : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }

  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  testing::RecordingAppearanceBackend appearanceBackend;
  AppearanceManager appearance{*settings, main, appearanceBackend};
  testing::RecordingUpdateBackend updateBackend;
  UnconfiguredUpdateBackend noFeed;
  platform::FakeLoginItem fakeLogin;
  // The page reads this list through a callback, so a test can replace it at any time; the page
  // takes notice once workspacesChanged.notify() is called.
  std::vector<StartupWorkspace> workspaces;
  ObserverList<> workspacesChanged;

  // The test picks the backend: noFeed acts as a build without an update feed, updateBackend
  // records the calls it gets. Draining the executor before returning lets anything posted during
  // construction run before a page is built on the manager.
  std::unique_ptr<UpdateManager> makeUpdates(UpdateBackend& backend) {
    auto updates = std::make_unique<UpdateManager>(
        UpdateManager::Dependencies{*settings, clock, main, backend, "1.0", "1", "larchwise", "12", std::nullopt});
    main.runUntilIdle();
    return updates;
  }
  // The callbacks handed to the page capture the fixture, so the page must not outlive it. The
  // page is shown at once because isVisible() is false for the children of a hidden window, which
  // would make the progress bar checks meaningless.
  std::unique_ptr<ComprehensiveGeneralSettings> makePage(UpdateManager& updates, bool configured,
                                                         platform::LoginItem& login) {
    auto page = std::make_unique<ComprehensiveGeneralSettings>(ComprehensiveGeneralSettings::Dependencies{
        *settings, appearance, updates, configured, login, [this] { return workspaces; },
        [this](std::function<void()> f) { return workspacesChanged.add(std::move(f)); }});
    page->show();
    return page;
  }
  // Looks up the row by its object name, then the checkbox named "switch" inside it, since the
  // rows share that inner name. Neither lookup is checked for null, so the row must exist on the
  // page.
  static QCheckBox* toggle(QWidget& page, const char* row) {
    return page.findChild<QWidget*>(row)->findChild<QCheckBox*>("switch");
  }
};

TEST_F(GeneralPage, ShowsTheRealStateWithoutWritingAnything) {
  auto updates = makeUpdates(noFeed);
  auto page = makePage(*updates, false, fakeLogin);
  EXPECT_EQ(page->findChild<QComboBox*>("appearanceMode")->currentText(), "System");
  // Nothing registered: the switch is off, whatever the old default said.
  EXPECT_FALSE(toggle(*page, "launchAtLogin")->isChecked());
  EXPECT_EQ(page->findChild<QComboBox*>("startupWorkspaceAction")->currentText(), "Do nothing");
  // With no workspaces the list ends after its two fixed entries, without a divider.
  EXPECT_EQ(page->findChild<QComboBox*>("startupWorkspaceAction")->count(), 2);
  // The switch is on although showDockIcon is absent, so what is shown here is a default and not a
  // stored value.
  EXPECT_TRUE(toggle(*page, "showInTaskbar")->isChecked());
  for (QLabel* label : page->findChildren<QLabel*>()) EXPECT_NE(label->text(), "Install updates automatically");
  // No feed: the check cannot run and the page says why.
  EXPECT_FALSE(page->findChild<QPushButton*>("checkForUpdates")->isEnabled());
  EXPECT_EQ(page->findChild<QLabel*>("lastChecked")->text(),
            "Update checks are not set up in this build; your package manager installs updates.");
  EXPECT_TRUE(fakeLogin.requests.empty());
  // Opening the page must leave these keys absent, not set to the value on display; otherwise a
  // default would turn into a user's choice.
  EXPECT_FALSE(settings->contains("launchOnStartup"));
  EXPECT_FALSE(settings->contains("startupWorkspaceAction"));
  EXPECT_FALSE(settings->contains("showDockIcon"));
}

TEST_F(GeneralPage, TheTaskbarSwitchShowsAndWritesTheSetting) {
  auto updates = makeUpdates(noFeed);
  // Stored before the page is built, so the switch has to take its first state from Settings.
  settings->setBool("showDockIcon", false);
  auto page = makePage(*updates, false, fakeLogin);
  auto* taskbar = toggle(*page, "showInTaskbar");
  EXPECT_FALSE(taskbar->isChecked());
  std::vector<std::string> heard;
  // Observing starts after the value was stored and the page built, so heard counts just the two
  // clicks.
  auto watch = settings->observe("showDockIcon", [&](const std::string& key) { heard.push_back(key); });
  QTest::mouseClick(taskbar, Qt::LeftButton);
  EXPECT_TRUE(settings->boolValue("showDockIcon"));
  QTest::mouseClick(taskbar, Qt::LeftButton);
  EXPECT_FALSE(settings->boolValue("showDockIcon"));
  EXPECT_EQ(heard.size(), 2u);  // the shell follows each change
}

TEST_F(GeneralPage, StartupPickerFollowsTheWorkspacesAndWritesOnlyAChoice) {
  auto updates = makeUpdates(noFeed);
  settings->setString("startupWorkspaceAction", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  auto page = makePage(*updates, false, fakeLogin);
  auto* menu = page->findChild<QComboBox*>("startupWorkspaceAction");
  // An id with no matching workspace is shown as "Do nothing" but stays stored, so the choice
  // comes back when the workspace appears.
  EXPECT_EQ(menu->currentText(), "Do nothing");  // the workspace is not (yet) in the store

  workspaces = {{kWork, "Work"}};
  workspacesChanged.notify();
  EXPECT_EQ(menu->count(), 4);  // two entries, a divider, the workspace
  EXPECT_EQ(menu->currentText(), "Work");
  // Selecting "Work" in response to the notification is a change made by code and must not rewrite
  // the setting: the lower-case spelling survives.
  EXPECT_EQ(settings->string("startupWorkspaceAction"), "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");

  // QComboBox emits activated for a user's choice and not for a change made by code, so emitting
  // it by hand plays the user. The indexes are 0 "Do nothing", 1 the last workspace, 2 the divider
  // and 3 "Work".
  menu->activated(1);
  EXPECT_EQ(settings->string("startupWorkspaceAction"), "last");
  menu->activated(3);
  EXPECT_EQ(settings->string("startupWorkspaceAction"), kWork.str());
}

TEST_F(GeneralPage, UpdateButtonWaitsWhileAnUpdateIsOffered) {
  auto updates = makeUpdates(updateBackend);
  auto page = makePage(*updates, true, fakeLogin);
  auto* check = page->findChild<QPushButton*>("checkForUpdates");
  EXPECT_TRUE(check->isEnabled());
  EXPECT_TRUE(page->findChild<QLabel*>("lastChecked")->text().startsWith("Last checked: "));
  EXPECT_FALSE(page->findChild<QProgressBar*>("updateProgress")->isVisible());
  QTest::mouseClick(check, Qt::LeftButton);
  EXPECT_EQ(updateBackend.calls.back(), "interactive");

  // Calls the delegate as the backend would when it finds a newer version. The page hears of it
  // through the main executor, hence the drain before the checks.
  updateBackend.delegate->didFindValidUpdate(AppcastItem{"1.1", "11"});
  main.runUntilIdle();
  EXPECT_FALSE(check->isEnabled());
  EXPECT_TRUE(page->findChild<QProgressBar*>("updateProgress")->isVisible());

  // The offer blocks the check button but not this switch, which still reaches the update manager.
  QTest::mouseClick(toggle(*page, "automaticUpdateChecks"), Qt::LeftButton);
  EXPECT_TRUE(updates->automaticUpdatesEnabled());
}

TEST_F(GeneralPage, LaunchAtLoginWritesTheAutostartEntryAndRevertsWhenItCannot) {
  // A private config folder keeps the test away from the user's real autostart entries.
  files::TemporaryDirectory config("larchwise-autostart");
  platform::XdgLoginItem login(config.path(), "/opt/Larch Wise/bin/larchwise");
  auto updates = makeUpdates(noFeed);
  {
    auto page = makePage(*updates, false, login);
    // Without an update feed the automatic checks could do nothing: their switch cannot be turned.
    EXPECT_FALSE(page->findChild<QWidget*>("automaticUpdateChecks")->isEnabled());
    QTest::mouseClick(toggle(*page, "launchAtLogin"), Qt::LeftButton);
    EXPECT_TRUE(login.isEnabled());
    EXPECT_TRUE(settings->boolValue("launchOnStartup"));
    QTest::mouseClick(toggle(*page, "launchAtLogin"), Qt::LeftButton);
    // Turning the switch off deletes the entry file, while the setting stays present and holds
    // false.
    EXPECT_FALSE(std::filesystem::exists(login.entryPath()));
    EXPECT_FALSE(settings->boolValue("launchOnStartup"));
  }
  // The autostart folder cannot be made: a file stands where it belongs.
  std::filesystem::remove_all(config.path() / "autostart");
  // A regular file with the folder's name makes creating the folder fail even for root, which
  // removing write permission would not.
  std::ofstream(config.path() / "autostart") << "in the way";
  // The clicks above left the key set to false. With it removed, the last contains check can prove
  // that a failed attempt stores nothing.
  settings->remove("launchOnStartup");
  auto page = makePage(*updates, false, login);
  log::Capture lines;
  QTest::mouseClick(toggle(*page, "launchAtLogin"), Qt::LeftButton);
  EXPECT_FALSE(toggle(*page, "launchAtLogin")->isChecked());
  EXPECT_FALSE(login.isEnabled());
  EXPECT_FALSE(settings->contains("launchOnStartup"));
  EXPECT_TRUE(lines.contains("Launch at login could not be turned on"));
}

struct QtAppearance : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }
  // The palette belongs to the whole application, so a dark one left behind would become the next
  // test's desktop palette.
  void TearDown() override { QApplication::setPalette(QPalette()); }
};

TEST_F(QtAppearance, DarkAppliesAndSystemGoesBackToTheDesktopPalette) {
  FakeClock clock;
  ManualExecutor main{clock};
  auto settings = Settings::inMemory();
  QtAppearanceBackend backend;
  // Read before the appearance manager exists, so it is the desktop's own colour and can be
  // compared after the return to System.
  const QColor desktopWindow = QApplication::palette().color(QPalette::Window);
  AppearanceManager appearance(*settings, main, backend);
  ASSERT_EQ(appearance.colorScheme(), ColorScheme::light);  // the offscreen desktop is light

  AppearanceModeDropdown dropdown("Appearance mode", std::nullopt, appearance.getColorSchemeMode(),
                                  [&](auto mode) { appearance.setColorSchemeMode(mode); });
  QStringList labels;
  for (int i = 0; i < dropdown.menu()->count(); ++i) labels << dropdown.menu()->itemText(i);
  // This order gives the indexes used below their meaning: 2 is Dark and 0 is System.
  EXPECT_EQ(labels, (QStringList{"System", "Light", "Dark"}));

  dropdown.menu()->activated(2);
  EXPECT_EQ(settings->string("colorScheme"), "dark");
  EXPECT_EQ(appearance.colorScheme(), ColorScheme::dark);
  // Lightness runs from 0 to 255, so below 128 is the darker half. The window made next shows that
  // new widgets take the palette too.
  EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 128);
  QWidget window;
  EXPECT_LT(window.palette().color(QPalette::Window).lightness(), 128);
  // Our own palette change is not a system change.
  QApplication::processEvents();
  main.runUntilIdle();
  EXPECT_EQ(appearance.colorScheme(), ColorScheme::dark);

  dropdown.menu()->activated(0);
  EXPECT_EQ(appearance.colorScheme(), ColorScheme::light);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), desktopWindow);
}

TEST_F(QtAppearance, ReportsADesktopPaletteChangeOnceAndNotItsOwn) {
  QtAppearanceBackend backend;
  int changes = 0;
  auto watch = backend.observeSystemChanges([&] { ++changes; });
  QWidget a, b;
  a.show();
  b.show();
  // The desktop's theme changes: Qt tells every window and the application.
  QApplication::setPalette(QtAppearanceBackend::darkPalette());
  // One theme change reaches two windows and the application as three events, and the backend has
  // to fold them into one report.
  for (QObject* receiver : {static_cast<QObject*>(&a), static_cast<QObject*>(&b), static_cast<QObject*>(qApp)}) {
    QEvent theme(QEvent::ThemeChange);
    QApplication::sendEvent(receiver, &theme);
  }
  EXPECT_EQ(changes, 0);  // reported after the burst
  QApplication::processEvents();
  EXPECT_EQ(changes, 1);

  // Both calls change the palette from inside the program. Events are processed afterwards so that
  // a wrong report would have its chance to arrive; the count stays at 1.
  backend.setApplicationAppearance(ColorScheme::light);
  backend.setApplicationAppearance(std::nullopt);
  QApplication::processEvents();
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace lw
