#pragma once
// The capture window's behaviour, without the widgets: its state, the road from the primary
// button to the saved or replaced workspace, the replace confirmation, the Firefox companion
// prompt, the capture on its queue under a 30 s limit, the delivery of the result, every message
// the window shows, and what closes it. Main thread only, except the job on the capture queue.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/observers.h"
#include "base/uuid.h"
#include "capture/capture_attempt.h"
#include "capture/current_setup_capture.h"
#include "capture/firefox_capture_bridge.h"

namespace lw {

class Executor;
class ProfileManager;
class Settings;
struct WorkspaceReplacementPreparation;

enum class CaptureDestinationMode { newWorkspace, replaceExisting };
inline constexpr std::string_view captureDestinationRawValue(CaptureDestinationMode mode) {
  return mode == CaptureDestinationMode::newWorkspace ? "newWorkspace" : "replaceExisting";
}
std::optional<CaptureDestinationMode> captureDestinationFromRawValue(std::string_view raw);
// The segment label and accessibility value.
std::string captureDestinationTitle(CaptureDestinationMode mode);

namespace capture_messages {
inline constexpr const char* kEnterName = "Please enter a workspace name.";
inline constexpr const char* kChooseWorkspace = "Choose a workspace to replace.";
inline constexpr const char* kTargetGoneNothingChanged =
    "The selected workspace is no longer available. Nothing was changed.";
inline constexpr const char* kTargetGone = "The selected workspace is no longer available.";
inline constexpr const char* kTimedOut = "Capture took too long. Nothing was saved. Please try again.";
inline constexpr const char* kCaptureFailed = "Failed to capture current setup. Please try again.";
inline constexpr const char* kCouldNotSave = "Could not save this workspace.";
inline constexpr const char* kChangedBeforeReplace =
    "The selected workspace changed before it could be replaced. Nothing was saved.";
}  // namespace capture_messages

class CaptureSetupController {
 public:
  using Capture = std::function<CapturedSetup(const std::string& name, bool includeFirefoxTabs)>;

  struct Dependencies {
    ProfileManager& store;
    Settings& settings;
    Executor& mainExecutor;
    Executor& captureQueue;  // the one "larchwise.capture" queue
    Capture capture;         // runs on the capture queue
    std::function<bool()> needsCompanionSetup;
    std::function<void(const std::string&)> showSaved;     // the result notice
    std::function<void(const std::string&)> showReplaced;  // the result notice
    std::function<bool()> isShown;                         // the shell's capture request is still up
    std::function<void()> requestClose;                    // the shell closes the window
    // A running Chromium-family browser has no companion: its sheet is offered when Firefox's is not.
    std::function<bool()> needsChromiumCompanionSetup = {};
  };

  static constexpr const char* kHideFirefoxPromptKey = "firefox.capture.hideExtensionPrompt";
  static constexpr const char* kHideChromiumPromptKey = "chromium.capture.hideExtensionPrompt";
  static constexpr double kReplacementPreparationSeconds = 0.2;

  explicit CaptureSetupController(Dependencies deps);
  // The window is gone: the preparation is cancelled and a running attempt abandoned.
  ~CaptureSetupController();
  CaptureSetupController(const CaptureSetupController&) = delete;
  CaptureSetupController& operator=(const CaptureSetupController&) = delete;

  // ---- state ----
  const std::string& profileName() const { return profileName_; }
  void setProfileName(std::string name);
  CaptureDestinationMode destinationMode() const { return destinationMode_; }
  void setDestinationMode(CaptureDestinationMode mode);
  const std::optional<Uuid>& replacementTargetID() const { return replacementTargetID_; }
  void setReplacementTargetID(std::optional<Uuid> id);
  bool isCapturing() const { return isCapturing_; }
  const std::shared_ptr<CaptureAttempt>& captureAttempt() const { return captureAttempt_; }
  const std::optional<std::string>& captureError() const { return captureError_; }
  // The companion setup sheet shows in place of the card; `promptBrowser` says for which browser.
  bool showFirefoxPrompt() const { return showFirefoxPrompt_; }
  CompanionBrowser promptBrowser() const { return promptBrowser_; }
  bool showReplacementConfirmation() const { return showReplacementConfirmation_; }
  // The alert closed by its "Cancel" (or any other way but "Replace Workspace").
  void dismissReplacementConfirmation();
  bool isPreparingReplacementCapture() const { return isPreparingReplacementCapture_; }
  const std::optional<Uuid>& activeReplacementTargetID() const { return activeReplacementTargetID_; }
  bool hideFirefoxPrompt() const;
  const std::optional<std::vector<std::string>>& savedWarnings() const { return savedWarnings_; }
  bool isBusy() const { return isCapturing_ || isPreparingReplacementCapture_; }

  // ---- operations ----
  void appeared();  // the pop-up starts on the selected (or first) workspace
  void performPrimaryAction();
  void validateAndRequestCapture();
  void confirmReplacement();
  void beginCapture(std::optional<Uuid> target);
  void finishFirefoxPrompt(FirefoxCaptureBridge::Choice choice);
  void startCapture(bool includeFirefoxTabs, std::optional<Uuid> target);
  void deliverCaptureResult(const std::shared_ptr<CaptureAttempt>& attempt, CapturedSetup result,
                            std::optional<Uuid> target);
  void finishReplacement(const WorkspaceReplacementPreparation& preparation);
  void handleCaptureTimeout();
  void repairReplacementTarget();
  void cancelPendingReplacementCapture();
  void closeCaptureWindow();

  // ---- what the window shows ----
  bool canCapture() const;
  bool isRequestComplete() const;
  std::optional<std::string> replacementTargetName() const;
  std::string primaryButtonTitle() const;
  std::string primaryButtonHelp() const;
  std::string fieldLabel() const;
  std::string explanatoryText() const;
  std::string alertTitle() const;
  bool hasNotices() const { return captureError_.has_value() || savedWarnings_.has_value(); }

  // After any change of the state above (and of the store's workspaces).
  [[nodiscard]] Subscription observe(std::function<void()> callback) { return changed_.add(std::move(callback)); }

 private:
  bool names(const std::optional<Uuid>& id) const;
  void setError(std::string message);
  void abandonAttempt();
  void changed() { changed_.notify(); }
  void storeChanged();

  Dependencies deps_;
  std::string profileName_;
  CaptureDestinationMode destinationMode_ = CaptureDestinationMode::newWorkspace;
  std::optional<Uuid> replacementTargetID_;
  bool isCapturing_ = false;
  std::shared_ptr<CaptureAttempt> captureAttempt_;
  std::optional<std::string> captureError_;
  bool showFirefoxPrompt_ = false;
  CompanionBrowser promptBrowser_ = CompanionBrowser::firefox;
  bool showReplacementConfirmation_ = false;
  std::shared_ptr<bool> pendingReplacementCaptureTask_;  // set to true to cancel
  bool isPreparingReplacementCapture_ = false;
  std::optional<Uuid> activeReplacementTargetID_;
  std::optional<std::vector<std::string>> savedWarnings_;
  std::vector<Uuid> shownIDs_;
  ObserverList<> changed_;
  Subscription storeSubscription_;
  // Tasks posted to the executors hold this weakly, so they do nothing once the window is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
