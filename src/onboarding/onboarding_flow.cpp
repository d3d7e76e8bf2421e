/*
 * Runs the first-run flow: it holds the current step and the user's choices, decides which moves
 * are allowed, and turns Start or Skip into a saved workspace. State changes on the main thread
 * and is announced through changed(), after which views read it back through the getters. The app
 * scan and the capture run on other queues with copies of what they need, then post their results
 * to the main executor. Those tasks hold the Shared block, whose pointer the destructor clears, so
 * a late result finds no flow. A finish goes through finishOnboarding, handleCaptureResult or the
 * timeout, completeOnboarding, and then the delayed close.
 */
#include "onboarding/onboarding_flow.h"

#include <cmath>
#include <utility>

#include "base/executor.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/string_table.h"
#include "capture/capture_attempt.h"
#include "capture/current_setup_capture.h"
#include "store/profile_manager.h"
#include "store/store_services.h"
#include "telemetry/analytics_manager.h"

namespace lw {

namespace {

constexpr const char* kTag = "ONBOARDING";
constexpr const char* kPermissionName = "accessibility";

// Forwards both funnel calls unchanged to the manager. It keeps only a reference, so the manager
// must outlive the adapter.
class ManagerOnboardingAnalytics final : public OnboardingAnalytics {
 public:
  explicit ManagerOnboardingAnalytics(AnalyticsManager& manager) : manager_(manager) {}
  void trackOnboardingEvent(AnalyticsEvent event, const std::map<std::string, std::string>& strings,
                            const std::map<std::string, std::int64_t>& ints,
                            const std::map<std::string, bool>& bools) override {
    manager_.trackOnboardingEvent(event, strings, ints, bools);
  }
  void recordOnboardingOutcome(const std::string& outcome) override { manager_.recordOnboardingOutcome(outcome); }

