// The onboarding in the shell: when a start shows it, one window at a time, a window closed early
// bringing the main window back, and the application quitting counting as abandonment.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "app/onboarding_shell.h"
#include "base/string_table.h"
#include "onboarding/onboarding_navigation.h"
#include "onboarding/onboarding_window.h"
#include "support/onboarding_rig.h"
#include "support/qt_application.h"

namespace lw::testing {
namespace {

// Drives the shell against the rig's recorded settings, funnel and main-window counter, and checks
// what each way into and out of the onboarding window leaves behind. The launch decision is tested
// alone, on in-memory settings and with no window. The other tests open the shell and then quit,
// close early or skip. A closed window goes away only through deferred deletion, so those tests
// call settle() before they look at the shell again.
TEST(OnboardingAtLaunch, ShowsUntilCompletedOrWhileForced) {
  struct Case {
    std::optional<bool> completed;
    std::optional<bool> forced;
    bool shows;
  };
  for (const auto& c : std::vector<Case>{{std::nullopt, std::nullopt, true},
                                         {false, std::nullopt, true},
                                         {true, std::nullopt, false},
                                         {true, false, false},
                                         {true, true, true}}) {
    auto settings = Settings::inMemory();
    // A key is written only when the case gives a value, so "never stored" and "stored false" are
    // tested apart. The last row shows that forcing outranks completion.
    if (c.completed) settings->setBool("hasCompletedOnboarding", *c.completed);
    if (c.forced) settings->setBool("forceShowOnboarding", *c.forced);
    EXPECT_EQ(OnboardingShell::shouldShowAtLaunch(*settings), c.shows)
        << c.completed.value_or(false) << " " << c.forced.value_or(false);
  }
}

struct OnboardingShellTest : OnboardingRig {
  static void SetUpTestSuite() { ensureApplication(); }

  StringTable strings;
  std::unique_ptr<OnboardingShell> shell;

  void SetUp() override {
    OnboardingRig::SetUp();
    flow.reset();  // the shell makes its own, one per window
    shell = std::make_unique<OnboardingShell>(OnboardingShell::Dependencies{dependencies(), strings, {}});
  }

  // Lets Qt delete what was closed, then runs what that posted.
  void settle() {
    // The first pass runs tasks already queued, which may themselves close the window. Deferred
    // deletes are then sent explicitly, since no event loop is running here to do it, and the last
    // pass runs what the deletion posted.
    mainThread.runUntilIdle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mainThread.runUntilIdle();
  }
};

TEST_F(OnboardingShellTest, OpeningTwiceKeepsOneWindowAndOneAttempt) {
  shell->open();
  OnboardingWindow* first = shell->window();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowTitle(), "Welcome to Larchwise");
  shell->open();
  EXPECT_EQ(shell->window(), first);
  EXPECT_EQ(settings->integer("analytics_onboarding_attempt"), 1);
  EXPECT_EQ(funnel.of(AnalyticsEvent::onboardingStarted).size(), 1u);
}

TEST_F(OnboardingShellTest, QuittingWhileOpenReportsTheAbandonmentOnce) {
  shell->open();
  // Raises the signal without really quitting. The direct connection runs the handlers before the
  // call returns, so the funnel can be read at once.
  ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
  const auto abandoned = funnel.of(AnalyticsEvent::onboardingAbandoned);
  ASSERT_EQ(abandoned.size(), 1u);
  EXPECT_EQ(abandoned[0].strings.at("reason"), "app_terminating");
  shell.reset();  // the window going now adds no second abandonment
  EXPECT_EQ(funnel.of(AnalyticsEvent::onboardingAbandoned).size(), 1u);
  // Unlike an early close, quitting must not bring up the main window.
  EXPECT_EQ(mainWindowShown, 0);
}

TEST_F(OnboardingShellTest, AWindowClosedEarlyBringsTheMainWindowAndTheNextOpeningStartsAfresh) {
  shell->open();
  shell->window()->close();
  settle();
  EXPECT_FALSE(shell->isOpen());
  EXPECT_EQ(shell->flow(), nullptr);
  EXPECT_EQ(mainWindowShown, 1);
  EXPECT_FALSE(settings->boolValue("hasCompletedOnboarding"));
  ASSERT_EQ(funnel.of(AnalyticsEvent::onboardingAbandoned).size(), 1u);
  EXPECT_EQ(funnel.of(AnalyticsEvent::onboardingAbandoned)[0].strings.at("reason"), "window_closed");

  shell->open();
  EXPECT_EQ(shell->flow()->currentStep(), onboarding::welcome);
  // The attempt count lives in the settings, so it goes from 1 to 2 although the flow itself
  // starts over at welcome.
  EXPECT_EQ(settings->integer("analytics_onboarding_attempt"), 2);
}

TEST_F(OnboardingShellTest, SkipClosesTheWindowAndBringsTheMainWindowOnce) {
  shell->open();
  QTest::mouseClick(shell->window()->navigationBar()->skipButton(), Qt::LeftButton);
  mainThread.advanceBy(Seconds(0.2));
  settle();
  EXPECT_FALSE(shell->isOpen());
  EXPECT_EQ(mainWindowShown, 1);
  EXPECT_TRUE(settings->boolValue("hasCompletedOnboarding"));
  EXPECT_EQ(funnel.outcomes, std::vector<std::string>{"skipped"});
  // The window closes here too, but after a skip that must not count as abandonment.
  EXPECT_TRUE(funnel.of(AnalyticsEvent::onboardingAbandoned).empty());
  EXPECT_TRUE(captureNames.empty());
}

}  // namespace
}  // namespace lw::testing
