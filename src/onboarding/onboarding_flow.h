#pragma once
// The first-run flow without widgets: the six steps and the rules for moving between them, the
// funnel events, the window-control probe of the permissions step, the create-workspace step's
// name, browser, scan and checklist, the shortcut, and the finish: capture on the capture queue
// under a 30 s limit, save, select, complete, close, show the main window and launch.
//
// One instance per opening of the onboarding window. Main thread only; the capture runs on the
// capture queue and the scan on a worker, and both hand their results back through the main
// executor. Views read the state and call the operations; they subscribe to observeDidChange.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/observers.h"
#include "model/application_info.h"
#include "model/browser_profile.h"
#include "model/browser_type.h"
#include "platform/windows/window_control_status.h"
#include "telemetry/analytics_event.h"

namespace lw {

class AnalyticsManager;
class CaptureAttempt;
class Executor;
class ProfileManager;
class Settings;
class StringTable;
class WorkspaceLaunchService;
struct CapturedSetup;

// The funnel's two entries of the analytics sender (a fake in tests).
class OnboardingAnalytics {
 public:
  virtual ~OnboardingAnalytics() = default;
  virtual void trackOnboardingEvent(AnalyticsEvent event, const std::map<std::string, std::string>& strings,
                                    const std::map<std::string, std::int64_t>& ints,
                                    const std::map<std::string, bool>& bools) = 0;
  // "completed" or "skipped".
  virtual void recordOnboardingOutcome(const std::string& outcome) = 0;
};
// The application's sender behind that interface.
std::unique_ptr<OnboardingAnalytics> makeOnboardingAnalytics(AnalyticsManager& analytics);

namespace onboarding {
inline constexpr int kTotalSteps = 6;
enum Step : int { welcome = 0, concepts = 1, permissions = 2, createWorkspace = 3, shortcuts = 4, ready = 5 };
// "welcome", "concepts", "permissions", "create_workspace", "shortcuts", "ready"; else "unknown".
std::string_view stepName(int step);

inline constexpr const char* kDefaultWorkspaceName = "My First Workspace";
inline constexpr const char* kWindowTitle = "Welcome to Larchwise";
inline constexpr int kContentWidth = 480;
inline constexpr int kContentHeight = 580;
inline constexpr double kCaptureTimeoutSeconds = 30.0;
inline constexpr double kCloseDelaySeconds = 0.1;
inline constexpr double kPermissionProbeIntervalSeconds = 1.0;
inline constexpr double kPermissionRecheckAfterActivationSeconds = 0.5;

inline constexpr const char* kHasCompletedOnboardingKey = "hasCompletedOnboarding";
inline constexpr const char* kForceShowOnboardingKey = "forceShowOnboarding";
inline constexpr const char* kAttemptKey = "analytics_onboarding_attempt";

// Shown before the window closes when Start ends without a workspace.
inline constexpr const char* kCaptureTimedOutMessage =
    "No workspace was created: the capture took longer than 30 seconds.";
inline constexpr const char* kNothingCapturedMessage = "No workspace was created: nothing was captured.";

// The one row of the permissions step.
inline constexpr const char* kWindowControlName = "Window control";
inline constexpr const char* kWindowControlDescription = "Move, resize and switch windows";
inline constexpr const char* kWaylandReason = "This is a Wayland session; Larchwise controls X11 windows only.";
inline constexpr const char* kNoWindowManagerReason = "No EWMH window manager is running.";
inline constexpr const char* kNoDisplayReason = "No X11 display is available.";
// The reason shown under a failed row; empty when control is available.
std::string_view windowControlReason(platform::WindowControlStatus status);
}  // namespace onboarding

// What the permissions step's one row shows.
struct WindowControlRow {
  std::string name = onboarding::kWindowControlName;
  std::string description = onboarding::kWindowControlDescription;
  bool isRequired = true;
  std::optional<platform::WindowControlStatus> status;  // none until the first probe
  bool granted = false;
  std::string reason;  // why it is not granted; empty while granted or unprobed
};

class OnboardingFlow {
 public:
  // What the capture queue gives back: the workspace, or none when the capture was aborted.
  using Capture = std::function<CapturedSetup(const std::string& name, bool includeFirefoxTabs)>;
  // Registers a callback for an application-wide event; the subscription removes it.
  using EventSource = std::function<Subscription(std::function<void()>)>;

