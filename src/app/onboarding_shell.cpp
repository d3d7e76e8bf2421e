#include "app/onboarding_shell.h"

#include <QCoreApplication>

#include "app/app_icon.h"
#include "base/executor.h"
#include "base/settings.h"
#include "onboarding/onboarding_window.h"
#include "ui/main/qt_preferences_windows.h"

namespace lw {

bool OnboardingShell::shouldShowAtLaunch(const Settings& settings) {
  return !settings.boolValue(onboarding::kHasCompletedOnboardingKey) ||
         settings.boolValue(onboarding::kForceShowOnboardingKey);
}

OnboardingShell::OnboardingShell(Dependencies deps) : deps_(std::move(deps)) {
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { willTerminate_.notify(); });
}

OnboardingShell::~OnboardingShell() {
  tearingDown_ = true;
  delete window_.data();  // before its flow: the window tells the flow it left the screen
  flow_.reset();
}

void OnboardingShell::open() {
  if (window_) {
    QtApplicationWindows::bringToFront(*window_);
    return;
  }
  dismissedByFlow_ = false;
  OnboardingFlow::Dependencies flow = deps_.flow;
  flow.observeWillTerminate = [this](std::function<void()> callback) {
    return willTerminate_.add(std::move(callback));
  };
  flow.dismiss = [this] {
    dismissedByFlow_ = true;
    if (window_) window_->close();
  };
  flow_ = std::make_unique<OnboardingFlow>(std::move(flow));
  auto* window = new OnboardingWindow(*flow_, deps_.flow.mainExecutor, deps_.strings, deps_.hotkeyHooks);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowIcon(applicationIcon());
  window_ = window;
  connect(window, &QObject::destroyed, this, [this] { windowGone(); });
  QtApplicationWindows::bringToFront(*window);
}

OnboardingWindow* OnboardingShell::window() const { return static_cast<OnboardingWindow*>(window_.data()); }

void OnboardingShell::windowGone() {
  if (tearingDown_ || !flow_) return;
  // The flow brings the main window up itself when it finished or showed its capture message.
  const bool flowShowsMainWindow = dismissedByFlow_ || flow_->captureFailureMessage().has_value();
  // The window may be going inside one of the flow's own calls: the flow goes on the next turn.
  deps_.flow.mainExecutor.post([flow = std::shared_ptr<OnboardingFlow>(std::move(flow_))] {});
  if (!flowShowsMainWindow && deps_.flow.showMainWindow) deps_.flow.showMainWindow();
}

}  // namespace lw
