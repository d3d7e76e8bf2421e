#pragma once
// The state of one app-wide shortcut field, free of Qt: it loads the shortcut from its binding or the
// stored entry, stores what the user records in the form the app-wide hotkeys read, and refuses the
// Super shortcuts the desktop keeps for standard commands, keeping the earlier shortcut.

#include <functional>
#include <optional>
#include <string>

#include "hotkeys/global_hotkey_manager.h"

namespace lw {

class Executor;
class Settings;

class ShortcutRecorderCoordinator {
 public:
  using Value = std::optional<AppShortcut>;

  // `setBinding` writes the embedding row's copy; it is always called later on `main`.
  ShortcutRecorderCoordinator(Settings& settings, Executor& main, std::string defaultsKey,
                              std::function<void(const Value&)> setBinding);

  // The value the field starts with: the binding's (stored under the key), else the stored one.
  Value initialLoad(const Value& binding);
  // The user recorded or cleared a shortcut. Answers the value the field shows afterwards.
  Value userChanged(const Value& value);
  // The binding changed from outside; answers the value to show, or nothing to keep the field as is.
  std::optional<Value> bindingChanged(const Value& binding);
  // Someone else removed the stored entry: the field empties, and the binding hears of it later.
  void keyRemoved();

  static bool isSystemShortcut(const AppShortcut& value);
  static std::string systemShortcutMessage(const AppShortcut& value);
  static constexpr const char* kSystemShortcutTitle = "System Shortcut Not Allowed";

  // Told on `main` after a refusal, with the refused value.
  std::function<void(const AppShortcut&)> onRefused;

  bool isInitialLoad() const { return isInitialLoad_; }
  bool isProgrammaticUpdate() const { return isProgrammaticUpdate_; }
  const Value& current() const { return current_; }

 private:
  void store(const Value& value);

  Settings& settings_;
  Executor& main_;
  std::string key_;
  std::function<void(const Value&)> setBinding_;
  Value current_;
  bool isInitialLoad_ = true;
  bool isProgrammaticUpdate_ = false;
};

}  // namespace lw