 private:
  AnalyticsManager& manager_;
};

// Spaces and tabs only: a name that is only a line break still counts as a name.
bool isBlankName(const std::string& name) { return name.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

std::unique_ptr<OnboardingAnalytics> makeOnboardingAnalytics(AnalyticsManager& analytics) {
  return std::make_unique<ManagerOnboardingAnalytics>(analytics);
}

namespace onboarding {

std::string_view stepName(int step) {
  switch (step) {
    case welcome:
      return "welcome";
    case concepts:
      return "concepts";
    case permissions:
      return "permissions";
    case createWorkspace:
      return "create_workspace";
    case shortcuts:
      return "shortcuts";
    case ready:
      return "ready";
    default:
      return "unknown";
  }
}

// Available control gives an empty reason, and so does a value outside the enum, through the
// return after the switch.
std::string_view windowControlReason(platform::WindowControlStatus status) {
  switch (status) {
    case platform::WindowControlStatus::available:
      return {};
    case platform::WindowControlStatus::waylandSession:
      return kWaylandReason;
    case platform::WindowControlStatus::noWindowManager:
      return kNoWindowManagerReason;
    case platform::WindowControlStatus::noDisplay:
      return kNoDisplayReason;
  }
  return {};
}

}  // namespace onboarding

// Work on other queues and delayed tasks reach the flow only through this, and only while it lives.
struct OnboardingFlow::Shared {
  OnboardingFlow* flow = nullptr;  // main thread only
};

// Shared by the capture task and its reply on the main thread, so both use the choices as they
// stood when the finish began. finishOnboarding fills it by position, so the field order here must
// match the order there.
struct OnboardingFlow::Taken {
  bool skipped = false;
  std::string name;
  std::set<std::string> applications;
  std::optional<std::string> shortcut;
  BrowserType browser = BrowserType::none;
  std::shared_ptr<CaptureAttempt> attempt;
};

// The start time is read from deps_, not from the moved-from parameter; this works because deps_
// is declared before stepEnteredAt_ and so is initialized first.
OnboardingFlow::OnboardingFlow(Dependencies deps)
    : deps_(std::move(deps)), shared_(std::make_shared<Shared>()), stepEnteredAt_(deps_.clock.monotonicNow()) {
  shared_->flow = this;
}

OnboardingFlow::~OnboardingFlow() {
  // Posted tasks test this pointer on the main thread, the thread that also destroys the flow, so
  // it cannot be cleared between their test and their use unless they destroy the flow themselves.
  shared_->flow = nullptr;
  // A capture that has not started yet is not run at all.
  if (attempt_) attempt_->claim();
}

Subscription OnboardingFlow::observeDidChange(std::function<void(Property)> callback) {
  return didChange_.add(std::move(callback));
}

void OnboardingFlow::changed(Property property) { didChange_.notify(property); }

// Observers are called once for each property, in the listed order. Callers set all the fields
// involved first, so an observer of the first property already reads the final values of the
// others.
void OnboardingFlow::changed(std::initializer_list<Property> properties) {
  for (Property p : properties) didChange_.notify(p);
}

// ---- state ----

bool OnboardingFlow::canProceed() const {
  // Only two steps can hold the user back: permissions until control is granted, and
  // create-workspace while the name is blank. A number outside the six steps cannot proceed.
  switch (currentStep_) {
    case onboarding::welcome:
    case onboarding::concepts:
    case onboarding::shortcuts:
    case onboarding::ready:
      return true;
    case onboarding::permissions:
      return permissionsGranted_;
    case onboarding::createWorkspace:
      return !isBlankName(selectedWorkspaceName_);
    default:
      return false;
  }
}

std::string OnboardingFlow::selectionCountText(const StringTable& strings) const {
  // The first number counts distinct selected paths and the second counts list entries, so three
  // ticked paths in a list of eight read "3 of 8 selected".
  return formatString(strings.text("%lld of %lld selected", "%lld of %lld selected"),
                      {static_cast<std::int64_t>(selectedApplications_.size()),
                       static_cast<std::int64_t>(runningApplications_.size())});
}

// ---- the window ----

void OnboardingFlow::handleAppear() {
  // Reporting the start and entering the step have separate flags, so a repeated call while the
  // window is up neither counts a new attempt nor enters the step twice.
  if (!didReportStart_) {
    didReportStart_ = true;
    std::int64_t attempt = deps_.defaults.integer(onboarding::kAttemptKey);
    // A stored value below 1 counts as no earlier attempt: 0 or -3 is saved as 1, while 2 is saved
    // as 3.
    if (attempt < 1) attempt = 0;
    deps_.defaults.setInteger(onboarding::kAttemptKey, attempt + 1);
    if (!terminationObserver_.active() && deps_.observeWillTerminate) {
      terminationObserver_ = deps_.observeWillTerminate([shared = shared_] {
        if (shared->flow) shared->flow->reportAbandon("app_terminating");
      });
    }
    deps_.analytics.trackOnboardingEvent(AnalyticsEvent::onboardingStarted, {}, {}, {});
    trackStepViewed(currentStep_, currentStep_, true);
  }
  if (!isShown_) {
    isShown_ = true;
    stepEntered(currentStep_);
  }
}

void OnboardingFlow::handleDisappear() {
  // The next handleAppear subscribes again, because didReportStart_ is cleared below and the
  // cancelled observer is no longer active.
  terminationObserver_.cancel();
  reportAbandon("window_closed");
  didReportStart_ = false;
  if (isShown_) {
    stepLeft(currentStep_);
    isShown_ = false;
  }
  // Closed while the capture-failure message was up: the main window still comes up.
  if (captureFailureMessage_ && !closing_) {
    closing_ = true;
    deps_.mainExecutor.post(deps_.showMainWindow);
  }
}

// ---- funnel ----

std::int64_t OnboardingFlow::secondsOnCurrentStep() const {
  // Whole seconds, rounded down: 12.9 gives 12. A difference of zero or less gives 0.
  const double seconds = Seconds(deps_.clock.monotonicNow() - stepEnteredAt_).count();
  return seconds > 0 ? static_cast<std::int64_t>(std::trunc(seconds)) : 0;
}

void OnboardingFlow::trackStepViewed(int step, int previousStep, bool isEntry) {
  std::map<std::string, std::int64_t> ints{{"step_index", step}};
  std::map<std::string, std::string> strings{
      {"step_name", std::string(onboarding::stepName(step))},
      {"direction", isEntry ? "enter" : (previousStep < step ? "forward" : "back")}};
  // The entry event has no previous step, so these fields are left out. The time spent must be
  // read before stepEnteredAt_ is reset below, or it would come out as about 0.
  if (!isEntry) {
    ints["previous_step_index"] = previousStep;
    ints["seconds_on_previous_step"] = secondsOnCurrentStep();
    strings["previous_step_name"] = std::string(onboarding::stepName(previousStep));
  }
  stepEnteredAt_ = deps_.clock.monotonicNow();
  deps_.analytics.trackOnboardingEvent(AnalyticsEvent::onboardingStepViewed, strings, ints, {});
}

void OnboardingFlow::reportAbandon(const std::string& reason) {
  // At most one abandon is reported per flow, and none once a finish has begun. Quitting and then
  // losing the window therefore reports only "app_terminating".
  if (didResolveOnboarding_ || didReportAbandon_) return;
  didReportAbandon_ = true;
  deps_.analytics.trackOnboardingEvent(
      AnalyticsEvent::onboardingAbandoned,
      {{"last_step_name", std::string(onboarding::stepName(currentStep_))}, {"reason", reason}},
      {{"last_step_index", currentStep_}, {"seconds_on_step", secondsOnCurrentStep()}}, {});
}

// ---- navigation ----

void OnboardingFlow::setCurrentStep(int step) {
  if (step == currentStep_) return;
  const int old = currentStep_;
  currentStep_ = step;
  // Observers hear of the new step before the funnel event is sent and before the enter and leave
  // work runs.
  changed({Property::currentStep, Property::canProceed});
  handleStepChange(old, step);
}

void OnboardingFlow::handleStepChange(int oldStep, int newStep) {
  trackStepViewed(newStep, oldStep, false);
  // While the window is not shown, only the funnel event is sent; handleAppear later enters
  // whichever step is current then.
  if (isShown_) {
    stepLeft(oldStep);
    stepEntered(newStep);
  }
}

void OnboardingFlow::primaryAction() {
  if (isCreatingWorkspace_ || !canProceed()) return;
  if (isLastStep())
    start();
  else
    goForward();
}

void OnboardingFlow::goForward() {
  if (isCreatingWorkspace_ || isLastStep() || !canProceed()) return;
  setCurrentStep(currentStep_ + 1);
}

void OnboardingFlow::goBack() {
  // canProceed is not asked here, so the user can go back from a permissions step that is not
  // granted or from a blank name.
  if (isCreatingWorkspace_ || currentStep_ < 1) return;
  setCurrentStep(currentStep_ - 1);
}

void OnboardingFlow::skip() {
  if (isLastStep()) return;  // the last step offers Start instead
  finishOnboarding(true);
}

void OnboardingFlow::start() { finishOnboarding(false); }

// What a step does when it comes on screen and when it leaves.
void OnboardingFlow::stepEntered(int step) {
  if (step == onboarding::permissions) {
    // The prompt event is sent once per flow, while the probe and the monitoring start again on
    // each entry to the step.
    if (!didReportPermissionPrompt_) {
      didReportPermissionPrompt_ = true;
      deps_.analytics.trackOnboardingEvent(AnalyticsEvent::permissionPromptShown,
                                           {{"permission_name", kPermissionName}}, {}, {});
    }
    checkWindowControl();
    startPermissionMonitoring();
  } else if (step == onboarding::createWorkspace) {
    // The preset browser is checked before the picker's list is rebuilt, so an uninstalled choice
    // has already become none when observers hear about the new list.
    validateBrowserType();
    refreshInstalledBrowsers();
    startScan();
  }
}

void OnboardingFlow::stepLeft(int step) {
  if (step == onboarding::permissions) stopPermissionMonitoring();
}

// ---- the permissions step ----

void OnboardingFlow::checkWindowControl() {
  const auto status =
      deps_.windowControlStatus ? deps_.windowControlStatus() : platform::WindowControlStatus::noDisplay;
  const bool granted = status == platform::WindowControlStatus::available;
  if (granted && !didReportPermissionGrant_) {
    didReportPermissionGrant_ = true;
    deps_.analytics.trackOnboardingEvent(AnalyticsEvent::permissionGranted, {{"permission_name", kPermissionName}}, {},
                                         {});
  }
  // Both comparisons must be made before the fields are overwritten. The first probe always
  // changes the row, since its status starts out empty. If that probe finds noDisplay, only
  // permissions is announced; a later change to available announces canProceed too.
  const bool grantChanged = granted != permissionsGranted_;
  const bool rowChanged = windowControlRow_.status != status;
  permissionsGranted_ = granted;
  windowControlRow_.status = status;
  windowControlRow_.granted = granted;
  windowControlRow_.reason = std::string(onboarding::windowControlReason(status));
  if (rowChanged || grantChanged) changed(Property::permissions);
  if (grantChanged) changed(Property::canProceed);
}

void OnboardingFlow::startPermissionMonitoring() {
  if (isMonitoringPermissions_) return;
  isMonitoringPermissions_ = true;
  // The number ties ticks and rechecks to this run. Entering gives 1, leaving 2 and entering again
  // 3, so a tick still waiting from run 1 stops. The monitoring flag alone would let it go on, and
  // two chains would then be probing.
  const std::uint64_t generation = ++monitoringGeneration_;
  schedulePermissionTick(generation);
  if (deps_.observeApplicationActive) {
    appActiveObserver_ = deps_.observeApplicationActive([shared = shared_, generation] {
      if (!shared->flow) return;
      // The executor is taken while the flow is known to exist; the delayed task tests the flow
      // again, since it may be gone or have left the step by then.
      Executor& main = shared->flow->deps_.mainExecutor;
      // The user may just have come back from changing the session; look again shortly.
      main.postAfter(Seconds(onboarding::kPermissionRecheckAfterActivationSeconds), [shared, generation] {
        if (shared->flow && shared->flow->monitoringGeneration_ == generation && shared->flow->isMonitoringPermissions_)
          shared->flow->checkWindowControl();
      });
    });
  }
}

// Each tick schedules the next one only after its checks pass, so the chain ends by itself at the
// first tick after the step is left.
void OnboardingFlow::schedulePermissionTick(std::uint64_t generation) {
  deps_.mainExecutor.postAfter(Seconds(onboarding::kPermissionProbeIntervalSeconds), [shared = shared_, generation] {
    OnboardingFlow* flow = shared->flow;
    if (!flow || !flow->isMonitoringPermissions_ || flow->monitoringGeneration_ != generation) return;
    flow->checkWindowControl();
    flow->schedulePermissionTick(generation);
  });
}

void OnboardingFlow::stopPermissionMonitoring() {
  isMonitoringPermissions_ = false;
  ++monitoringGeneration_;
  appActiveObserver_.cancel();
}

// ---- the create-workspace step ----

void OnboardingFlow::setSelectedWorkspaceName(std::string name) {
  if (name == selectedWorkspaceName_) return;
  selectedWorkspaceName_ = std::move(name);
  changed({Property::workspaceName, Property::canProceed});
}

void OnboardingFlow::setSelectedBrowserType(BrowserType type) {
  if (type == selectedBrowserType_) return;
  selectedBrowserType_ = type;
  changed(Property::browserType);
}

bool OnboardingFlow::isApplicationSelected(const std::string& path) const {
  return selectedApplications_.contains(path);
}

void OnboardingFlow::setApplicationSelected(const std::string& path, bool selected) {
  // The set itself tells whether anything changed: ticking a selected path or clearing an
  // unselected one notifies nobody.
  const bool didChange = selected ? selectedApplications_.insert(path).second : selectedApplications_.erase(path) > 0;
  if (didChange) changed(Property::selection);
}

void OnboardingFlow::refreshInstalledBrowsers() {
  std::vector<BrowserType> browsers;
  std::map<BrowserType, AppIcon> icons;
  for (const auto& [type, text] : json::EnumTexts<BrowserType>::entries) {
    (void)text;
    // none skips the installed check and is always listed. Without an isBrowserInstalled function
    // it is the only entry.
    if (type != BrowserType::none && !(deps_.isBrowserInstalled && deps_.isBrowserInstalled(type))) continue;
    browsers.push_back(type);
    if (deps_.browserIcon) icons[type] = deps_.browserIcon(type);
  }
  installedBrowsers_ = std::move(browsers);
  browserIcons_ = std::move(icons);
  changed(Property::installedBrowsers);
}

void OnboardingFlow::validateBrowserType() {
  if (selectedBrowserType_ == BrowserType::none) return;
  if (deps_.isBrowserInstalled && deps_.isBrowserInstalled(selectedBrowserType_)) return;
  // The picker's first entry is always "No Browser Selected".
  setSelectedBrowserType(BrowserType::none);
}

void OnboardingFlow::startScan() {
  if (didScanApps_) return;
  // Set when the scan starts, not when it ends, so going Back and Continue during a scan does not
  // post a second one. isScanningApps_ tells a running scan from a finished one.
  didScanApps_ = true;
  isScanningApps_ = true;
  changed(Property::scan);
  // The task takes copies of the functions and a reference to the executor instead of this,
  // because the flow may be destroyed while the scan runs. On the scan queue it only passes shared
  // along and does not read shared->flow.
  deps_.scanQueue.post([collect = deps_.collectOpenDocumentsOfRunningApps, iconAt = deps_.applicationIcon,
                        &main = deps_.mainExecutor, shared = shared_] {
    std::vector<ApplicationInfo> found;
    if (collect) found = collect();
    PreselectedApps result = preselectCapturedApps(std::move(found));
    std::map<std::string, AppIcon> icons;
    for (const ApplicationInfo& app : result.applications) {
      if (icons.contains(app.path) || !iconAt) continue;  // the first entry of a path gives its icon
      if (auto icon = iconAt(app.path)) icons.emplace(app.path, std::move(*icon));
    }
    main.post([shared, result = std::move(result), icons = std::move(icons)]() mutable {
      if (shared->flow)
        shared->flow->applyScanResult(std::move(result.applications), std::move(result.paths), std::move(icons));
    });
  });
}

void OnboardingFlow::applyScanResult(std::vector<ApplicationInfo> sorted, std::set<std::string> preselected,
                                     std::map<std::string, AppIcon> icons) {
  // The result replaces the list, the selection and the icons together, and the scanning flag
  // drops before observers are told, so they see a complete list.
  runningApplications_ = std::move(sorted);
  selectedApplications_ = std::move(preselected);
  appIcons_ = std::move(icons);
  isScanningApps_ = false;
  changed({Property::scan, Property::selection});
}

// ---- the shortcut step ----

void OnboardingFlow::setSelectedWorkspaceShortcut(std::optional<std::string> shortcut) {
  if (shortcut == selectedWorkspaceShortcut_) return;
  selectedWorkspaceShortcut_ = std::move(shortcut);
  changed(Property::shortcut);
}

// ---- the finish ----

void OnboardingFlow::finishOnboarding(bool skipped) {
  // A second press while the capture runs, or once the flow has completed, does nothing.
  if (isCreatingWorkspace_ || didComplete_) return;
  // Set before anything else so that the window closing at the end of the finish is not reported
  // as an abandon.
  didResolveOnboarding_ = true;
  // Skip with nothing selected has nothing to capture and completes at once. Skip with a selection
  // still captures and saves the workspace but does not launch it.
  if (skipped && selectedApplications_.empty()) {
    completeOnboarding(true, std::nullopt);
    return;
  }
  auto taken = std::make_shared<Taken>(Taken{skipped, selectedWorkspaceName_, selectedApplications_,
                                             selectedWorkspaceShortcut_, selectedBrowserType_, CaptureAttempt::make()});
  // Kept so that the destructor can claim the attempt.
  attempt_ = taken->attempt;
  isCreatingWorkspace_ = true;
  changed(Property::isCreatingWorkspace);

  // Scheduled before the capture is posted, so the 30 seconds include any wait in the capture
  // queue.
  taken->attempt->scheduleTimeout(
      deps_.mainExecutor, Seconds(onboarding::kCaptureTimeoutSeconds), [shared = shared_, skipped] {
        log::event("📸", kTag,
                   "capture timed out after " + std::to_string(static_cast<int>(onboarding::kCaptureTimeoutSeconds)) +
                       "s; finishing without a workspace");
        if (shared->flow)
          shared->flow->completeOnboarding(
              skipped, std::nullopt,
              skipped ? std::nullopt : std::optional<std::string>(onboarding::kCaptureTimedOutMessage));
      });

  deps_.captureQueue.post([capture = deps_.capture, &main = deps_.mainExecutor, shared = shared_, taken] {
    if (taken->attempt->isFinished()) return;  // timed out before the queue got here
    std::optional<BrowserProfile> profile;
    if (capture) profile = capture(taken->name, true).profile;
    main.post([shared, taken, profile = std::move(profile)]() mutable {
      if (shared->flow)
        shared->flow->handleCaptureResult(*taken, std::move(profile));
      else
        taken->attempt->claim();
    });
  });
}

void OnboardingFlow::handleCaptureResult(const Taken& taken, std::optional<BrowserProfile> captured) {
  // The claim decides between this result and the timeout. If it fails, the finish has already
  // ended elsewhere, and going on would save a workspace and complete the flow twice.
  if (!taken.attempt->claim()) {
    log::event("📸", kTag, "discarded timed-out capture result");
    return;
  }
  if (!captured) {
    completeOnboarding(taken.skipped, std::nullopt,
                       taken.skipped ? std::nullopt : std::optional<std::string>(onboarding::kNothingCapturedMessage));
    return;
  }
  BrowserProfile workspace = std::move(*captured);
  // Keeps the captured applications whose path was ticked, in capture order. With /a, /b and /c
  // captured and /b and /c ticked, /b and /c remain, both enabled. A ticked application that the
  // capture did not return is not added.
  std::vector<ApplicationInfo> kept;
  for (ApplicationInfo& app : workspace.applications) {
    if (!taken.applications.contains(app.path)) continue;
    app.isEnabled = true;
    kept.push_back(std::move(app));
  }
  workspace.applications = std::move(kept);
  workspace.hotkeyEnabled = taken.shortcut.has_value();
  workspace.hotkeyShortcut = taken.shortcut;
  // Captured browsers take precedence; the picker's choice is used only when the capture brought
  // none.
  if (workspace.browsers.empty() && taken.browser != BrowserType::none) workspace.setBrowserType(taken.browser);
  // Copied now because the workspace is moved into the store on the next line.
  const Uuid id = workspace.id;
  if (SaveResult written = deps_.store.addProfile(std::move(workspace), WorkspaceCreationSource::onboarding);
      !written) {
    completeOnboarding(taken.skipped, std::nullopt, written.message());
    return;
  }
  completeOnboarding(taken.skipped, storedOnboardingWorkspace(id));
}

std::optional<BrowserProfile> OnboardingFlow::storedOnboardingWorkspace(const Uuid& id) {
  const BrowserProfile* stored = deps_.store.profile(id);
  // If the store has no such profile, the selection is left alone and the finish completes with
  // nothing to launch.
  if (!stored) return std::nullopt;
  deps_.store.setSelectedProfileId(id);
  return *stored;
}

void OnboardingFlow::completeOnboarding(bool skipped, std::optional<BrowserProfile> workspace,
                                        std::optional<std::string> failure) {
  // Busy ends here, but didComplete_ stays set, so another Start or Skip during the close delay or
  // the failure message is ignored.
  isCreatingWorkspace_ = false;
  didComplete_ = true;
  // Recorded for every outcome, including a timeout or a failed save.
  deps_.defaults.setBool(onboarding::kHasCompletedOnboardingKey, true);
  deps_.analytics.recordOnboardingOutcome(skipped ? "skipped" : "completed");
  changed(Property::isCreatingWorkspace);

  // The launcher and the workspace are captured apart from the flow, so the workspace is still
  // launched if the window goes away during the 0.1 second delay.
  deps_.mainExecutor.postAfter(Seconds(onboarding::kCloseDelaySeconds),
                               [shared = shared_, &launcher = deps_.launcher, skipped, workspace = std::move(workspace),
                                failure = std::move(failure)] {
                                 if (OnboardingFlow* flow = shared->flow) {
                                   if (failure) {
                                     // The window says why before it closes; "OK" closes it.
                                     flow->captureFailureMessage_ = failure;
                                     flow->changed(Property::captureFailure);
                                     // The flow stays open with its message;
                                     // acknowledgeCaptureFailure or handleDisappear ends it from
                                     // here.
                                     return;
                                   }
                                   flow->closeAndShowMainWindow();  // may destroy the flow
                                 }
                                 // Uses only captured values, since the flow may be gone after the
                                 // call above. Skip, or a finish without a workspace, launches
                                 // nothing.
                                 if (!skipped && workspace) launcher.launchWorkspace(*workspace, "onboarding");
                               });
}

void OnboardingFlow::acknowledgeCaptureFailure() {
  // Does nothing before a failure is shown or once closing has begun, so a second "OK" cannot
  // close twice.
  if (!captureFailureMessage_ || closing_) return;
  closeAndShowMainWindow();
}

void OnboardingFlow::closeAndShowMainWindow() {
  // Set before dismiss, because closing the window can lead to handleDisappear, which reads it.
  closing_ = true;
  // The executor reference and the copies of both functions are taken up front, as deps_ may be
  // destroyed during dismiss.
  Executor& main = deps_.mainExecutor;
  auto show = deps_.showMainWindow;
  auto dismiss = deps_.dismiss;
  if (dismiss) dismiss();  // the window may take the flow with it: nothing of `this` after here
  if (show) main.post(std::move(show));
}

}  // namespace lw
