#pragma once
// The seven app-wide hotkeys (open settings, quick switch, workspace switcher, capture, new
// workspace, hide, quit): each read from the user defaults under its key, grabbed with signature 0
// and a fixed id, and re-registered whenever the user defaults change.
//
// Stored form under each key: a JSON object {"KeyCode": <X keysym>, "ModifierFlags": <flags>}, the
// flags in the bits the stored shortcuts have always used: ⌘ 0x100000, ⌥ 0x80000, ⌃ 0x40000,
// ⇧ 0x20000. An absent key, a mistyped value or any other flag bit reads as no shortcut.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/observers.h"
#include "platform/hotkeys/hotkey_backend.h"

namespace lw {

class Executor;
class Settings;

namespace app_shortcut_flag {
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t shift = 0x20000;
}  // namespace app_shortcut_flag

struct AppShortcut {
  Keysym keyCode = 0;
  std::uint64_t modifierFlags = 0;
  bool operator==(const AppShortcut&) const = default;

  static std::optional<AppShortcut> fromJson(const json::Json& j);
  json::Json toJson() const;
  // The desktop's form ("Ctrl+Super+K"); "Not Set" without a key.
  std::string displayText() const;
};

class GlobalHotKeyManager {
 public:
  using Action = std::function<void()>;
  enum Id : std::uint32_t {
    openSettings = 1,
    quickSwitch = 2,
    workspaceSwitcher = 3,
    captureCurrentSetup = 4,
    newProfile = 5,
    hideApp = 6,
    quitApp = 7,
  };
  static constexpr std::uint32_t kSignature = 0;

  // Claims signature 0 on the backend and re-registers on every change of the settings.
  GlobalHotKeyManager(HotkeyBackend& backend, Settings& settings, Executor& main);
  ~GlobalHotKeyManager();
  GlobalHotKeyManager(const GlobalHotKeyManager&) = delete;
  GlobalHotKeyManager& operator=(const GlobalHotKeyManager&) = delete;

  void registerSettingsHotkey(Action action) { registerHotkey(openSettings, std::move(action)); }
  void registerQuickSwitchHotkey(Action action) { registerHotkey(quickSwitch, std::move(action)); }
  void registerWorkspaceSwitcherHotkey(Action action) { registerHotkey(workspaceSwitcher, std::move(action)); }
  void registerCaptureSetupHotkey(Action action) { registerHotkey(captureCurrentSetup, std::move(action)); }
  void registerNewProfileHotkey(Action action) { registerHotkey(newProfile, std::move(action)); }
  void registerHideAppHotkey(Action action) { registerHotkey(hideApp, std::move(action)); }
  void registerQuitAppHotkey(Action action) { registerHotkey(quitApp, std::move(action)); }

  // Unregisters all, then registers again every hotkey that has an action.
  void registerAllHotkeys();
  void unregisterAllHotkeys();

  std::optional<AppShortcut> readShortcut(std::string_view key) const;
  static std::uint32_t carbonModifiers(std::uint64_t flags);
  static std::string_view key(Id id);

  // True for a press of signature 0; the action runs later on the main executor.
  bool handleHotkeyEvent(const HotkeyPress& press);
  void dispatchHotkey(std::uint32_t id);
  void handleUserDefaultsChange();

  bool isRegistered(Id id) const { return registered_[id - 1]; }

  // The shortcut a key has until the user records another: none for the hide and quit keys.
  static std::optional<AppShortcut> builtInDefault(std::string_view key);
  // Stores the built-in default under every key that holds nothing, so that the defaults work
  // from the first start on, not only once the shortcuts page has been opened.
  static void storeDefaultsWhereUnset(Settings& settings);

  // Why the last registration of a key's shortcut failed ("Used by another application"); empty
  // when it was grabbed, or there is nothing to grab.
  std::string problem(std::string_view key) const;
  // Told on the main thread after every registration.
  [[nodiscard]] Subscription observeRegistrations(std::function<void()> callback) {
    return registrationObservers_.add(std::move(callback));
  }
  static constexpr const char* kUsedElsewhere = "Used by another application";
  static constexpr const char* kLeftToPrograms = "Other programs use this combination";
  static constexpr const char* kNotRegistered = "This shortcut could not be registered";

 private:
  void registerHotkey(Id id, Action action);
  void grab(Id id, Action action);
  void release(Id id);

  HotkeyBackend& backend_;
  Settings& settings_;
  Executor& main_;
  std::array<Action, 7> callbacks_;
  std::array<bool, 7> registered_{};
  std::array<std::optional<AppShortcut>, 7> held_{};  // the keys of each grab held
  std::array<std::string, 7> problems_{};
  ObserverList<> registrationObservers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Subscription settingsChanges_;
};

}  // namespace lw
