// The Shortcuts, Integrations, About and Development pages on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <filesystem>
#include <fstream>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/settings.h"
#include "integrations/launcher_index_writer.h"
#include "model/browser_profile.h"
#include "platform/filemanager/file_manager.h"
#include "support/qt_application.h"
#include "support/store_service_fakes.h"
#include "support/update_fake.h"
#include "support/view_texts.h"
#include "support/whats_new_fake.h"
#include "telemetry/analytics_manager.h"
#include "ui/settings/about_settings_view.h"
#include "ui/settings/development_settings_view.h"
#include "ui/settings/integrations_settings_view.h"
#include "ui/settings/shortcuts_settings_view.h"
#include "ui/settings/update_manager.h"
#include "ui/shortcuts/application_shortcuts.h"
#include "ui/shortcuts/shortcut_recorder_view.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
namespace flag = app_shortcut_flag;

// Base fixture for the page tests: settings in memory, recorded analytics, and an executor on a
// fake clock, so that deferred page work runs only when a test asks for it.
struct Pages : ::testing::Test {
  // Widgets can't be created without a QApplication, so it has to exist before the first test body
  // runs.
  static void SetUpTestSuite() { ensureApplication(); }
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  testing::RecordingAnalytics analytics;

  // Drains the executor first and Qt's event queue second, so that widget events posted by the
  // executor's work are delivered in the same call.
  void settle() {
    main.runUntilIdle();
    QApplication::processEvents();
  }
  // Finds a child by type and object name. A miss is recorded with the name, but null is still
  // returned: gtest's ASSERT macros need a void function, so a caller that must stop on a miss
  // asserts for itself.
  template <class T>
  T* child(QWidget& page, const char* name) {
    auto* found = page.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
};

TEST_F(Pages, ShortcutsPageShowsAndStoresTheDefaultsAndResetEmptiesHide) {
  ComprehensiveShortcutsSettings page(*settings, main);
  page.show();
  settle();
  // Each recorder's object name is the settings key of its shortcut, so one string serves for both
  // the widget and the stored value.
  auto shown = [&](const char* key) { return child<QKeySequenceEdit>(page, key)->keySequence(); };
  EXPECT_EQ(shown("quickSwitch"), QKeySequence(Qt::META | Qt::Key_Semicolon));
  EXPECT_EQ(shown("workspaceSwitcher"), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_Right));
  EXPECT_EQ(shown("openSettings"), QKeySequence(Qt::META | Qt::Key_Comma));
  EXPECT_TRUE(shown("hideApp").isEmpty());
  // Merely showing the page writes the defaults to the settings; nothing has been clicked yet.
  EXPECT_TRUE(settings->contains("captureCurrentSetup"));

  // Stored behind the page's back. The command flag comes out as Qt::META, so Shift+command+h is
  // shown as SHIFT, META and H.
  settings->setJson("hideApp", AppShortcut{'h', flag::shift | flag::command}.toJson());
  page.hide();
  page.show();  // shown again: the page loads again
  settle();
  EXPECT_EQ(shown("hideApp"), QKeySequence(Qt::SHIFT | Qt::META | Qt::Key_H));
  child<QPushButton>(page, "resetShortcuts")->click();
  settle();
  EXPECT_TRUE(shown("hideApp").isEmpty());
  // hideApp has no default, so a reset removes its key, while quickSwitch has one and stays
  // stored.
  EXPECT_FALSE(settings->contains("hideApp"));
  EXPECT_EQ(shown("quickSwitch"), QKeySequence(Qt::META | Qt::Key_Semicolon));
  EXPECT_TRUE(settings->contains("quickSwitch"));
}

