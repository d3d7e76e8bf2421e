/*
 * Checks the small widgets of the first run one at a time, with no flow behind them: each is built
 * directly, given a state and asked what it shows or which callback it calls. Timed widgets take
 * the fixture's manual executor, so highlights and fade-ins happen only when a test advances it.
 * The navigation bar and the empty state report through callbacks, which the tests count. Widgets
 * are shown before visibility is read or clicks are sent, because Qt calls a child of a hidden
 * window not visible.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <vector>

#include "base/clock.h"
#include "base/executor.h"
#include "onboarding/onboarding_navigation.h"
#include "onboarding/onboarding_steps.h"
#include "support/qt_application.h"
#include "ui/common/onboarding_style.h"
#include "ui/main/first_workspace_empty_state.h"

namespace lw {
namespace {

struct OnboardingViews : ::testing::Test {
  // Qt needs its application object before the first widget is made.
  static void SetUpTestSuite() { ensureApplication(); }
  FakeClock clock;
  // Declared after the clock it refers to. Widgets are locals of the tests, so they are gone
  // before the executor is.
  ManualExecutor main{clock};
};

// Reached means up to and including the current step, so step 0 of 6 gives one dot and step 5
// gives six. Only the current dot is enlarged.
TEST_F(OnboardingViews, DotsReachTheCurrentStepAndEnlargeIt) {
  ProgressDotsView dots(0, 6);
  auto reached = [&] {
    int n = 0;
    for (int i = 0; i < dots.totalSteps(); ++i) n += dots.isDotReached(i) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(reached(), 1);
  EXPECT_DOUBLE_EQ(dots.dotScale(0), 1.15);
  EXPECT_DOUBLE_EQ(dots.dotScale(1), 1.0);
  dots.setCurrentStep(5);
  EXPECT_EQ(reached(), 6);
  EXPECT_DOUBLE_EQ(dots.dotScale(5), 1.15);
  EXPECT_DOUBLE_EQ(dots.dotScale(0), 1.0);
}

// The callbacks hold a pointer to the recorder, so each test declares it before the bar, to be
// destroyed after it.
struct BarRecorder {
  std::vector<int> steps;
  int finishes = 0;
  int skips = 0;
  NavigationBar::Actions actions() {
    return {[this](int step) { steps.push_back(step); }, [this] { ++finishes; }, [this] { ++skips; }};
  }
};

TEST_F(OnboardingViews, NavigationBarShowsTheButtonsOfEachStep) {
  BarRecorder recorder;
  NavigationBar bar(6, recorder.actions());
  bar.show();
  struct Case {
    int step;
    bool canProceed;
    bool busy;
    bool skip, back;
    bool primaryEnabled;
    QString primaryText;
  };
  // Busy wins over canProceed and over the step: even step 3 then shows the busy text and a
  // disabled primary button. Skip and Back stay where they are but cannot be pressed.
  const Case cases[] = {
      {0, true, false, true, false, true, "Continue"},
      {2, false, false, true, true, false, "Continue"},
      {5, true, false, false, true, true, "Start"},
      {5, true, true, false, true, false, "Creating workspace\u2026"},
      {3, true, true, true, true, false, "Creating workspace\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    bar.setState(c.step, c.canProceed, c.busy);
    EXPECT_EQ(bar.skipButton()->isVisible(), c.skip);
    EXPECT_EQ(bar.backButton()->isVisible(), c.back);
    EXPECT_EQ(bar.primaryButton()->isEnabled(), c.primaryEnabled);
    EXPECT_EQ(bar.primaryButton()->text(), c.primaryText);
    EXPECT_EQ(bar.primaryButton()->icon().isNull(), !c.busy);  // the spinner
    if (c.busy) {
      EXPECT_FALSE(bar.skipButton()->isEnabled());
      EXPECT_FALSE(bar.backButton()->isEnabled());
    }
  }
}

// The bar asks for a step and does not move by itself. It stays on 2 until setState is called, so
// Continue asks for 3 and the Back that follows asks for 1, not 2.
TEST_F(OnboardingViews, NavigationBarMovesOneStepAndFinishesOnTheLast) {
  BarRecorder recorder;
  NavigationBar bar(6, recorder.actions());
  bar.show();
  bar.setState(2, true, false);
  QTest::mouseClick(bar.primaryButton(), Qt::LeftButton);
  QTest::mouseClick(bar.backButton(), Qt::LeftButton);
  QTest::mouseClick(bar.skipButton(), Qt::LeftButton);
  EXPECT_EQ(recorder.steps, (std::vector<int>{3, 1}));
  EXPECT_EQ(recorder.skips, 1);

  bar.setState(2, false, false);
  // Triggering from code obeys the same rule as the button, and false means that no callback was
  // called.
  EXPECT_FALSE(bar.triggerPrimary());
  bar.setState(5, true, false);
  EXPECT_TRUE(bar.triggerPrimary());
  EXPECT_EQ(recorder.finishes, 1);
  bar.setState(5, true, true);
  EXPECT_FALSE(bar.triggerPrimary());
  EXPECT_EQ(recorder.finishes, 1);
  EXPECT_EQ(recorder.steps.size(), 2u);
}

// A tick comes every 1.5 s: row 0 at 1.5 s, row 1 at 3 s, no row at 6 s and row 0 again at 7.5 s.
TEST_F(OnboardingViews, ConceptHighlightCyclesWhileShownAndStopsWhenHidden) {
  ConceptsStep step(main);
  step.show();
  EXPECT_TRUE(step.appeared());
  // Turns the empty state, in which no row is lit, into a number that can be compared.
  auto row = [&] { return step.activeRow().value_or(-1); };
  main.advanceBy(Seconds(1.4));
  EXPECT_EQ(row(), -1);
  main.advanceBy(Seconds(0.1));
  EXPECT_EQ(row(), 0);
  EXPECT_TRUE(step.row(0)->isActive());
  main.advanceBy(Seconds(1.5));
  EXPECT_EQ(row(), 1);
  EXPECT_FALSE(step.row(0)->isActive());
  main.advanceBy(Seconds(3.0));
  EXPECT_EQ(row(), -1);  // 6 s after the first highlight
  main.advanceBy(Seconds(1.5));
  EXPECT_EQ(row(), 0);

  step.hide();
  main.advanceBy(Seconds(10));
  EXPECT_EQ(row(), 0);
  // Hiding leaves no tick queued, and the highlight stays as it was. Showing the step again goes
  // on from there, so the next tick lights row 1 and does not begin at row 0.
  EXPECT_EQ(main.pendingCount(), 0u);
  step.show();
  main.advanceBy(Seconds(1.5));
  EXPECT_EQ(row(), 1);
}

TEST_F(OnboardingViews, ConceptStepGoneLeavesNothingToRun) {
  auto step = std::make_unique<ConceptsStep>(main);
  step->show();
  step.reset();
  main.advanceBy(Seconds(5));  // a tick of a destroyed step touches nothing
  EXPECT_EQ(main.pendingCount(), 0u);
}

// The name is put in as typed, with its own quotes and its trailing space, and is neither escaped
// nor trimmed.
TEST_F(OnboardingViews, ReadyStepNamesTheWorkspaceAsTypedAndAppearsInOrder) {
  ReadyStep step(main, QStringLiteral("Say \"hi\" "));
  EXPECT_EQ(step.message(), QStringLiteral("\u201CSay \"hi\" \u201D is ready.\nClick Start to launch it."));
  // A fixed width decides where the message wraps, which the two-line check below depends on.
  step.resize(416, 400);
  step.show();
  EXPECT_TRUE(step.checkmarkAppeared());
  EXPECT_FALSE(step.appeared());
  main.advanceBy(Seconds(0.1));
  EXPECT_TRUE(step.appeared());

  // Three words of 40 wide letters do not fit on two lines, so the second must end in an ellipsis.
  step.setWorkspaceName(QString(40, 'W') + " " + QString(40, 'W') + " " + QString(40, 'W'));
  const QStringList lines = step.messageLabel()->shownLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
}

TEST_F(OnboardingViews, WelcomeStepFallsBackToTheSymbolWithoutOurIcon) {
  WelcomeStep step;  // the tests link no application resources
  EXPECT_FALSE(step.showsAppIcon());
  EXPECT_FALSE(step.findChild<QLabel*>("appIcon")->pixmap().isNull());
  step.show();
  EXPECT_TRUE(step.appeared());
}

// The buttons are found by object name, so renaming one in the widget breaks this test.
TEST_F(OnboardingViews, EmptyStateButtonsCallTheirActions) {
  int captures = 0, manual = 0;
  FirstWorkspaceEmptyState state([&] { ++captures; }, [&] { ++manual; });
  state.show();
  auto* capture = state.findChild<QPushButton*>("captureButton");
  auto* create = state.findChild<QPushButton*>("createManuallyButton");
  EXPECT_EQ(capture->text(), "Capture Current Setup");
  EXPECT_EQ(capture->accessibleName(), "Capture current setup as a new workspace");
  EXPECT_EQ(create->accessibleName(), "Create a workspace manually");
  QTest::mouseClick(capture, Qt::LeftButton);
  EXPECT_EQ(captures, 1);
  EXPECT_EQ(manual, 0);
  QTest::mouseClick(create, Qt::LeftButton);
  EXPECT_EQ(manual, 1);
}

}  // namespace
}  // namespace lw