  struct Dependencies {
    Settings& defaults;
    Clock& clock;
    Executor& mainExecutor;
    Executor& captureQueue;  // the one "larchwise.capture" queue
    Executor& scanQueue;     // a worker: the scan never runs on, or waits for, the main thread
    ProfileManager& store;
    WorkspaceLaunchService& launcher;
    OnboardingAnalytics& analytics;
    Capture capture;  // runs on the capture queue
    // The running applications a workspace may hold (runs on the scan queue).
    std::function<std::vector<ApplicationInfo>()> collectOpenDocumentsOfRunningApps;
    std::function<bool(BrowserType)> isBrowserInstalled;
    std::function<AppIcon(BrowserType)> browserIcon;
    // The icon of the application at a path; none when it has none (runs on the scan queue).
    std::function<std::optional<AppIcon>(const std::string& path)> applicationIcon;
    // The window-control probe (WindowSystem::windowControlStatus).
    std::function<platform::WindowControlStatus()> windowControlStatus;
    EventSource observeWillTerminate;      // QCoreApplication::aboutToQuit
    EventSource observeApplicationActive;  // the application became active
    std::function<void()> dismiss;         // closes the onboarding window
    std::function<void()> showMainWindow;  // brings up the main window
  };

  enum class Property {
    currentStep,
    canProceed,
    isCreatingWorkspace,
    permissions,
    workspaceName,
    browserType,
    installedBrowsers,
    selection,
    scan,  // runningApplications, isScanningApps, didScanApps, appIcons
    shortcut,
    captureFailure,
  };

  explicit OnboardingFlow(Dependencies deps);
  // The window is gone: a running capture attempt is dropped, timers stop.
  ~OnboardingFlow();
  OnboardingFlow(const OnboardingFlow&) = delete;
  OnboardingFlow& operator=(const OnboardingFlow&) = delete;

  [[nodiscard]] Subscription observeDidChange(std::function<void(Property)> callback);

  // ---- state ----
  int currentStep() const { return currentStep_; }
  int totalSteps() const { return onboarding::kTotalSteps; }
  bool isFirstStep() const { return currentStep_ == 0; }
  bool isLastStep() const { return currentStep_ == onboarding::kTotalSteps - 1; }
  // Whether the primary button may act on this step (the busy state disables it besides).
  bool canProceed() const;
  bool isCreatingWorkspace() const { return isCreatingWorkspace_; }
  bool didResolveOnboarding() const { return didResolveOnboarding_; }
  bool permissionsGranted() const { return permissionsGranted_; }
  const WindowControlRow& windowControlRow() const { return windowControlRow_; }

  const std::string& selectedWorkspaceName() const { return selectedWorkspaceName_; }
  BrowserType selectedBrowserType() const { return selectedBrowserType_; }
  const std::set<std::string>& selectedApplications() const { return selectedApplications_; }
  const std::vector<ApplicationInfo>& runningApplications() const { return runningApplications_; }
  bool isScanningApps() const { return isScanningApps_; }
  bool didScanApps() const { return didScanApps_; }
  // Icons of the listed applications by path, kept with the list so they survive Back/Continue.
  const std::map<std::string, AppIcon>& appIcons() const { return appIcons_; }
  // The picker's browsers: `none` first, then the installed ones in declared order.
  const std::vector<BrowserType>& installedBrowsers() const { return installedBrowsers_; }
  const std::map<BrowserType, AppIcon>& browserIcons() const { return browserIcons_; }
  // "%lld of %lld selected", filled with the selected and the listed counts.
  std::string selectionCountText(const StringTable& strings) const;

  // The recorded hotkey in the stored form of BrowserProfile::hotkeyShortcut; none until recorded.
  const std::optional<std::string>& selectedWorkspaceShortcut() const { return selectedWorkspaceShortcut_; }

  // Set when Start ended without a workspace: the window shows it with "OK" before it closes.
  const std::optional<std::string>& captureFailureMessage() const { return captureFailureMessage_; }

  // ---- the window ----
  // The content came on screen: a new attempt starts when none is running.
  void handleAppear();
  // The content left the screen, closed by the user or by the flow.
  void handleDisappear();

