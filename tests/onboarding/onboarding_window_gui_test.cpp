/*
 * Drives the real window over a real flow, by keys and clicks, and compares what it shows with the
 * flow's state. Input reaches the flow through the window, the flow's changes come back through
 * the main executor, and the tests run that executor before they look. The scan and the capture
 * wait on queues of their own until runScan or runCapture is called, which lets a test see the
 * scanning and busy states in between. The session, the running applications and the capture
 * result are set before open().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "base/string_table.h"
#include "onboarding/create_workspace_step.h"
#include "onboarding/onboarding_navigation.h"
#include "onboarding/onboarding_steps.h"
#include "onboarding/onboarding_window.h"
#include "onboarding/permissions_step.h"
#include "onboarding/shortcuts_step.h"
#include "support/onboarding_rig.h"
#include "support/qt_application.h"
#include "support/view_texts.h"
#include "ui/shortcuts/hotkey_recorder_controller.h"
#include "ui/shortcuts/hotkey_recorder_view.h"

namespace lw::testing {
namespace {

struct OnboardingWindowTest : OnboardingRig {
  static void SetUpTestSuite() { ensureApplication(); }

  StringTable strings;
  HotkeyRecorderHooks hooks;
  // Last of the members, so the window is destroyed before the strings and hooks it was built
  // with, and before the flow in the base.
  std::unique_ptr<OnboardingWindow> window;

  void open() {
    window = std::make_unique<OnboardingWindow>(*flow, mainThread, strings, hooks);
    window->show();
    mainThread.runUntilIdle();
  }
  // The key goes to the window and not to a button, so this tests the window's own handling of
  // Return. The queue is then run so that the new step is on screen.
  void pressReturn() {
    QTest::keyClick(window.get(), Qt::Key_Return);
    mainThread.runUntilIdle();
  }
  NavigationBar& bar() { return *window->navigationBar(); }
  template <class Step>
  Step* step() {
    // Null when another kind of step is shown, which the tests use to check the kind. Ask again
    // after each move to get the view shown then.
    return qobject_cast<Step*>(window->stepView());
  }
  CreateWorkspaceStep* createStep() { return step<CreateWorkspaceStep>(); }
};

// Every step in this desktop's words (its key names included) with every text whole.
TEST_F(OnboardingWindowTest, EveryStepSpeaksLinuxAndShowsItsTextsWhole) {
  open();
  for (int i = 0; i < onboarding::kTotalSteps; ++i) {
    SCOPED_TRACE(i);
    // Until the scan has run this step shows only its scanning state, and the texts of the list
    // would go unchecked.
    if (i == onboarding::createWorkspace) runScan();
    QApplication::processEvents();
    EXPECT_EQ(foreignWords(readableTexts(*window)), testing::Texts{});
    EXPECT_EQ(cutTexts(*window), testing::Texts{});
    // No Return on the last step, where it would press Start.
    if (i + 1 < onboarding::kTotalSteps) pressReturn();
  }
}

TEST_F(OnboardingWindowTest, DotsButtonsAndStepViewFollowEachStep) {
  open();
  EXPECT_EQ(window->windowTitle(), "Welcome to Larchwise");
  EXPECT_EQ(window->size(), QSize(480, 580));
  struct Expected {
    bool isRightView;
    bool skip, back;
    QString primary;
  };
  for (int i = 0; i < onboarding::kTotalSteps; ++i) {
    SCOPED_TRACE(i);
    if (i == onboarding::createWorkspace) runScan();
    // Built again on each pass because step() looks at the view shown at that moment. Only row i
    // is read; the others are null checks against the wrong step.
    const Expected expected[] = {
        {step<WelcomeStep>() != nullptr, true, false, "Continue"},
        {step<ConceptsStep>() != nullptr, true, true, "Continue"},
        {step<PermissionsStep>() != nullptr, true, true, "Continue"},
        {step<CreateWorkspaceStep>() != nullptr, true, true, "Continue"},
        {step<ShortcutsStep>() != nullptr, true, true, "Continue"},
        {step<ReadyStep>() != nullptr, false, true, "Start"},
    };
    const Expected& e = expected[i];
    ASSERT_EQ(flow->currentStep(), i);
    EXPECT_TRUE(e.isRightView);
    EXPECT_EQ(window->dots()->currentStep(), i);
    EXPECT_EQ(bar().skipButton()->isVisible(), e.skip);
    EXPECT_EQ(bar().backButton()->isVisible(), e.back);
    EXPECT_EQ(bar().primaryButton()->text(), e.primary);
    EXPECT_TRUE(bar().primaryButton()->isEnabled());
    if (i + 1 < onboarding::kTotalSteps) pressReturn();
  }
  QTest::mouseClick(bar().backButton(), Qt::LeftButton);
  mainThread.runUntilIdle();
  EXPECT_EQ(flow->currentStep(), onboarding::shortcuts);
  EXPECT_NE(step<ShortcutsStep>(), nullptr);
}

// The window holds Return back on the same condition that disables Continue. Escape, which would
// close an ordinary dialog, must neither close this window nor report abandonment.
TEST_F(OnboardingWindowTest, ReturnWaitsForWindowControlAndEscapeLeavesTheWindowAlone) {
  windowControl = platform::WindowControlStatus::noWindowManager;
  open();
  pressReturn();
  // Two presses lead from step 0 to step 2, where the missing window manager stops the third.
  pressReturn();
  ASSERT_EQ(flow->currentStep(), onboarding::permissions);
  EXPECT_FALSE(bar().primaryButton()->isEnabled());
  PermissionRow* row = step<PermissionsStep>()->row();
  EXPECT_FALSE(row->isGranted());
  EXPECT_EQ(row->reason(), "No EWMH window manager is running.");
  EXPECT_EQ(row->findChildren<QPushButton*>().size(), 0);  // nothing to open here

  pressReturn();
  QTest::keyClick(window.get(), Qt::Key_Escape);
  mainThread.runUntilIdle();
  EXPECT_EQ(flow->currentStep(), onboarding::permissions);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(funnel.of(AnalyticsEvent::onboardingAbandoned).empty());

  // The probe runs every second: the row and Continue follow a window manager that starts.
  windowControl = platform::WindowControlStatus::available;
  mainThread.advanceBy(Seconds(1.0));
  // The row fetched before the change is still the one on screen, so the probe updates it in place
  // and does not rebuild the step.
  EXPECT_TRUE(row->isGranted());
  EXPECT_TRUE(row->reason().isEmpty());
  EXPECT_TRUE(bar().primaryButton()->isEnabled());
  pressReturn();
  EXPECT_EQ(flow->currentStep(), onboarding::createWorkspace);
}

// The same rule as in the flow, seen through the check boxes: the count and the marks must come
// from the flow's selection each time the step is shown.
TEST_F(OnboardingWindowTest, TheScanRunsOnceAndItsPreselectionIsAppliedOnce) {
  running = {runningApp("Terminal", "/apps/xterm.desktop"), runningApp("Editor", "/apps/editor.desktop"),
             runningApp("Player", "/apps/player.desktop", true, false)};
  open();
  for (int i = 0; i < onboarding::createWorkspace; ++i) pressReturn();
  // pressReturn runs only the main thread, so the scan is still waiting and the step has nothing
  // to list or count yet.
  EXPECT_EQ(createStep()->shownState(), "scanning");
  EXPECT_FALSE(createStep()->countLabel()->isVisibleTo(createStep()));
  runScan();
  ASSERT_EQ(createStep()->shownState(), "list");
  ASSERT_EQ(createStep()->applicationRows().size(), 3u);
  EXPECT_EQ(createStep()->countLabel()->text(), "2 of 3 selected");

  // The user's own choice stands over the preselection after Back and Continue.
  QCheckBox* editor = createStep()->applicationRows()[0];
  ASSERT_EQ(editor->text(), "Editor");
  editor->click();
  EXPECT_EQ(createStep()->countLabel()->text(), "1 of 3 selected");
  QTest::mouseClick(bar().backButton(), Qt::LeftButton);
  pressReturn();
  // Gives a second scan, had one been queued, the chance to run, so that the count of one below
  // means something.
  runScan();
  EXPECT_EQ(scans, 1);
  ASSERT_EQ(createStep()->shownState(), "list");
  std::vector<bool> checked;
  for (QCheckBox* row : createStep()->applicationRows()) checked.push_back(row->isChecked());
  EXPECT_EQ(checked, (std::vector<bool>{false, true, false}));  // Editor, Terminal, then Player without a window
  EXPECT_EQ(createStep()->countLabel()->text(), "1 of 3 selected");
}

TEST_F(OnboardingWindowTest, ApplicationIconsSurviveBackAndContinue) {
  const QString path = QString::fromStdString((tmp.path() / "xterm.desktop").string());
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(path + ".png"));  // the rig's icon of a path is "<path>.png"
  running = {runningApp("Terminal", path.toStdString())};
  open();
  for (int i = 0; i < onboarding::createWorkspace; ++i) pressReturn();
  runScan();
  // With any number of rows but one this returns an invalid colour, so the comparison fails and no
  // missing row is touched. The pixel is taken from the middle of the icon, away from its edges.
  auto iconColour = [&] {
    const auto& rows = createStep()->applicationRows();
    if (rows.size() != 1) return QColor();
    return QColor(rows[0]->icon().pixmap(16, 16).toImage().pixel(8, 8));
  };
  EXPECT_EQ(iconColour(), QColor(Qt::red));
  pressReturn();
  QTest::mouseClick(bar().backButton(), Qt::LeftButton);
  mainThread.runUntilIdle();
  // No scan has run since the first look, so the colour can only come from the icons already
  // loaded.
  EXPECT_EQ(iconColour(), QColor(Qt::red));
}

// The steps keep none of these values for themselves. What is typed or set on one step is read
// from the flow by the others, and by the same step on return.
TEST_F(OnboardingWindowTest, NameBrowserAndShortcutAreTheFlowsAcrossSteps) {
  installed = {};  // only "No Browser Selected" is offered
  open();
  for (int i = 0; i < onboarding::createWorkspace; ++i) pressReturn();
  runScan();
  QComboBox* browsers = createStep()->browserPicker();
  ASSERT_EQ(browsers->count(), 1);
  EXPECT_EQ(browsers->currentText(), "No Browser Selected");

  QLineEdit* name = createStep()->nameField();
  // Selecting everything makes the typing replace the suggested name and not add to it.
  name->selectAll();
  QTest::keyClicks(name, " \t");
  EXPECT_FALSE(bar().primaryButton()->isEnabled());
  // A blank name holds Return back too, not only the button.
  pressReturn();
  EXPECT_EQ(flow->currentStep(), onboarding::createWorkspace);
  name->selectAll();
  QTest::keyClicks(name, "Say \"hi\"");
  pressReturn();  // Return in the field moves on
  ASSERT_EQ(flow->currentStep(), onboarding::shortcuts);
  // The quotes in the name are left as they are inside the sentence's own quotes. The subtitle
  // uses straight quotes, and the last step uses curly ones.
  EXPECT_EQ(step<ShortcutsStep>()->subtitle(), "Quickly launch \"Say \"hi\"\" from anywhere");

  flow->setSelectedWorkspaceShortcut("\u2303\u2325W");
  QTest::mouseClick(bar().backButton(), Qt::LeftButton);
  mainThread.runUntilIdle();
  pressReturn();
  EXPECT_EQ(step<ShortcutsStep>()->recorder()->field()->text(), QString("Ctrl+Alt+W"));
  pressReturn();
  EXPECT_EQ(step<ReadyStep>()->message(), "\u201CSay \"hi\"\u201D is ready.\nClick Start to launch it.");
}

// From Start to the end of the capture every control is disabled, the step's own view included, so
// nothing can change under the running capture.
TEST_F(OnboardingWindowTest, StartShowsBusyThenAFailedCaptureIsToldBeforeTheWindowCloses) {
  nextCapture.profile.reset();  // the capture gives nothing
  open();
  for (int i = 0; i < onboarding::ready; ++i) {
    pressReturn();
    // The scan is run as soon as its step is reached, before the next Return moves on.
    if (flow->currentStep() == onboarding::createWorkspace) runScan();
  }
  pressReturn();  // Start
  EXPECT_EQ(bar().primaryButton()->text(), "Creating workspace\u2026");
  EXPECT_FALSE(bar().primaryButton()->isEnabled());
  EXPECT_FALSE(bar().backButton()->isEnabled());
  EXPECT_FALSE(window->stepView()->isEnabled());
  pressReturn();  // a second Start while busy
  runCapture();
  EXPECT_EQ(captureNames.size(), 1u);
  // The message appears when the window would have closed, 0.1 s after the result, so it is not
  // there before this advance.
  mainThread.advanceBy(Seconds(0.1));

  QMessageBox* message = window->captureFailureMessage();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), "No workspace was created: nothing was captured.");
  EXPECT_EQ(dismissals, 0);
  EXPECT_EQ(funnel.outcomes, (std::vector<std::string>{"completed"}));
  // OK is what lets the window close; until then there have been no dismissals, although the
  // outcome is already recorded.
  QTest::mouseClick(message->button(QMessageBox::Ok), Qt::LeftButton);
  mainThread.runUntilIdle();
  EXPECT_EQ(dismissals, 1);
  EXPECT_EQ(mainWindowShown, 1);
  EXPECT_TRUE(launcher.launches.empty());
}

}  // namespace
}  // namespace lw::testing
