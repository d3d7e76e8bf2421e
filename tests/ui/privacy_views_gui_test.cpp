// The analytics opt-in sheet and the Privacy page over a real analytics manager, offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/settings.h"
#include "support/qt_application.h"
#include "telemetry/analytics_manager.h"
#include "ui/settings/privacy_views.h"
#include "ui/settings/settings_blocks.h"

namespace lw {
namespace {

// Shared setup for the opt-in sheet and the Privacy page. Member order matters: `main` is built on
// `clock`, and `analytics` on `settings`, `clock` and `dir`, so those must be declared first and
// are destroyed last.
struct PrivacyViews : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  files::TemporaryDirectory dir;
  // The lambda runs at once, so that the buffer file inside the temporary folder is set before the
  // manager is constructed.
  AnalyticsManager analytics{[this] {
    AnalyticsManager::Dependencies deps{*settings, clock};
    deps.funnelBufferFile = dir.path() / "funnel.json";
    return deps;
  }()};
  std::vector<std::string> opened;

  // By default the build counts as not configured and has no policy link. The last callback
  // records a URL in `opened` instead of starting a browser.
  AnalyticsConsent::Dependencies deps(bool configured = false, std::string policy = "") {
    return {*settings,         main,
            analytics,         configured,
            std::move(policy), [this](const std::string& url) { opened.push_back(url); }};
  }
  bool optedIn() const { return settings->boolValue("analytics_opted_in"); }
  bool promptShown() const { return settings->boolValue("analytics_prompt_shown"); }
};

TEST_F(PrivacyViews, TheSheetsAnswersOnTheFirstRun) {
  struct Case {
    const char* name;
    std::function<void(AnalyticsOptInView&)> answer;
    bool optedIn;
  };
  const Case cases[] = {
      {"Not Now", [](AnalyticsOptInView& v) { v.notNowButton()->click(); }, false},
      {"Enable", [](AnalyticsOptInView& v) { v.enableButton()->click(); }, true},
      {"Escape", [](AnalyticsOptInView& v) { QTest::keyClick(&v, Qt::Key_Escape); }, false},
      {"Return", [](AnalyticsOptInView& v) { QTest::keyClick(&v, Qt::Key_Return); }, true},
  };
  for (const auto& c : cases) {
    // Each earlier case left this flag true. Without the removal, the check at the end of later
    // cases would pass even if the sheet wrote nothing.
    settings->remove("analytics_prompt_shown");
    // A stale opt-in from before must not survive "Not Now".
    settings->setBool("analytics_opted_in", !c.optedIn);
    // The stored choice is now the opposite of the expected one, so each answer has to change it:
    // "Enable" starts from false and must end at true.
    AnalyticsOptInView sheet(deps());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet)) << c.name;
    EXPECT_EQ(sheet.width(), AnalyticsOptInView::kWidth) << c.name;
    c.answer(sheet);
    EXPECT_FALSE(sheet.isVisible()) << c.name;
    EXPECT_EQ(optedIn(), c.optedIn) << c.name;
    EXPECT_TRUE(promptShown()) << c.name;
  }
}

TEST_F(PrivacyViews, ThePageFollowsTheStoredChoiceAndSwitchesIt) {
  AnalyticsOptInView sheet(deps());
  sheet.enableButton()->click();

  PrivacySettingsView page(deps());
  page.show();
  EXPECT_TRUE(page.optInSwitch()->isOn());

  page.optInSwitch()->toggle()->click();
  EXPECT_TRUE(optedIn());  // the manager hears of it on the main executor
  main.runUntilIdle();
  EXPECT_FALSE(optedIn());
  EXPECT_FALSE(analytics.isEnabled());

  // Chosen elsewhere while the page was away: shown when it comes back.
  page.hide();
  // The manager is changed directly, not through the page's switch, so the page can only show it
  // by reading the choice again when shown.
  analytics.enable();
  page.show();
  EXPECT_TRUE(page.optInSwitch()->isOn());
}

TEST_F(PrivacyViews, NotConfiguredLineAndPolicyLinks) {
  {
    PrivacySettingsView page(deps(false, ""));
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(page.notConfiguredLine(), nullptr);
    EXPECT_EQ(page.notConfiguredLine()->text(), "This build has no analytics server set up: nothing is sent.");
    EXPECT_EQ(page.findChild<QPushButton*>("privacyPolicyLink"), nullptr);
    // The switch still stores the choice.
    page.optInSwitch()->toggle()->click();
    main.runUntilIdle();
    EXPECT_TRUE(optedIn());
  }
  {
    PrivacySettingsView page(deps(true, "https://larchwise.example/privacy-policy"));
    EXPECT_EQ(page.notConfiguredLine(), nullptr);
    page.findChild<QPushButton*>("privacyPolicyLink")->click();
  }
  {
    // Only an https page is linked.
    AnalyticsOptInView sheet(deps(true, "http://larchwise.example/privacy-policy"));
    EXPECT_EQ(sheet.findChild<QPushButton*>("privacyPolicyLink"), nullptr);
    AnalyticsOptInView secure(deps(true, "https://larchwise.example/privacy-policy"));
    secure.findChild<QPushButton*>("privacyPolicyLink")->click();
  }
  // Two entries: one click on the page and one on the `secure` sheet. Building views and the http
  // sheet added none.
  EXPECT_EQ(opened, (std::vector<std::string>(2, "https://larchwise.example/privacy-policy")));
}

}  // namespace
}  // namespace lw
