/*
 * Shows one step page at a time between the dots and the navigation bar, as a view of the
 * OnboardingFlow. Buttons and the Return key only ask the flow to move; the flow then reports
 * which property changed, and the subscription replaces the page, refreshes the bar or opens a
 * message. The window also tells the flow when it appears and disappears, with onScreen_ keeping
 * those two calls in pairs.
 */
#include "onboarding/onboarding_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/executor.h"
#include "onboarding/create_workspace_step.h"
#include "onboarding/onboarding_flow.h"
#include "onboarding/onboarding_navigation.h"
#include "onboarding/onboarding_steps.h"
#include "onboarding/permissions_step.h"
#include "onboarding/shortcuts_step.h"
#include "ui/common/onboarding_style.h"
#include "ui/shortcuts/hotkey_recorder_controller.h"

namespace lw {

// The first page and bar state are set directly, before subscribing, as no change is reported for
// them. The flow must outlive the window, whose destructor may still call it.
OnboardingWindow::OnboardingWindow(OnboardingFlow& flow, Executor& main, const StringTable& strings,
                                   const HotkeyRecorderHooks& hotkeyHooks, QWidget* parent)
    : QWidget(parent),
      flow_(flow),
      main_(main),
      strings_(strings),
      hotkeyHooks_(std::make_unique<HotkeyRecorderHooks>(hotkeyHooks)) {
  setObjectName("onboarding");
  setWindowTitle(tr(onboarding::kWindowTitle));
  setFixedSize(onboarding::kContentWidth, onboarding::kContentHeight);
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addSpacing(20);
  dots_ = new ProgressDotsView(flow.currentStep(), flow.totalSteps(), this);
  column->addWidget(dots_, 0, Qt::AlignHCenter);

  stepHost_ = new QWidget(this);
  stepHost_->setObjectName("stepHost");
  stepColumn_ = new QVBoxLayout(stepHost_);
  stepColumn_->setContentsMargins(32, 24, 32, 24);
  column->addWidget(stepHost_, 1);

  bar_ = new NavigationBar(flow.totalSteps(),
                           {[this](int step) {
                              // The bar names a target step, but only its direction is used: at
                              // step 2, a 1 goes back and a 3 goes forward.
                              if (step < flow_.currentStep())
                                flow_.goBack();
                              else
                                flow_.goForward();
                            },
                            [this] { flow_.start(); }, [this] { flow_.skip(); }},
                           this);
  column->addWidget(bar_);

  showStep();
  refreshNavigation();
  subscription_ = flow.observeDidChange([this](OnboardingFlow::Property property) {
    using P = OnboardingFlow::Property;
    switch (property) {
      case P::currentStep:
        showStep();
        refreshNavigation();
        break;
      case P::canProceed:
      case P::isCreatingWorkspace:
      case P::permissions:
        refreshNavigation();
        break;
      case P::workspaceName:
        // The cast gives null for any other page, which needs no update here: a ready page built
        // later reads the name when it is created.
        if (auto* ready = qobject_cast<ReadyStep*>(step_))
          ready->setWorkspaceName(QString::fromStdString(flow_.selectedWorkspaceName()));
        refreshNavigation();
        break;
      case P::captureFailure:
        presentCaptureFailure();
        break;
      default:
        break;
    }
  });
}

OnboardingWindow::~OnboardingWindow() {
  // Released first, so that changes made during the teardown below are not delivered to a window
  // being destroyed.
  subscription_ = {};
  // The steps refer to the hooks and the flow: they go before the window's members.
  delete step_;
  // Does nothing if closing the window has already reported it.
  disappear();
}

// Keeps the existing page when the step is unchanged, so whatever state it holds survives.
void OnboardingWindow::showStep() {
  if (step_ && shownStep_ == flow_.currentStep()) return;
  if (step_) {
    // Possibly inside one of its own signals: it goes on the next turn.
    step_->hide();
    step_->deleteLater();
    // Cleared at once because the switch may return without a new page, and step_ must not point
    // to one about to be deleted.
    step_ = nullptr;
  }
  shownStep_ = flow_.currentStep();
  switch (shownStep_) {
    case onboarding::welcome:
      step_ = new WelcomeStep(stepHost_);
      break;
    case onboarding::concepts:
      step_ = new ConceptsStep(main_, stepHost_);
      break;
    case onboarding::permissions:
      step_ = new PermissionsStep(flow_, strings_, stepHost_);
      break;
    case onboarding::createWorkspace:
      step_ = new CreateWorkspaceStep(flow_, strings_, stepHost_);
      break;
    case onboarding::shortcuts:
      step_ = new ShortcutsStep(flow_, main_, *hotkeyHooks_, stepHost_);
      break;
    case onboarding::ready:
      step_ = new ReadyStep(main_, QString::fromStdString(flow_.selectedWorkspaceName()), stepHost_);
      break;
    default:
      return;  // nothing is shown for a step outside the six
  }
  stepColumn_->addWidget(step_);
  // Before the window is on screen the entrance is left to showEvent, which plays it once it can
  // be seen.
  if (onScreen_) playEntrance(step_);
  step_->show();
}

void OnboardingWindow::refreshNavigation() {
  dots_->setCurrentStep(flow_.currentStep());
  bar_->setState(flow_.currentStep(), flow_.canProceed(), flow_.isCreatingWorkspace());
  // Disabling the host disables every control of the page inside it while the workspace is being
  // created.
  stepHost_->setEnabled(!flow_.isCreatingWorkspace());
}

void OnboardingWindow::presentCaptureFailure() {
  const auto& message = flow_.captureFailureMessage();
  // One message at a time: failure_ stays set until the open one finishes, and WA_DeleteOnClose
  // then frees the box.
  if (!message || failure_) return;
  failure_ = new QMessageBox(QMessageBox::Information, windowTitle(), tr(message->c_str()), QMessageBox::Ok, this);
  failure_->setObjectName("captureFailureMessage");
  failure_->setWindowModality(Qt::WindowModal);
  failure_->setAttribute(Qt::WA_DeleteOnClose);
  connect(failure_, &QMessageBox::finished, this, [this] {
    failure_ = nullptr;
    // Closing may take this window with it: not from inside the message's own signal.
    main_.post([window = QPointer<OnboardingWindow>(this)] {
      if (window) window->flow_.acknowledgeCaptureFailure();
    });
  });
  failure_->open();  // never waits on the main thread
}

void OnboardingWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, as when a minimised window is restored, and do
  // not count as a new appearance.
  if (event->spontaneous() || onScreen_) return;
  // Set before the flow is told, so that a step change made inside handleAppear() already plays
  // its entrance.
  onScreen_ = true;
  playEntrance(step_ ? step_ : stepHost_);
  flow_.handleAppear();
}

void OnboardingWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted()) disappear();
}

void OnboardingWindow::disappear() {
  if (!onScreen_) return;
  onScreen_ = false;
  flow_.handleDisappear();
}

void OnboardingWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The key counts as handled even when the primary button may not act, so it does not travel
      // on to a parent.
      bar_->triggerPrimary();
      event->accept();
      return;
    case Qt::Key_Escape:
      // Leaving the onboarding is Skip or the window's close button, never a stray key.
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace lw
