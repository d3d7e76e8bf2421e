/*
 * Decides what one shortcut field shows and keeps its current value, the stored entry and the
 * row's binding in step. initialLoad() has to run first, because edits are ignored until it has
 * finished. After that the user's edits come through userChanged(), and changes from outside
 * through bindingChanged() or keyRemoved(). The current value and the settings change at once,
 * while the binding and the refusal callback are reached through tasks posted to the main
 * executor.
 */
#include "ui/shortcuts/shortcut_recorder_coordinator.h"

#include <algorithm>
#include <array>

#include "base/executor.h"
#include "base/log.h"
#include "base/settings.h"
#include "hotkeys/hotkey_text.h"

namespace lw {

namespace {

// What the lines show of a value. Keys pressed without Control, Alt or Super may be text typed into
// the wrong field, so they are not written out.
std::string loggable(const ShortcutRecorderCoordinator::Value& value) {
  if (!value) return "nil";
  using namespace app_shortcut_flag;
  // Shift alone does not count as a modifier here: Shift+A is ordinary typing and stays hidden,
  // while Ctrl+A is written out.
  if ((value->modifierFlags & (command | option | control)) == 0) return "(keys not shown)";
  return value->displayText();
}

const char* tf(bool b) { return b ? "true" : "false"; }

// An unreadable stored value counts as none and stays untouched.
ShortcutRecorderCoordinator::Value storedShortcut(const Settings& settings, const std::string& key) {
  if (auto object = settings.object(key)) return AppShortcut::fromJson(*object);
  return std::nullopt;
}

}  // namespace

ShortcutRecorderCoordinator::ShortcutRecorderCoordinator(Settings& settings, Executor& main, std::string defaultsKey,
                                                         std::function<void(const Value&)> setBinding)
    : settings_(settings), main_(main), key_(std::move(defaultsKey)), setBinding_(std::move(setBinding)) {}

// No value removes the key instead of storing an empty entry, so a later load finds nothing.
void ShortcutRecorderCoordinator::store(const Value& value) {
  if (value)
    settings_.setJson(key_, value->toJson());
  else
    settings_.remove(key_);
}

ShortcutRecorderCoordinator::Value ShortcutRecorderCoordinator::initialLoad(const Value& binding) {
  // While this flag is up, userChanged() takes a reported change for an echo of the load and skips
  // it.
  isProgrammaticUpdate_ = true;
  log::line("📥 [makeNSView] Loading initial value for " + key_);
  log::line("   - Binding value: " + loggable(binding));
  if (binding) {
    // A built-in default passed in by the row reaches the settings this way.
    log::line("   - Using binding value: " + loggable(binding));
    current_ = binding;
    store(binding);
  } else if (Value stored = storedShortcut(settings_, key_)) {
    log::line("   - Loaded from UserDefaults: " + loggable(stored));
    current_ = stored;
  } else {
    log::line("   - No saved value found");
  }
  isProgrammaticUpdate_ = false;
  // Lowered once and not raised again: from here on userChanged() accepts edits.
  isInitialLoad_ = false;
  log::line("✅ [makeNSView] Initial load complete for " + key_ + ", current value: " + loggable(current_));
  return current_;
}

ShortcutRecorderCoordinator::Value ShortcutRecorderCoordinator::userChanged(const Value& value) {
  log::line("🔔 [changeHandler] Triggered for " + key_);
  log::line("   - New value: " + loggable(value));
  log::line(std::string("   - isInitialLoad: ") + tf(isInitialLoad_));
  log::line(std::string("   - isProgrammaticUpdate: ") + tf(isProgrammaticUpdate_));
  if (isInitialLoad_ || isProgrammaticUpdate_) {
    log::line("   ⏭️ Skipping (initial load or programmatic update)");
    return current_;
  }
  // Only a recorded value can be refused; clearing the field passes this test.
  if (value && isSystemShortcut(*value)) {
    log::line("🚫 Rejecting system shortcut: " + loggable(value));
    // The earlier shortcut stays in the field, the settings and the binding.
    main_.post([this, refused = *value] {
      // The callback is looked up when the task runs, after the caller has had the earlier value
      // back to show. The refused value travels as a copy, because current_ never receives it.
      if (onRefused) onRefused(refused);
    });
    return current_;
  }
  // Set before the binding hears of it: when the row passes the same value back through
  // bindingChanged(), it equals current_ and is skipped.
  current_ = value;
  store(value);
  if (value) {
    log::line("✅ Saved shortcut to UserDefaults: " + key_ + " = " + loggable(value));
  } else {
    log::line("🗑️ Cleared shortcut from UserDefaults: " + key_);
  }
  log::line("   📤 Updating binding to: " + loggable(value));
  // The task carries its own copies of the setter and the value and does not touch this object.
  main_.post([set = setBinding_, value] {
    if (set) set(value);
  });
  return current_;
}

// The outer optional says whether the field must change at all, the inner one is the value. Since
// an empty binding is skipped, an answer given here holds a shortcut.
std::optional<ShortcutRecorderCoordinator::Value> ShortcutRecorderCoordinator::bindingChanged(const Value& binding) {
  log::line("🔄 [updateNSView] Called for " + key_);
  log::line("   - Current view value: " + loggable(current_));
  log::line("   - New binding value: " + loggable(binding));
  if (binding == current_) {
    log::line("   ⏭️ Skipping (values are equivalent)");
    return std::nullopt;
  }
  if (!binding) {
    // An empty binding never clears the field.
    log::line("   ⚠️ Skipping nil binding update - view already has value from UserDefaults");
    log::line("      (this keeps a shortcut from being cleared while the field is being set up)");
    return std::nullopt;
  }
  log::line("   ⚙️ Updating view (setting isProgrammaticUpdate = true)");
  isProgrammaticUpdate_ = true;
  current_ = binding;
  store(binding);
  isProgrammaticUpdate_ = false;
  log::line("   ✅ View updated (isProgrammaticUpdate = false)");
  return current_;
}

// The settings are left alone, as the entry is already gone. With no current value nothing is
// posted, so a second call has no effect.
void ShortcutRecorderCoordinator::keyRemoved() {
  if (!current_) return;
  log::line("🗑️ Stored shortcut removed for " + key_);
  current_ = std::nullopt;
  main_.post([set = setBinding_] {
    if (set) set(std::nullopt);
  });
}

bool ShortcutRecorderCoordinator::isSystemShortcut(const AppShortcut& value) {
  // a s f z x c v § b q w r t o u i p l ,
  static constexpr std::array<Keysym, 19> kReserved{'a', 's', 'f', 'z', 'x', 'c', 'v', 0xa7, 'b', 'q',
                                                    'w', 'r', 't', 'o', 'u', 'i', 'p', 'l',  ','};
  if (shortcutRefusal(value.keyCode, GlobalHotKeyManager::carbonModifiers(value.modifierFlags))) return true;
  // The flags must equal Super exactly: Super+C is reserved, while Super+Shift+C passes this test
  // and depends on the one above alone.
  return value.modifierFlags == app_shortcut_flag::command &&
         std::find(kReserved.begin(), kReserved.end(), value.keyCode) != kReserved.end();
}

std::string ShortcutRecorderCoordinator::systemShortcutMessage(const AppShortcut& value) {
  const std::string name = value.displayText();
  // Expects a value that was refused: it repeats only the first test of isSystemShortcut() and
  // puts any other case down to the desktop.
  const bool otherPrograms =
      shortcutRefusal(value.keyCode, GlobalHotKeyManager::carbonModifiers(value.modifierFlags)).has_value();
  return "The shortcut '" + name + "' is " + (otherPrograms ? "used by other programs" : "reserved by the desktop") +
         " and cannot be used.\n\nPlease try a different combination, such as:\n"
         "• Super+Shift+Letter\n• Ctrl+Super+Letter\n• Alt+Shift+Letter";
}

}  // namespace lw
