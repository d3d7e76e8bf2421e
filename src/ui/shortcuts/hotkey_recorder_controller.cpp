/*
 * Runs the recording of a hotkey as a small state machine, driven by key presses and by delayed
 * calls on the main executor. Starting a session calls the recording hook and sets a timeout. A
 * press that passes the checks becomes text in recordedKeys_ and queues a save; if the text still
 * matches when the save runs, it is stored, the owner is told and the session stops. Every stop of
 * a running session queues a full refresh of the hotkeys.
 */
#include "ui/shortcuts/hotkey_recorder_controller.h"

#include "base/executor.h"
#include "base/log.h"
#include "hotkeys/hotkey_text.h"

namespace lw {

namespace {
constexpr double kSaveDelay = 0.6;
constexpr double kRefreshDelay = 0.1;
constexpr double kTimeout = 15.0;
}  // namespace

// The modifiers are tested in a fixed order, so a combination gives the same text however its keys
// were pressed. A key without a label gives no value.
std::optional<std::string> workspaceHotkeyText(Keysym keysym, std::uint32_t modifiers) {
  // Stored texts keep their glyphs, so workspaces stay readable everywhere they were made.
  auto label = keyLabel(keysym);
  if (!label) return std::nullopt;
  std::string text;
  if (modifiers & hotkey_modifier::control) text += "⌃";
  if (modifiers & hotkey_modifier::alt) text += "⌥";
  if (modifiers & hotkey_modifier::shift) text += "⇧";
  if (modifiers & hotkey_modifier::super) text += "⌘";
  return text + *label;
}

HotkeyRecorderController::HotkeyRecorderController(
    Executor& main, HotkeyRecorderHooks hooks, std::optional<std::string> shortcut,
    std::function<void(const std::optional<std::string>&)> onShortcutChanged, HotkeyCodec codec)
    : main_(main),
      hooks_(std::move(hooks)),
      shortcut_(std::move(shortcut)),
      onShortcutChanged_(std::move(onShortcutChanged)),
      codec_(std::move(codec)) {
  if (hooks_.observeRegistrations)
    registrations_ = hooks_.observeRegistrations([this, alive = std::weak_ptr<bool>(alive_)] {
      main_.post([this, alive] {
        if (alive.lock()) updateRegistrationProblem();
      });
    });
  registrationProblem_ =
      shortcut_ && hooks_.registrationProblem ? hooks_.registrationProblem(*shortcut_) : std::string();
}

// A running session is stopped first, so recording mode ends and the refresh is queued. That can
// still call onChange, so whatever it captures must be alive here.
HotkeyRecorderController::~HotkeyRecorderController() {
  disappear();
  *alive_ = false;
}

template <class F>
void HotkeyRecorderController::after(double seconds, F&& f) {
  // The call holds the shared flag, not just the controller's address, so one that comes due after
  // destruction reads false and touches nothing else.
  main_.postAfter(Seconds(seconds), [alive = alive_, f = std::forward<F>(f)] {
    if (*alive) f();
  });
}

void HotkeyRecorderController::changed() {
  if (onChange) onChange();
}

// Keys pressed while recording may be text typed into the wrong field, so no line names a key:
// only a combination being saved, which the field then shows, is written out.

void HotkeyRecorderController::toggleRecording() {
  log::line(std::string("🎬 Toggle recording: current=") + (recording_ ? "true" : "false"));
  if (recording_)
    stopRecording();
  else
    startRecording();
}

void HotkeyRecorderController::startRecording() {
  log::line("🎯 HotkeyRecorderView: Starting recording session...");
  if (recording_) {
    log::line("⚠️ HotkeyRecorderView: Already recording, ignoring start request");
    return;
  }
  // Set before the hooks run, so a hook that calls back into startRecording() ends at the check
  // above.
  recording_ = true;
  recordedKeys_.clear();
  refusal_.clear();
  std::uint64_t session = ++session_;
  log::line("🔧 HotkeyRecorderView: Calling HotkeyManager.startRecordingMode()");
  if (hooks_.startRecordingMode) hooks_.startRecordingMode();
  log::line("✅ HotkeyRecorderView: Recording mode started in HotkeyManager");
  if (hooks_.clearFocus) hooks_.clearFocus();
  // The time runs from the start and presses do not extend it: a combination pressed at 14.8 s
  // would be saved at 15.4 s, but the session ends unsaved at 15. If session 1 stops early and
  // session 2 starts at 10 s, the first timer finds number 2 and leaves it running.
  after(kTimeout, [this, session] {
    if (recording_ && session_ == session) {
      log::line("⏰ HotkeyRecorderView: Recording timeout");
      stopRecording();
    }
  });
  log::line("🎪 HotkeyRecorderView: Recording session active");
  changed();
}

void HotkeyRecorderController::stopRecording() {
  log::line("🛑 HotkeyRecorderView: Stopping recording session...");
  if (!recording_) {
    log::line("⚠️ HotkeyRecorderView: Not recording, ignoring stop request");
    return;
  }
  recording_ = false;
  // Emptying the text also disarms a save that is still waiting.
  recordedKeys_.clear();
  log::line("🔧 HotkeyRecorderView: Calling HotkeyManager.stopRecordingMode()");
  if (hooks_.stopRecordingMode) hooks_.stopRecordingMode();
  // Runs even when the field is gone by then: the desktop needs its hotkeys back.
  main_.postAfter(Seconds(kRefreshDelay), [refresh = hooks_.refreshAll] {
    log::line("🔄 HotkeyRecorderView: Triggering full hotkey refresh from ProfileManager");
    if (refresh) refresh();
  });
  log::line("✅ HotkeyRecorderView: Recording mode stopped, will refresh hotkeys");
  log::line("✋ HotkeyRecorderView: Recording session ended");
  changed();
}

void HotkeyRecorderController::processKey(Keysym keysym, std::uint32_t modifiers) {
  if (!recording_) {
    log::line("🚫 HotkeyRecorderView: Not recording, ignoring key event");
    return;
  }
  // Tested before the modifiers, so Escape cancels with or without them and can never be recorded.
  if (keysym == kEscape) {
    log::line("❌ HotkeyRecorderView: Escape pressed - canceling");
    stopRecording();
    return;
  }
  // Bits outside hotkey_modifier::all do not count as a held modifier. An ignored press leaves
  // recordedKeys_ alone, so a combination already waiting is still saved.
  if ((modifiers & hotkey_modifier::all) == 0 && !acceptsBareKeys) {
    log::line("⚠️ HotkeyRecorderView: No modifier keys - ignoring");
    return;
  }
  // Owners that take bare keys run their own checks; the others keep off the keys programs use.
  if (!acceptsBareKeys)
    if (auto why = shortcutRefusal(keysym, modifiers & hotkey_modifier::all)) {
      log::line("🚫 HotkeyRecorderView: Combination left to other programs - ignoring");
      refusal_ = *why;
      // Unlike an ignored press, a refused one drops the waiting combination, because its save no
      // longer finds the same text.
      recordedKeys_.clear();
      changed();
      return;
    }
  auto text = codec_(keysym, modifiers & hotkey_modifier::all);
  if (!text) {
    log::line("❓ HotkeyRecorderView: Unknown key - ignoring");
    return;
  }
  log::line("✨ HotkeyRecorderView: Built shortcut, saving it if no other follows");
  refusal_.clear();
  recordedKeys_ = *text;
  // With one combination pressed at 0 s and another at 0.4 s, the call at 0.6 s finds a different
  // text and does nothing; the one at 1.0 s saves the second.
  after(kSaveDelay, [this, session = session_, t = *text] { save(session, t); });
  changed();
}

void HotkeyRecorderController::save(std::uint64_t session, const std::string& text) {
  if (!recording_ || session_ != session || recordedKeys_ != text) return;
  log::line("💾 HotkeyRecorderView: Saving shortcut: " + text);
  shortcut_ = text;
  // The old reason belonged to the previous text; a later registration round supplies a new one if
  // there is a problem.
  registrationProblem_.clear();
  // The owner must hear of the new text before the session stops, since the refresh queued by the
  // stop registers hotkeys from the store.
  if (onShortcutChanged_) onShortcutChanged_(shortcut_);
  log::line("📤 HotkeyRecorderView: Shortcut saved, stopping recording");
  stopRecording();
}

void HotkeyRecorderController::clearShortcut() {
  log::line("🧹 Clearing shortcut...");
  // The refresh this queues runs 0.1 s later, after the owner has been told below that the
  // shortcut is gone.
  if (recording_) stopRecording();
  shortcut_.reset();
  recordedKeys_.clear();
  registrationProblem_.clear();
  if (onShortcutChanged_) onShortcutChanged_(shortcut_);
  log::line("✨ Shortcut cleared");
  changed();
}

void HotkeyRecorderController::disappear() {
  log::line("👋 HotkeyRecorderView disappearing");
  if (recording_) stopRecording();
}

void HotkeyRecorderController::updateRegistrationProblem() {
  std::string problem =
      shortcut_ && hooks_.registrationProblem ? hooks_.registrationProblem(*shortcut_) : std::string();
  // A registration round that leaves the reason unchanged causes no redraw.
  if (problem == registrationProblem_) return;
  registrationProblem_ = std::move(problem);
  changed();
}

// Does not call onShortcutChanged_, so a change from outside is not echoed to the owner. A running
// session goes on and may still replace the new value.
void HotkeyRecorderController::setShortcut(std::optional<std::string> shortcut) {
  if (shortcut == shortcut_) return;
  shortcut_ = std::move(shortcut);
  registrationProblem_ =
      shortcut_ && hooks_.registrationProblem ? hooks_.registrationProblem(*shortcut_) : std::string();
  changed();
}

std::string HotkeyRecorderController::text() const {
  // The stored shortcut stays untouched during a session, so cancelling brings its text back.
  if (recording_) return recordedKeys_.empty() ? "Press keys..." : shortcutDisplayText(recordedKeys_);
  return shortcut_ ? shortcutDisplayText(*shortcut_) : "Click to record";
}

std::string HotkeyRecorderController::note() const {
  // A refusal is shown only during its session; the next start clears it.
  if (recording_) return refusal_;
  return shortcut_ ? registrationProblem_ : std::string();
}

std::string HotkeyRecorderController::toolTip() const {
  return recording_ ? "Recording active - Press your hotkey combination (ESC to cancel)"
                    : "Click to record a new hotkey - This will clear focus from other fields";
}

}  // namespace lw
