#pragma once
// The onboarding window's place in the shell: it opens instead of the main window on a first run,
// on every run while "forceShowOnboarding" is on, and whenever the onboarding is asked for again.
// One window at a time; its flow lives exactly as long as the window. A window closed before the
// flow finished brings the main window up, so the application never runs without one.

#include <QObject>
#include <QPointer>
#include <memory>

#include "base/observers.h"
#include "onboarding/onboarding_flow.h"
#include "ui/shortcuts/hotkey_recorder_controller.h"

namespace lw {

class OnboardingWindow;
class StringTable;

class OnboardingShell final : public QObject {
  Q_OBJECT

 public:
  struct Dependencies {
    // Everything the flow needs but its dismiss and termination source, which the shell gives it.
    OnboardingFlow::Dependencies flow;
    const StringTable& strings;
    HotkeyRecorderHooks hotkeyHooks;
  };

  // Whether a start opens the onboarding rather than the main window.
  static bool shouldShowAtLaunch(const Settings& settings);

  explicit OnboardingShell(Dependencies deps);
  ~OnboardingShell() override;

  // Shows the onboarding window, or brings the open one to the front.
  void open();
  bool isOpen() const { return !window_.isNull(); }
  OnboardingWindow* window() const;
  OnboardingFlow* flow() const { return flow_.get(); }

 private:
  void windowGone();

  Dependencies deps_;
  ObserverList<> willTerminate_;
  std::unique_ptr<OnboardingFlow> flow_;
  QPointer<QWidget> window_;  // the OnboardingWindow
  bool dismissedByFlow_ = false;
  bool tearingDown_ = false;
};

}  // namespace lw