  // ---- navigation ----
  // Continue on every step but the last, Start on the last; nothing when disabled.
  void primaryAction();
  // Continue: the next step, when canProceed and not busy and not on the last step.
  void goForward();
  // Back: the previous step, when not busy and not on the first step.
  void goBack();
  // Skip: finishes without launching; offered on every step but the last.
  void skip();
  // Start on the last step.
  void start();
  // Sets the step (the navigation bar's binding); reports the step change.
  void setCurrentStep(int step);

  // ---- the create-workspace step ----
  void setSelectedWorkspaceName(std::string name);
  void setSelectedBrowserType(BrowserType type);
  bool isApplicationSelected(const std::string& path) const;
  void setApplicationSelected(const std::string& path, bool selected);
  // Replaces a browser that is not installed by the picker's first entry.
  void validateBrowserType();
  // Scans once per flow, on the scan queue.
  void startScan();
  // The scan's result on the main thread: the list, the preselection (applied once, here), icons.
  void applyScanResult(std::vector<ApplicationInfo> sorted, std::set<std::string> preselected,
                       std::map<std::string, AppIcon> icons);

  // ---- the shortcut step ----
  void setSelectedWorkspaceShortcut(std::optional<std::string> shortcut);

  // ---- the finish ----
  // Start (skipped false) or Skip (skipped true); ignored while a capture runs.
  void finishOnboarding(bool skipped);
  // "OK" on the capture-failure message: the window closes and the main window comes up.
  void acknowledgeCaptureFailure();

  // ---- probes and funnel (public for the views and tests) ----
  void checkWindowControl();
  void reportAbandon(const std::string& reason);
  std::int64_t secondsOnCurrentStep() const;

 private:
  struct Shared;
  struct Taken;  // the choices copied when the finish starts
  void handleStepChange(int oldStep, int newStep);
  void trackStepViewed(int step, int previousStep, bool isEntry);
  void stepEntered(int step);
  void stepLeft(int step);
  void startPermissionMonitoring();
  void stopPermissionMonitoring();
  void schedulePermissionTick(std::uint64_t generation);
  void handleCaptureResult(const Taken& taken, std::optional<BrowserProfile> captured);
  // The stored copy of the workspace just added, selected.
  std::optional<BrowserProfile> storedOnboardingWorkspace(const Uuid& id);
  void completeOnboarding(bool skipped, std::optional<BrowserProfile> workspace,
                          std::optional<std::string> failure = std::nullopt);
  void closeAndShowMainWindow();
  void changed(std::initializer_list<Property> properties);
  void refreshInstalledBrowsers();
  void changed(Property property);

  Dependencies deps_;
  std::shared_ptr<Shared> shared_;  // what work on other queues may still reach after destruction
  ObserverList<Property> didChange_;

  int currentStep_ = 0;
  std::string selectedWorkspaceName_ = onboarding::kDefaultWorkspaceName;
  BrowserType selectedBrowserType_ = BrowserType::chrome;
  std::set<std::string> selectedApplications_;
  std::vector<ApplicationInfo> runningApplications_;
  bool isScanningApps_ = false;
  bool didScanApps_ = false;
  std::map<std::string, AppIcon> appIcons_;
  std::vector<BrowserType> installedBrowsers_;
  std::map<BrowserType, AppIcon> browserIcons_;
  bool didReportPermissionPrompt_ = false;
  bool didReportPermissionGrant_ = false;
  std::optional<std::string> selectedWorkspaceShortcut_;
  bool permissionsGranted_ = false;
  WindowControlRow windowControlRow_;
  bool didResolveOnboarding_ = false;
  bool didReportStart_ = false;
  Instant stepEnteredAt_;
  bool didReportAbandon_ = false;
  bool isCreatingWorkspace_ = false;
  Subscription terminationObserver_;
  Subscription appActiveObserver_;
  std::uint64_t monitoringGeneration_ = 0;  // a tick of an earlier monitoring run does nothing
  bool isMonitoringPermissions_ = false;
  bool isShown_ = false;
  std::optional<std::string> captureFailureMessage_;
  bool closing_ = false;
  bool didComplete_ = false;
  std::shared_ptr<CaptureAttempt> attempt_;
};

}  // namespace lw
