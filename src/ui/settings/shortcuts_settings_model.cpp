/*
 * Keeps one value per row and passes it on to that row's recorder, if one is attached. Values come
 * in two ways: loading and resetting push them out to the recorders, while recorderReported takes
 * in what a recorder sends back.
 */
#include "ui/settings/shortcuts_settings_model.h"

#include "base/settings.h"

namespace lw {

const std::array<ShortcutsSettingsModel::Row, ShortcutsSettingsModel::kRowCount>& ShortcutsSettingsModel::rows() {
  static const std::array<Row, kRowCount> kRows{{
      {"quickSwitch", "Quick Switch", "Switch back to the last used workspace", true},
      {"workspaceSwitcher", "Workspace Switcher", "Move between different workspaces", true},
      {"newProfile", "New Workspace", "Create a new workspace", false},
      {"captureCurrentSetup", "Capture Current Setup", "Capture your current window arrangement", false},
      {"openSettings", "Open Settings", "Open the preferences window", false},
      {"hideApp", "Hide Larchwise", "Hide the application window", false},
      {"quitApp", "Quit Larchwise", "Exit the application", false},
  }};
  return kRows;
}

ShortcutsSettingsModel::Value ShortcutsSettingsModel::builtInDefault(std::string_view key) {
  return GlobalHotKeyManager::builtInDefault(key);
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
    // The recorder must forget its shortcut before the reload. If it still showed the default, the
    // same value would count as no change and would not be stored again.
    if (recorders_[row]) recorders_[row]->keyRemoved();
  }
  loadShortcuts();
}

void ShortcutsSettingsModel::recorderReported(std::size_t row, const Value& value) {
  // A report arrives late, so it counts only if the recorder still shows that value. Say the user
  // clears a row and a reload restores its default first: the late empty report no longer matches
  // and is dropped. Without a recorder, the report is taken as it is.
  if (recorders_[row] && recorders_[row]->shown() != value) return;
  values_[row] = value;
}

}  // namespace lw