TEST_F(Pages, ApplicationShortcutsFollowTheStoredShortcuts) {
  QWidget host;
  host.show();
  int newWorkspaces = 0;
  // Only the first of the four actions is given. The empty ones decide below which stored
  // shortcuts become live.
  ApplicationShortcuts shortcuts(*settings, main, host, {[&] { ++newWorkspaces; }, {}, {}, {}});
  EXPECT_TRUE(shortcuts.shortcuts().empty());

  settings->setJson("newProfile", AppShortcut{'n', flag::shift | flag::command}.toJson());
  settings->setJson("quitApp", AppShortcut{'q', flag::control | flag::command}.toJson());  // no action given
  settings->setJson("unrelated", 1);
  // The changes to the settings are picked up on the executor, so the list is read only after a
  // drain.
  settle();
  // One of three writes counts: quitApp has no action to run, and unrelated is not a shortcut key.
  // The assertion also guards the index into the list on the next line.
  ASSERT_EQ(shortcuts.shortcuts().size(), 1u);
  QShortcut* shortcut = shortcuts.shortcuts()[0];
  EXPECT_EQ(shortcut->key(), QKeySequence(Qt::SHIFT | Qt::META | Qt::Key_N));
  // Application context lets the shortcut work from whichever window of the program is active, not
  // just from the host.
  EXPECT_EQ(shortcut->context(), Qt::ApplicationShortcut);
  // Emitted directly, so the test needs neither keyboard focus nor a real key press.
  emit shortcut->activated();
  EXPECT_EQ(newWorkspaces, 1);

  // Removing the key must take the live shortcut away too. The pointer taken above is not used
  // after this.
  settings->remove("newProfile");
  settle();
  EXPECT_TRUE(shortcuts.shortcuts().empty());
}

// Adds what the Integrations page needs: a real index writer working in a temporary directory, and
// recorders for revealed files and opened links.
struct IntegrationsPage : Pages {
  files::TemporaryDirectory dir;
  FakeFileManager fileManager;
  std::vector<std::string> opened;
  std::vector<BrowserProfile> profiles;
  // Takes dir's path while being constructed, so dir must stay declared above it. The settings,
  // clock and executor come from the base and exist already.
  LauncherIndexWriter exporter{
      {*settings, clock, main, analytics, dir.path(), [](const std::string&) { return std::nullopt; }, "1.0"}};

  std::unique_ptr<IntegrationsSettingsView> make(std::string storeURL) {
    // The profiles callback spells out its reference return type. A plain lambda would return a
    // copy, and the reference handed on by the std::function would then point at a dead temporary.
    auto view = std::make_unique<IntegrationsSettingsView>(IntegrationsSettingsModel::Dependencies{
        *settings, exporter, analytics, fileManager,
        [this]() -> const std::vector<BrowserProfile>& { return profiles; },
        [this](const std::string& url) { opened.push_back(url); }, std::move(storeURL)});
    view->show();
    settle();
    return view;
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& e : analytics.events) names.push_back(e.name);
    return names;
  }
};

TEST_F(IntegrationsPage, TheSwitchWritesTheIndexAtOnceAndDeletesItAgain) {
  auto view = make("");
  const fs::path index = dir.path() / "raycast-index.json";
  auto* toggle = child<QCheckBox>(*view, "raycastToggle");
  EXPECT_FALSE(toggle->isChecked());
  EXPECT_FALSE(child<QWidget>(*view, "indexPathBlock")->isVisible());
  // Looks with findChild directly, since child() would record a failure for a widget that is meant
  // to be absent.
  EXPECT_EQ(view->findChild<QPushButton*>("storeLink"), nullptr);
  EXPECT_FALSE(fs::exists(index));
  EXPECT_EQ(eventNames(), std::vector<std::string>{"raycast_settings_viewed"});

  toggle->click();
  settle();
  EXPECT_TRUE(settings->boolValue("raycast.enabled"));
  EXPECT_TRUE(fs::exists(index));
  EXPECT_TRUE(settings->contains("raycast.lastIndexHash"));
  EXPECT_TRUE(child<QWidget>(*view, "indexPathBlock")->isVisible());
  // Event 0 is the page view checked above, so the toggle is event 1.
  const auto& toggled = analytics.events[1];
  EXPECT_EQ(toggled.name, "raycast_integration_toggled");
  EXPECT_EQ(toggled.properties, (AnalyticsProperties{{"enabled", true}, {"profile_count", std::int64_t{0}}}));
  child<QPushButton>(*view, "showIndexFile")->click();
  EXPECT_EQ(fileManager.revealed, std::vector<fs::path>{index});

  toggle->click();
  settle();
  EXPECT_FALSE(fs::exists(index));
  // The hash goes together with the file it describes. Below, switching on again has to produce a
  // new index from unchanged profiles.
  EXPECT_FALSE(settings->contains("raycast.lastIndexHash"));
  EXPECT_FALSE(child<QWidget>(*view, "indexPathBlock")->isVisible());

  // On again: a fresh file at once, though the workspaces did not change.
  toggle->click();
  settle();
  EXPECT_TRUE(fs::exists(index));
}

