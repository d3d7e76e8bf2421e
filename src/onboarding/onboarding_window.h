#pragma once
// The onboarding window, "Welcome to Larchwise": the step dots, the current step and the navigation
// bar over one OnboardingFlow. Return acts as the primary button while it is enabled. The flow owns
// every rule; the window shows it, and tells it when the content comes on screen and leaves it.

#include <QWidget>
#include <memory>

#include "base/observers.h"

class QMessageBox;
class QVBoxLayout;

namespace lw {

class Executor;
class NavigationBar;
class OnboardingFlow;
class ProgressDotsView;
class StringTable;
struct HotkeyRecorderHooks;

class OnboardingWindow final : public QWidget {
  Q_OBJECT

 public:
  // The flow, the executor and the strings outlive the window.
  OnboardingWindow(OnboardingFlow& flow, Executor& main, const StringTable& strings,
                   const HotkeyRecorderHooks& hotkeyHooks, QWidget* parent = nullptr);
  ~OnboardingWindow() override;

  ProgressDotsView* dots() const { return dots_; }
  NavigationBar* navigationBar() const { return bar_; }
  // The view of the step shown now.
  QWidget* stepView() const { return step_; }
  // The capture-failure message while it is shown.
  QMessageBox* captureFailureMessage() const { return failure_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showStep();
  void refreshNavigation();
  void presentCaptureFailure();
  void disappear();

  OnboardingFlow& flow_;
  Executor& main_;
  const StringTable& strings_;
  std::unique_ptr<HotkeyRecorderHooks> hotkeyHooks_;
  ProgressDotsView* dots_;
  NavigationBar* bar_;
  QWidget* stepHost_;
  QVBoxLayout* stepColumn_;
  QWidget* step_ = nullptr;
  int shownStep_ = -1;
  QMessageBox* failure_ = nullptr;
  bool onScreen_ = false;
  Subscription subscription_;
};

}  // namespace lw
