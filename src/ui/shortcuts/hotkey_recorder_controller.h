#pragma once
// The state of the workspace hotkey field, free of Qt: a recording session takes the field's own
// key presses, writes the last combination that stays unchanged for 0.6 s, and hands the desktop's
// hotkeys back with a full refresh when it ends. Key codes are never logged.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/observers.h"
#include "platform/hotkeys/hotkey_backend.h"

namespace lw {

class Executor;

// Turns a pressed key and its modifiers into the stored text; no value for a key that cannot be
// recorded. At least one modifier is held, unless the controller accepts bare keys.
using HotkeyCodec = std::function<std::optional<std::string>(Keysym keysym, std::uint32_t modifiers)>;

// The stored text: "⌃⌥⇧⌘" in that order, then the key's label ("⇧⌘K", "⌃⌘←"). Users read it
// through `shortcutDisplayText`.
std::optional<std::string> workspaceHotkeyText(Keysym keysym, std::uint32_t modifiers);

struct HotkeyRecorderHooks {
  std::function<void()> startRecordingMode;  // suspends the workspace and browser grabs
  std::function<void()> stopRecordingMode;   // ends recording mode; a full refresh follows
  std::function<void()> refreshAll;          // registers every workspace hotkey from the store again
  std::function<void()> clearFocus;          // takes keyboard focus away from other fields
  // Why a saved text could not be grabbed ("Used by another application"), empty when it was;
  // and a subscription to the end of every registration round. Either may be empty.
  std::function<std::string(const std::string& text)> registrationProblem;
  std::function<Subscription(std::function<void()>)> observeRegistrations;
};

class HotkeyRecorderController {
 public:
  static constexpr Keysym kEscape = 0xff1b;

  HotkeyRecorderController(Executor& main, HotkeyRecorderHooks hooks, std::optional<std::string> shortcut,
                           std::function<void(const std::optional<std::string>&)> onShortcutChanged,
                           HotkeyCodec codec = workspaceHotkeyText);
  ~HotkeyRecorderController();

  HotkeyRecorderController(const HotkeyRecorderController&) = delete;
  HotkeyRecorderController& operator=(const HotkeyRecorderController&) = delete;

  void toggleRecording();
  void startRecording();
  void stopRecording();
  // A key pressed on the field while it records.
  void processKey(Keysym keysym, std::uint32_t modifiers);
  // "Clear" in the confirmation.
  void clearShortcut();
  // The field goes away: a running session ends unsaved.
  void disappear();
  // The binding changed from outside.
  void setShortcut(std::optional<std::string> shortcut);

  bool isRecording() const { return recording_; }
  const std::string& recordedKeys() const { return recordedKeys_; }
  const std::optional<std::string>& shortcut() const { return shortcut_; }
  std::string text() const;
  std::string toolTip() const;
  // Shown under the field: why the last press was refused while recording, else why the saved
  // hotkey could not be registered; empty when all is well.
  std::string note() const;
  // Asks the hooks again why the saved hotkey could not be registered.
  void updateRegistrationProblem();
  bool showsClearButton() const { return shortcut_ && !recording_; }

  // Told after every change of what the field shows.
  std::function<void()> onChange;
  // Lets a key without modifiers through to the codec, for owners whose own checks decide.
  bool acceptsBareKeys = false;

  static constexpr const char* kClearTitle = "Clear Hotkey";
  static constexpr const char* kClearMessage = "Are you sure you want to clear this hotkey?";
  static constexpr const char* kClearToolTip = "Clear hotkey";

 private:
  void save(std::uint64_t session, const std::string& text);
  void changed();
  template <class F>
  void after(double seconds, F&& f);

  Executor& main_;
  HotkeyRecorderHooks hooks_;
  std::optional<std::string> shortcut_;
  std::function<void(const std::optional<std::string>&)> onShortcutChanged_;
  HotkeyCodec codec_;
  bool recording_ = false;
  std::string recordedKeys_;
  std::string refusal_;
  std::string registrationProblem_;
  // Each session has its own number, so a late timeout or save of an earlier one does nothing.
  std::uint64_t session_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Subscription registrations_;
};

}  // namespace lw