// The pages a first hour visits, in this desktop's words and whole in the pane of a settings window
// 800 wide: Integrations (its index shown), About and its licences, Shortcuts.
TEST_F(IntegrationsPage, PagesSpeakOfWorkspacesAndFitTheirPane) {
  // Puts a page in a pane of the given size, then expects no foreign words and no cut texts.
  // Events are processed after the show so that the layout has its final sizes before texts are
  // measured.
  const auto walk = [](QWidget& page) {
    QScrollArea pane;  // as the settings window holds its pages
    pane.setWidgetResizable(true);
    pane.setWidget(&page);
    pane.resize(540, 560);
    pane.show();
    QApplication::processEvents();
    EXPECT_EQ(testing::foreignWords(testing::readableTexts(page)), testing::Texts{});
    EXPECT_EQ(testing::cutTexts(page), testing::Texts{});
    // QScrollArea owns the widget it was given and would delete it when it goes out of scope. The
    // callers own their pages, so the page is taken back first.
    pane.takeWidget();
  };
  auto integrations = make("https://store.example/larchwise");
  // Switched on so that the block with the index path is visible and gets measured with the rest.
  child<QCheckBox>(*integrations, "raycastToggle")->click();
  settle();
  walk(*integrations);

  ComprehensiveAboutSettings about(
      {"0.1.0", "45", "https://larchwise.example", "https://feedback.example/board", "/usr/share/larchwise/licenses"},
      [](const std::string&) {});
  about.show();
  settle();
  walk(about);
  child<QPushButton>(about, "showLicenses")->click();
  QWidget* licenses = child<QWidget>(about, "licensesView");  // a sheet of its own size
  QApplication::processEvents();
  // Measured where it stands and not through walk, because the pane would force the page width on
  // it.
  EXPECT_EQ(testing::foreignWords(testing::readableTexts(*licenses)), testing::Texts{});
  EXPECT_EQ(testing::cutTexts(*licenses), testing::Texts{});

  ComprehensiveShortcutsSettings shortcuts(*settings, main);
  shortcuts.show();
  settle();
  walk(shortcuts);
}

TEST_F(IntegrationsPage, TheStoreLinkIsOfferedOnlyWithAStorePage) {
  auto view = make("https://store.example/larchwise");
  child<QPushButton>(*view, "storeLink")->click();
  EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/larchwise"});
  // The page view was recorded first, so the link's event is the last one.
  EXPECT_EQ(eventNames().back(), "raycast_store_link_clicked");
}

