/*
 * Takes one capture from the primary button to a saved or replaced workspace. A new workspace goes
 * from validation to beginCapture at once, while a replacement first needs its confirmation and a
 * short wait. beginCapture may stop at a companion sheet, whose answer leads on to startCapture,
 * which runs the job on the capture queue and posts the result back to the main executor. A result
 * counts only if deliverCaptureResult can still claim its attempt, so a late one never reaches the
 * store. The target workspace may vanish in between, so its ID is looked up again along the way.
 */
#include "capture/capture_setup_controller.h"

#include <algorithm>

#include "base/executor.h"
#include "base/log.h"
#include "base/settings.h"
#include "store/profile_manager.h"

namespace lw {

namespace {

namespace msg = capture_messages;

// Leading or trailing white space or line break, ASCII or Unicode (UTF-8), at `at`; its length or 0.
std::size_t spaceAt(std::string_view s, std::size_t at) {
  const auto c = static_cast<unsigned char>(s[at]);
  // 0x09 to 0x0D are tab, line feed, vertical tab, form feed and carriage return.
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  auto starts = [&](std::string_view seq) { return s.substr(at).starts_with(seq); };
  // These two take two bytes in UTF-8; the ones below take three.
  if (starts("\u00A0") || starts("\u0085")) return 2;
  for (std::string_view seq : {"\u1680", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"})
    if (starts(seq)) return seq.size();
  // U+2000 to U+200A differ only in their last byte, so U+2003 becomes E2 80 83. The closing 0
  // ends the string for the conversion to string_view.
  for (char32_t cp = 0x2000; cp <= 0x200A; ++cp) {
    const char seq[] = {static_cast<char>(0xE2), static_cast<char>(0x80), static_cast<char>(0x80 + (cp - 0x2000)), 0};
    if (starts(seq)) return 3;
  }
  return 0;
}

// Cuts white space from both ends and keeps what is inside. A name of nothing but white space
// comes back empty, which the callers treat as no name.
std::string trimmedName(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t n = spaceAt(s, begin);
    if (n == 0) break;
    begin += n;
  }
  // Walk back over whole UTF-8 sequences.
  std::size_t end = s.size();
  while (end > begin) {
    // spaceAt needs the first byte of a sequence, so step back over continuation bytes (top bits
    // 10). For U+3000, bytes E3 80 80, that is two steps back from the last byte.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    // The match must cover the whole sequence up to end. For anything but white space spaceAt
    // gives 0, which never equals a length of at least 1, so the loop stops.
    if (spaceAt(s, start) != end - start) break;
    end = start;
  }
  return std::string(s.substr(begin, end - begin));
}

// The break goes in front of each line once there is text, so "a" and "b" give a, a line break, b,
// with none at the end.
std::string joinedLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += (out.empty() ? "" : "\n") + line;
  return out;
}

}  // namespace

// Reverse of captureDestinationRawValue. The match is exact, including case, and any other text
// gives nullopt, so the caller chooses the fallback.
std::optional<CaptureDestinationMode> captureDestinationFromRawValue(std::string_view raw) {
  if (raw == "newWorkspace") return CaptureDestinationMode::newWorkspace;
  if (raw == "replaceExisting") return CaptureDestinationMode::replaceExisting;
  return std::nullopt;
}

std::string captureDestinationTitle(CaptureDestinationMode mode) {
  return mode == CaptureDestinationMode::newWorkspace ? "New Workspace" : "Replace Existing";
}

// deps_ holds the store, settings and both executors by reference, so they must outlive this
// object. shownIDs_ starts with the current list, so the first store notice repairs the target
// only if the list has really changed.
CaptureSetupController::CaptureSetupController(Dependencies deps) : deps_(std::move(deps)) {
  for (const auto& p : deps_.store.profiles()) shownIDs_.push_back(p.id);
  storeSubscription_ = deps_.store.observeDidChange([this](ProfileManager::Property property) {
    if (property == ProfileManager::Property::profiles || property == ProfileManager::Property::selectedProfileId)
      storeChanged();
  });
}

// Stops the store callback first, then the delayed replacement and the running attempt. None of
// these steps notifies observers. alive_ goes with the members, which expires the weak pointers
// held by posted tasks.
CaptureSetupController::~CaptureSetupController() {
  storeSubscription_.cancel();
  cancelPendingReplacementCapture();
  activeReplacementTargetID_.reset();
  abandonAttempt();
}

// ---------------------------------------------------------------- state

void CaptureSetupController::setProfileName(std::string name) {
  profileName_ = std::move(name);
  changed();
}

void CaptureSetupController::setDestinationMode(CaptureDestinationMode mode) {
  // Choosing the current mode again must not wipe an error that is still on show; a real switch
  // drops it, because it belonged to the other mode.
  if (mode == destinationMode_) return;
  destinationMode_ = mode;
  captureError_.reset();
  if (mode == CaptureDestinationMode::replaceExisting) repairReplacementTarget();
  changed();
}

// Takes any ID, even one the store doesn't have; validateAndRequestCapture and confirmReplacement
// check it before use.
void CaptureSetupController::setReplacementTargetID(std::optional<Uuid> id) {
  replacementTargetID_ = id;
  changed();
}

void CaptureSetupController::dismissReplacementConfirmation() {
  if (!showReplacementConfirmation_) return;
  showReplacementConfirmation_ = false;
  changed();
}

bool CaptureSetupController::hideFirefoxPrompt() const { return deps_.settings.boolValue(kHideFirefoxPromptKey); }

// True only if an ID is set and the store still has that workspace, so a stale ID counts as no
// choice.
bool CaptureSetupController::names(const std::optional<Uuid>& id) const {
  return id && deps_.store.profile(*id) != nullptr;
}

// Does not notify: callers finish their other state changes first and then call changed() once.
void CaptureSetupController::setError(std::string message) { captureError_ = std::move(message); }

void CaptureSetupController::abandonAttempt() {
  // The return value doesn't matter here: if the attempt was already claimed, there is nothing
  // left to abandon.
  if (captureAttempt_) captureAttempt_->claim();
}

void CaptureSetupController::storeChanged() {
  std::vector<Uuid> ids;
  for (const auto& p : deps_.store.profiles()) ids.push_back(p.id);
  // Order counts too, so moving a workspace in the list is a change like adding or deleting one.
  if (ids != shownIDs_) {
    shownIDs_ = std::move(ids);
    // Not under the open alert either: "Replace" must act on the workspace the alert names.
    if (!isBusy() && !showFirefoxPrompt_ && !showReplacementConfirmation_) repairReplacementTarget();
  }
  // Notifies even when the IDs are the same, since a renamed workspace changes the text from
  // replacementTargetName().
  changed();
}

// ---------------------------------------------------------------- operations

void CaptureSetupController::appeared() {
  repairReplacementTarget();
  changed();
}

void CaptureSetupController::performPrimaryAction() {
  // savedWarnings_ means the workspace is already stored and the window stays open only to show
  // the warnings, so another press must not save a second one.
  if (isBusy() || savedWarnings_ || showFirefoxPrompt_) return;
  validateAndRequestCapture();
}

void CaptureSetupController::validateAndRequestCapture() {
  // Replacing only opens the confirmation here; confirmReplacement carries on from there. The
  // typed name is not checked, because startCapture uses the stored workspace's name.
  if (destinationMode_ == CaptureDestinationMode::replaceExisting) {
    if (names(replacementTargetID_))
      showReplacementConfirmation_ = true;
    else
      setError(msg::kChooseWorkspace);
    changed();
    return;
  }
  if (trimmedName(profileName_).empty()) {
    setError(msg::kEnterName);
    changed();
    return;
  }
  beginCapture(std::nullopt);
}

void CaptureSetupController::confirmReplacement() {
  showReplacementConfirmation_ = false;
  // The workspace may have been deleted while the alert was open.
  if (!names(replacementTargetID_)) {
    setError(msg::kTargetGoneNothingChanged);
    repairReplacementTarget();
    changed();
    return;
  }
  // Stops an earlier wait, so that two confirmations can't both start a capture.
  cancelPendingReplacementCapture();
  // The task gets its own copy, so a later change of replacementTargetID_ can't redirect it to
  // another workspace.
  const Uuid target = *replacementTargetID_;
  activeReplacementTargetID_ = target;
  isPreparingReplacementCapture_ = true;
  // The flag is shared between the member and the task. cancelPendingReplacementCapture sets it
  // and drops the member, and the task still sees true through its own pointer.
  auto cancelled = std::make_shared<bool>(false);
  pendingReplacementCaptureTask_ = cancelled;
  std::weak_ptr<int> alive = alive_;
  deps_.mainExecutor.postAfter(Seconds(kReplacementPreparationSeconds), [this, alive, cancelled, target] {
    // A cancelled sleep ends the task and changes nothing.
    if (alive.expired() || *cancelled) return;
    pendingReplacementCaptureTask_.reset();
    isPreparingReplacementCapture_ = false;
    // Without an isShown callback the window counts as shown.
    const bool shown = !deps_.isShown || deps_.isShown();
    // Mode, target and window could all have changed during the wait, so each is checked again.
    if (shown && destinationMode_ == CaptureDestinationMode::replaceExisting && names(target)) {
      beginCapture(target);
      return;
    }
    activeReplacementTargetID_.reset();
    setError(msg::kTargetGoneNothingChanged);
    repairReplacementTarget();
    changed();
  });
  changed();
}

// An empty target means a new workspace. Firefox's sheet comes first and Chromium's only if
// Firefox's isn't due. Each hide setting is read before its callback, so a hidden prompt skips
// that query, and a missing callback counts as no setup needed.
void CaptureSetupController::beginCapture(std::optional<Uuid> target) {
  if (target && !names(target)) {
    activeReplacementTargetID_.reset();
    setError(msg::kTargetGoneNothingChanged);
    repairReplacementTarget();
    changed();
    return;
  }
  std::optional<CompanionBrowser> prompt;
  if (!hideFirefoxPrompt() && deps_.needsCompanionSetup && deps_.needsCompanionSetup())
    prompt = CompanionBrowser::firefox;
  else if (!deps_.settings.boolValue(kHideChromiumPromptKey) && deps_.needsChromiumCompanionSetup &&
           deps_.needsChromiumCompanionSetup())
    prompt = CompanionBrowser::chromium;
  if (prompt) {
    // The answer arrives in a later call, so the target waits here for finishFirefoxPrompt; for a
    // new workspace it is empty.
    activeReplacementTargetID_ = target;
    promptBrowser_ = *prompt;
    showFirefoxPrompt_ = true;
    changed();
    return;
  }
  activeReplacementTargetID_.reset();
  startCapture(true, target);
}

void CaptureSetupController::finishFirefoxPrompt(FirefoxCaptureBridge::Choice choice) {
  // Copied before the reset below empties it. Cancelling ends the request without an error.
  const std::optional<Uuid> target = activeReplacementTargetID_;
  activeReplacementTargetID_.reset();
  showFirefoxPrompt_ = false;
  if (choice == FirefoxCaptureBridge::Choice::cancel) {
    changed();
    return;
  }
  // Firefox's tabs are the choice's only for Firefox's sheet: the Chromium sheet showed because
  // Firefox was connected or not running.
  startCapture(promptBrowser_ == CompanionBrowser::chromium || choice == FirefoxCaptureBridge::Choice::connected,
               target);
}

void CaptureSetupController::startCapture(bool includeFirefoxTabs, std::optional<Uuid> target) {
  std::string name;
  if (target) {
    // The sheet may have been open for a while, so the target is looked up once more.
    const BrowserProfile* stored = deps_.store.profile(*target);
    if (!stored) {
      setError(msg::kTargetGone);
      repairReplacementTarget();
      changed();
      return;
    }
    // A replacement is captured under the workspace's existing name, whatever was typed in the
    // name field.
    name = stored->name;
  } else {
    name = trimmedName(profileName_);
  }
  if (name.empty()) {
    setError(msg::kEnterName);
    changed();
    return;
  }
  isCapturing_ = true;
  captureError_.reset();
  // Each capture has its own attempt, which its job keeps. A late result from an earlier capture
  // can therefore claim only its own attempt, never the current one.
  auto attempt = CaptureAttempt::make();
  captureAttempt_ = attempt;
  std::weak_ptr<int> alive = alive_;
  // Scheduled before the job is posted, so time spent waiting in the queue counts towards the
  // limit.
  attempt->scheduleTimeout(deps_.mainExecutor, Seconds(kCaptureTimeLimitSeconds), [this, alive] {
    if (!alive.expired()) handleCaptureTimeout();
  });
  // The job holds what it needs by value: the window may be gone when it runs or finishes.
  deps_.captureQueue.post(
      [attempt, name, includeFirefoxTabs, target, capture = deps_.capture, &main = deps_.mainExecutor, this, alive] {
        // The attempt may have ended while the job waited in the queue; then the capture isn't run
        // at all.
        if (attempt->isFinished()) return;
        // Without a capture function the result has no profile and is reported as a failed
        // capture.
        CapturedSetup result = capture ? capture(name, includeFirefoxTabs) : CapturedSetup{};
        // Back to the main executor, because the controller and the store are used there. The job
        // touches no member before the alive check.
        main.post([this, alive, attempt, result = std::move(result), target]() mutable {
          if (alive.expired()) {
            // The window closed and claimed the attempt; only the line is left to write.
            log::line("\U0001F4F8 [CAPTURE] discarded cancelled/timed-out result");
            return;
          }
          deliverCaptureResult(attempt, std::move(result), target);
        });
      });
  changed();
}

void CaptureSetupController::deliverCaptureResult(const std::shared_ptr<CaptureAttempt>& attempt, CapturedSetup result,
                                                  std::optional<Uuid> target) {
  if (!attempt || !attempt->claim()) {
    log::line("\U0001F4F8 [CAPTURE] discarded cancelled/timed-out result");
    return;
  }
  // The capture's messages reach the store here, on the main thread, only for a claimed result.
  deps_.store.setLastCaptureFailureMessage(result.report.failureMessage);
  deps_.store.setLastCaptureInformationalMessage(result.report.informationalMessage);
  deps_.store.setLastCaptureEnvironmentWarnings(result.report.environmentWarnings);

  isCapturing_ = false;
  if (!result.profile) {
    // Reads back the message stored just above and falls back to the general text if the capture
    // gave none.
    setError(deps_.store.lastCaptureFailureMessage().value_or(msg::kCaptureFailed));
    changed();
    return;
  }
  if (!target) {
    // Read now, because the profile is moved into the store on the next line.
    const Uuid id = result.profile->id;
    if (SaveResult saved = deps_.store.addProfile(std::move(*result.profile), WorkspaceCreationSource::capture);
        !saved) {
      setError(std::string(msg::kCouldNotSave) + " " + saved.message());
      changed();
      return;
    }
    // Selected only after a successful save, so a failed one leaves the old selection in place.
    deps_.store.setSelectedProfileId(id);
    if (const auto& info = deps_.store.lastCaptureInformationalMessage(); info && deps_.showSaved)
      deps_.showSaved(*info);
    // With warnings the window stays open to show them, although the workspace is already saved;
    // without them it closes.
    if (!deps_.store.lastCaptureEnvironmentWarnings().empty()) {
      savedWarnings_ = deps_.store.lastCaptureEnvironmentWarnings();
      changed();
      return;
    }
    closeCaptureWindow();
    return;
  }
  // Replacing takes two steps: prepare here, then commit in finishReplacement, which can still
  // report that the workspace changed in between.
  auto preparation = deps_.store.prepareWorkspaceReplacement(*target, *result.profile);
  if (!preparation) {
    setError(msg::kTargetGoneNothingChanged);
    repairReplacementTarget();
    changed();
    return;
  }
  finishReplacement(*preparation);
}

void CaptureSetupController::finishReplacement(const WorkspaceReplacementPreparation& preparation) {
  auto outcome = deps_.store.commitWorkspaceReplacement(preparation);
  if (!outcome.saved) {
    setError(std::string(msg::kCouldNotSave) + " " + outcome.saved.message());
    changed();
    return;
  }
  if (!outcome.replaced || !outcome.profile) {
    setError(msg::kChangedBeforeReplace);
    changed();
    return;
  }
  deps_.store.setSelectedProfileId(outcome.profile->id);
  // A copy, so that the message can be added without changing the store's list. Unlike for a new
  // workspace, the warnings go into the notice and the window closes.
  std::vector<std::string> lines = deps_.store.lastCaptureEnvironmentWarnings();
  if (const auto& info = deps_.store.lastCaptureInformationalMessage()) lines.push_back(*info);
  if (!lines.empty() && deps_.showReplaced) deps_.showReplaced(joinedLines(lines));
  closeCaptureWindow();
}

// The job on the queue is not stopped. The window is free for another try, and a late result is
// dropped in deliverCaptureResult.
void CaptureSetupController::handleCaptureTimeout() {
  isCapturing_ = false;
  setError(msg::kTimedOut);
  log::line("\U0001F4F8 [CAPTURE] timed out after 30s; late result will be discarded");
  changed();
}

// Keeps a target that still exists, else takes the selected workspace, else the first, else none.
// If B was the target and is deleted while C is selected, C takes over. Callers notify.
void CaptureSetupController::repairReplacementTarget() {
  if (names(replacementTargetID_)) return;
  const auto& selected = deps_.store.selectedProfileId();
  if (names(selected))
    replacementTargetID_ = selected;
  else if (!deps_.store.profiles().empty())
    replacementTargetID_ = deps_.store.profiles().front().id;
  else
    replacementTargetID_.reset();
}

// Leaves activeReplacementTargetID_ alone; callers set or clear it themselves.
void CaptureSetupController::cancelPendingReplacementCapture() {
  if (pendingReplacementCaptureTask_) *pendingReplacementCaptureTask_ = true;
  pendingReplacementCaptureTask_.reset();
  isPreparingReplacementCapture_ = false;
}

void CaptureSetupController::closeCaptureWindow() {
  cancelPendingReplacementCapture();
  activeReplacementTargetID_.reset();
  abandonAttempt();
  isCapturing_ = false;
  changed();
  // Stays last, since the shell may destroy this object during the call and no member may be
  // touched after it.
  if (deps_.requestClose) deps_.requestClose();
}

// ---------------------------------------------------------------- what the window shows

bool CaptureSetupController::isRequestComplete() const {
  if (isBusy() || savedWarnings_) return false;
  if (destinationMode_ == CaptureDestinationMode::newWorkspace) return !trimmedName(profileName_).empty();
  return names(replacementTargetID_);
}

// Also false while a companion sheet is up, which isRequestComplete ignores.
bool CaptureSetupController::canCapture() const {
  if (isBusy() || savedWarnings_ || showFirefoxPrompt_) return false;
  return isRequestComplete();
}

// Also empty when an ID is set but its workspace is gone; alertTitle then uses its general
// wording.
std::optional<std::string> CaptureSetupController::replacementTargetName() const {
  if (!replacementTargetID_) return std::nullopt;
  const BrowserProfile* p = deps_.store.profile(*replacementTargetID_);
  return p ? std::optional<std::string>(p->name) : std::nullopt;
}

std::string CaptureSetupController::primaryButtonTitle() const {
  return destinationMode_ == CaptureDestinationMode::newWorkspace ? "Create Workspace" : "Replace Workspace";
}

std::string CaptureSetupController::primaryButtonHelp() const {
  if (destinationMode_ == CaptureDestinationMode::replaceExisting)
    return replacementTargetID_ ? "Replace this workspace with your current setup" : "Choose a workspace to replace";
  // Trimmed like in validateAndRequestCapture, so a name of blanks still asks for a name.
  return trimmedName(profileName_).empty() ? "Enter a name to create a workspace" : "Capture and create this workspace";
}

std::string CaptureSetupController::fieldLabel() const {
  return destinationMode_ == CaptureDestinationMode::newWorkspace ? "Workspace name" : "Workspace";
}

std::string CaptureSetupController::explanatoryText() const {
  return destinationMode_ == CaptureDestinationMode::newWorkspace
             ? "Your current setup will be saved as a new workspace."
             : "Your saved workspace stays unchanged until you confirm.";
}

std::string CaptureSetupController::alertTitle() const {
  if (auto name = replacementTargetName()) return "Replace \u201C" + *name + "\u201D?";
  return "Replace Workspace?";
}

}  // namespace lw
