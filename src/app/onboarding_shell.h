#pragma once
// The onboarding window's place in the shell: it opens instead of the main window on a first run,
// on every run while "forceShowOnboarding" is on, and whenever the onboarding is asked for again.
// One window at a time; its flow lives exactly as long as the window. A window closed before the
// flow finished brings the main window up, so the application never runs without one.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/observers.h"
#include "model/browser_type.h"
#include "platform/windows/window_control_status.h"
#include "ui/shortcuts/hotkey_recorder_controller.h"

namespace lw {

class Clock;
class Executor;
class OnboardingAnalytics;
class OnboardingFlow;
class OnboardingWindow;
class ProfileManager;
class Settings;
class StringTable;
class WorkspaceLaunchService;
struct ApplicationInfo;
struct CapturedSetup;

class OnboardingShell final : public QObject {
  Q_OBJECT

 public:
  struct Dependencies {
    Settings& settings;
    Clock& clock;
    Executor& main;
    Executor& scanQueue;  // a worker; the scan never waits on the main thread
    ProfileManager& store;
    WorkspaceLaunchService& launcher;
    OnboardingAnalytics& analytics;
    Executor& captureQueue;  // the one "larchwise.capture" queue
    // The whole capture, on that queue, and the running applications a workspace may hold.
    std::function<CapturedSetup(const std::string& name, bool includeFirefoxTabs)> capture;
    std::function<std::vector<ApplicationInfo>()> collectOpenDocumentsOfRunningApps;
    const StringTable& strings;
    HotkeyRecorderHooks hotkeyHooks;
    std::function<platform::WindowControlStatus()> windowControlStatus;
    std::function<bool(BrowserType)> isBrowserInstalled;
    std::function<AppIcon(BrowserType)> browserIcon;
    std::function<std::optional<AppIcon>(const std::string& path)> applicationIcon;
    // Registers a callback for the application becoming active; the subscription removes it.
    std::function<Subscription(std::function<void()>)> observeApplicationActive;
    std::function<void()> showMainWindow;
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