TEST_F(Pages, AboutShowsTheBuildAndOnlyTheLinksThisBuildHas) {
  std::vector<std::string> opened;
  ComprehensiveAboutSettings page(
      {"2.3.3", "45", "", "https://feedback.example/board", "/opt/lw/share/larchwise/licenses"},
      [&](const std::string& url) { opened.push_back(url); });
  page.show();
  settle();
  EXPECT_EQ(child<QLabel>(page, "versionText")->text(), "Version 2.3.3");
  EXPECT_EQ(child<QLabel>(page, "buildText")->text(), "(45)");
  // The website address passed above is empty, so its button must not exist at all, while the
  // feedback address gives a working one.
  EXPECT_EQ(page.findChild<QPushButton*>("Website"), nullptr);
  child<QPushButton>(page, "Send Feedback")->click();
  EXPECT_EQ(opened, std::vector<std::string>{"https://feedback.example/board"});

  child<QPushButton>(page, "showLicenses")->click();
  auto* sheet = child<LicensesView>(page, "licensesView");
  // child() only records a miss, so this stops the test before the sheet is dereferenced.
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(child<QLabel>(*sheet, "licensesNote")->text().contains("/opt/lw/share/larchwise/licenses"));
  bool listsQt = false;
  for (auto* label : sheet->findChildren<QLabel*>()) listsQt = listsQt || label->text() == "LGPL-3.0";
  EXPECT_TRUE(listsQt);

  // rlottie's badge says what the copyright file installed beside it says of its files (the
  // Debian package's, when this machine has it).
  std::string rlottie = "LGPL-2.1+";
  // Where no directory name starts with librlottie0 the loop changes nothing, and the value set
  // above stays the expected one.
  for (const auto& doc : std::filesystem::directory_iterator("/usr/share/doc")) {
    if (!doc.path().filename().string().starts_with("librlottie0")) continue;
    std::ifstream copyright(doc.path() / "copyright");
    // Licence lines count only once the paragraph for all files has begun, so one belonging to an
    // earlier paragraph is passed over.
    bool allFiles = false;
    for (std::string line; std::getline(copyright, line);) {
      if (line == "Files: *") allFiles = true;
      if (allFiles && line.starts_with("License: ")) {
        // Drops the nine characters of the field name, its colon and the space: "License:
        // LGPL-2.1+" gives "LGPL-2.1+". The break leaves the reading of this file, not the search
        // through directories.
        rlottie = line.substr(9);
        break;
      }
    }
  }
  // A library's name and its badge share a parent widget, which is how the right badge is found
  // among many. With no rlottie entry this stays empty and the comparison fails.
  QString badge;
  for (auto* label : sheet->findChildren<QLabel*>())
    if (label->text() == "rlottie") badge = label->parentWidget()->findChild<QLabel*>("licenseBadge")->text();
  EXPECT_EQ(badge.toStdString(), rlottie);
}

// Stands in for the analytics SDK: it keeps the names of sent events and counts opt-outs, and
// ignores the other calls.
class OptOutRecordingSdk final : public AnalyticsSDKProtocol {
 public:
  void setUp(const AnalyticsClientConfiguration&) override {}
  void sendEvent(const std::string& name, const AnalyticsProperties&) override { sent.push_back(name); }
  void optIn() override {}
  void optOut() override { ++optOuts; }
  void reset() override {}
  std::vector<std::string> sent;
  int optOuts = 0;
};

// Adds what the Development page needs: a real update manager over a recording backend, and a real
// analytics manager over the recording SDK, so tests see the effects of the page's buttons on
// both.
struct DevelopmentPage : Pages {
  files::TemporaryDirectory dir;
  testing::RecordingUpdateBackend backend;
  UpdateManager updates{{*settings, clock, main, backend, "2.3.3", "45", "larchwise", "12", std::nullopt}};
  WhatsNewRig whatsNew;
  std::shared_ptr<OptOutRecordingSdk> sdk = std::make_shared<OptOutRecordingSdk>();
  // The lambda runs during construction and reads dir, so dir must stay declared above.
  AnalyticsManager analyticsManager{[this] {
    AnalyticsManager::Dependencies deps{*settings, clock};
    // Hands out the shared SDK object, so the test can read its counters while the manager uses
    // it.
    deps.sdkFactory = [this] { return sdk; };
    deps.build = {"project-key", "https://analytics.example"};
    deps.funnelBufferFile = dir.path() / "funnel.json";
    return deps;
  }()};
  int onboardingStarts = 0;

  // Without onboarding the page gets an empty std::function in place of the start action, which is
  // what disables its controls. The empty string before it is the feed address.
  std::unique_ptr<DevelopmentSettings> make(bool withOnboarding) {
    auto view = std::make_unique<DevelopmentSettings>(
        DevelopmentSettingsModel::Dependencies{
            *settings, main, &updates, "",
            withOnboarding ? std::function<void()>([this] { ++onboardingStarts; }) : std::function<void()>(),
            [this] { analyticsManager.disable(); }},
        whatsNew.manager);
    view->show();
    settle();
    return view;
  }
};

