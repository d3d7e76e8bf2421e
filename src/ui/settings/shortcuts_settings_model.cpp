#include "ui/settings/shortcuts_settings_model.h"

#include "base/settings.h"

namespace lw {

namespace {

constexpr Keysym kSemicolon = 0x3b;
constexpr Keysym kComma = 0x2c;
constexpr Keysym kRight = 0xff53;

}  // namespace

const std::array<ShortcutsSettingsModel::Row, ShortcutsSettingsModel::kRowCount>& ShortcutsSettingsModel::rows() {
  static const std::array<Row, kRowCount> kRows{{
      {"quickSwitch", "Quick Switch", "Switch back to the last used workspace", true},
      {"workspaceSwitcher", "Workspace Switcher", "Move between different workspaces", true},
      {"newProfile", "New Profile", "Create a new browser profile", false},
      {"captureCurrentSetup", "Capture Current Setup", "Capture your current window arrangement", false},
      {"openSettings", "Open Settings", "Open the preferences window", false},
      {"hideApp", "Hide Larchwise", "Hide the application window", false},
      {"quitApp", "Quit Larchwise", "Exit the application", false},
  }};
  return kRows;
}

ShortcutsSettingsModel::Value ShortcutsSettingsModel::builtInDefault(std::string_view key) {
  using namespace app_shortcut_flag;
  if (key == "quickSwitch") return AppShortcut{kSemicolon, command};
  if (key == "workspaceSwitcher") return AppShortcut{kRight, control | command};
  if (key == "newProfile") return AppShortcut{'n', shift | command};
  if (key == "captureCurrentSetup") return AppShortcut{'c', option | command};
  if (key == "openSettings") return AppShortcut{kComma, command};
  return std::nullopt;
}

ShortcutsSettingsModel::Value ShortcutsSettingsModel::storedShortcut(const Settings& settings, std::string_view key) {
  auto stored = settings.object(key);
  return stored ? AppShortcut::fromJson(*stored) : std::nullopt;
}

void ShortcutsSettingsModel::setValue(std::size_t row, const Value& value) {
  values_[row] = value;
  if (recorders_[row]) recorders_[row]->bindingChanged(value);
}

void ShortcutsSettingsModel::loadShortcuts() {
  for (std::size_t row = 0; row < kRowCount; ++row) {
    const auto key = rows()[row].key;
    Value value = storedShortcut(settings_, key);
    if (!value) value = builtInDefault(key);
    setValue(row, value);
  }
}

void ShortcutsSettingsModel::resetToDefaults() {
  for (std::size_t row = 0; row < kRowCount; ++row) {
    settings_.remove(rows()[row].key);
    if (recorders_[row]) recorders_[row]->keyRemoved();
  }
  loadShortcuts();
}

void ShortcutsSettingsModel::recorderReported(std::size_t row, const Value& value) {
  if (recorders_[row] && recorders_[row]->shown() != value) return;
  values_[row] = value;
}

}  // namespace lw
