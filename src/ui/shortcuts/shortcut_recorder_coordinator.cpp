#include "ui/shortcuts/shortcut_recorder_coordinator.h"

#include <algorithm>
#include <array>

#include "base/executor.h"
#include "base/settings.h"

namespace lw {

ShortcutRecorderCoordinator::ShortcutRecorderCoordinator(Settings& settings, Executor& main, std::string defaultsKey,
                                                         std::function<void(const Value&)> setBinding)
    : settings_(settings), main_(main), key_(std::move(defaultsKey)), setBinding_(std::move(setBinding)) {}

void ShortcutRecorderCoordinator::store(const Value& value) {
  if (value)
    settings_.setJson(key_, value->toJson());
  else
    settings_.remove(key_);
}

ShortcutRecorderCoordinator::Value ShortcutRecorderCoordinator::initialLoad(const Value& binding) {
  isProgrammaticUpdate_ = true;
  if (binding) {
    // A built-in default passed in by the row reaches the settings this way.
    current_ = binding;
    store(binding);
  } else if (auto stored = settings_.object(key_)) {
    current_ = AppShortcut::fromJson(*stored);  // unreadable counts as none and stays untouched
  }
  isProgrammaticUpdate_ = false;
  isInitialLoad_ = false;
  return current_;
}

ShortcutRecorderCoordinator::Value ShortcutRecorderCoordinator::userChanged(const Value& value) {
  if (isInitialLoad_ || isProgrammaticUpdate_) return current_;
  if (value && isSystemShortcut(*value)) {
    // The earlier shortcut stays in the field, the settings and the binding.
    main_.post([this, refused = *value] {
      if (onRefused) onRefused(refused);
    });
    return current_;
  }
  current_ = value;
  store(value);
  main_.post([set = setBinding_, value] {
    if (set) set(value);
  });
  return current_;
}

std::optional<ShortcutRecorderCoordinator::Value> ShortcutRecorderCoordinator::bindingChanged(const Value& binding) {
  if (binding == current_) return std::nullopt;
  if (!binding) return std::nullopt;  // an empty binding never clears the field
  isProgrammaticUpdate_ = true;
  current_ = binding;
  store(binding);
  isProgrammaticUpdate_ = false;
  return current_;
}

bool ShortcutRecorderCoordinator::isSystemShortcut(const AppShortcut& value) {
  // a s f z x c v § b q w r t o u i p l ,
  static constexpr std::array<Keysym, 19> kReserved{'a', 's', 'f', 'z', 'x', 'c', 'v', 0xa7, 'b', 'q',
                                                    'w', 'r', 't', 'o', 'u', 'i', 'p', 'l',  ','};
  return value.modifierFlags == app_shortcut_flag::command &&
         std::find(kReserved.begin(), kReserved.end(), value.keyCode) != kReserved.end();
}

std::string ShortcutRecorderCoordinator::systemShortcutMessage(const AppShortcut& value) {
  // The display text knows no comma or section key; both are among the refused ones.
  std::string name = value.displayText();
  if (value.keyCode == ',' || value.keyCode == 0xa7) name = std::string("⌘") + (value.keyCode == ',' ? "," : "§");
  return "The shortcut '" + name +
         "' is reserved by the desktop and cannot be used.\n\nPlease try a different combination, such as:\n"
         "• Super + Shift + Letter\n• Control + Super + Letter\n• Option + Shift + Letter";
}

}  // namespace lw