TEST_F(DevelopmentPage, ResetAllSettingsTurnsAnalyticsOffBeforeTheConsentGoes) {
  // Gives the reset something to undo: without consent there would be no opt-out to observe.
  analyticsManager.enable();
  settings->setBool("forceShowOnboarding", true);
  settings->setString("whatsnew_last_seen_version", "2.3.3");
  ASSERT_TRUE(analyticsManager.isEnabled());
  auto view = make(true);
  EXPECT_TRUE(child<QCheckBox>(*view, "forceShowOnboarding")->isChecked());

  child<QPushButton>(*view, "resetAllSettings")->click();
  settle();
  EXPECT_FALSE(analyticsManager.isEnabled());
  EXPECT_EQ(sdk->optOuts, 1);
  // The whole store is compared with an empty object, so a value written back during or after the
  // reset would also fail here.
  EXPECT_EQ(settings->snapshot(), json::Json::object());
  EXPECT_FALSE(child<QCheckBox>(*view, "forceShowOnboarding")->isChecked());
  // Events may have gone out while analytics was on, so the check compares the count before and
  // after instead of expecting zero.
  const auto sentBefore = sdk->sent.size();
  analyticsManager.track(AnalyticsEvent::settingsOpened);
  EXPECT_EQ(sdk->sent.size(), sentBefore);
}

TEST_F(DevelopmentPage, OnboardingControlsActOnlyWhereTheBuildHasOnboarding) {
  auto without = make(false);
  EXPECT_FALSE(child<QCheckBox>(*without, "forceShowOnboarding")->isEnabled());
  EXPECT_FALSE(child<QPushButton>(*without, "triggerOnboarding")->isEnabled());
  // The feed address handed to the model is empty, and the page says so in words.
  EXPECT_EQ(child<QLabel>(*without, "feedURL")->text(), "not configured");

  auto view = make(true);
  // Marked as completed first, so that clearing it by switching the force on can be seen.
  settings->setBool("hasCompletedOnboarding", true);
  child<QCheckBox>(*view, "forceShowOnboarding")->click();
  EXPECT_FALSE(settings->boolValue("hasCompletedOnboarding"));
  settings->setBool("hasCompletedOnboarding", true);
  child<QCheckBox>(*view, "forceShowOnboarding")->click();  // off leaves the flag alone
  EXPECT_TRUE(settings->boolValue("hasCompletedOnboarding"));
  child<QPushButton>(*view, "triggerOnboarding")->click();
  EXPECT_EQ(onboardingStarts, 1);

  // The two clicks above left the switch off. This one turns it on, so the reset has something to
  // switch off.
  child<QCheckBox>(*view, "forceShowOnboarding")->click();
  child<QPushButton>(*view, "resetOnboarding")->click();
  EXPECT_FALSE(settings->boolValue("hasCompletedOnboarding"));
  EXPECT_FALSE(child<QCheckBox>(*view, "forceShowOnboarding")->isChecked());
}

TEST_F(DevelopmentPage, AForcedCheckReportsWhatArrivedWithinFourSeconds) {
  auto view = make(true);
  auto* force = child<QPushButton>(*view, "forceCheck");
  EXPECT_FALSE(child<QLabel>(*view, "lastResult")->isVisible());
  force->click();
  settle();
  EXPECT_FALSE(force->isEnabled());
  EXPECT_EQ(backend.calls.back(), "interactive");
  // Stops just short of the four seconds, so an alert that came too early would be found.
  main.advanceBy(Seconds(3.9));
  QApplication::processEvents();
  EXPECT_EQ(view->findChild<QMessageBox*>("updateCheckAlert"), nullptr);
  // The answer arrives through the manager at 3.9 seconds. It doesn't raise the alert itself; the
  // remaining 0.1 brings the total to 4.0 and does.
  updates.didNotFindUpdate({"none newer", "feed", 0});
  main.advanceBy(Seconds(0.1));
  QApplication::processEvents();
  auto* alert = child<QMessageBox>(*view, "updateCheckAlert");
  // The alert is dereferenced from here on, so a missing one has to end the test.
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->text().toStdString(), updates.lastUpdateCheckResult());
  EXPECT_TRUE(force->isEnabled());
  EXPECT_TRUE(child<QLabel>(*view, "lastResult")->isVisible());
  // Closing the alert must also clear the model's flag, or the model would go on reporting a
  // result on show.
  alert->accept();
  QApplication::processEvents();
  EXPECT_FALSE(view->model().showingUpdateCheckResult());
}

}  // namespace
}  // namespace lw
