/*
 * Supplies tab names and symbols, and reads and writes the panel's settings through the shared
 * Settings object. Reads fall back to the default carried by the setting and do not store it;
 * writes go straight through.
 */
#include "ui/main/compact_settings_model.h"

#include "base/settings.h"

namespace lw {

std::string_view CompactSettingsModel::title(Tab tab) {
  switch (tab) {
    case Tab::general:
      return "General";
    case Tab::shortcuts:
      return "Shortcuts";
    case Tab::accounts:
      return "Accounts";
    case Tab::advanced:
      return "Advanced";
  }
  // Reached only by a value outside the enumeration, which is treated as the general tab.
  return "General";
}

std::string_view CompactSettingsModel::symbol(Tab tab) {
  switch (tab) {
    case Tab::general:
      return "gearshape";
    case Tab::shortcuts:
      return "keyboard";
    case Tab::accounts:
      return "person.crop.circle";
    case Tab::advanced:
      return "terminal";
  }
  return "gearshape";
}

// Presence is checked first so that a stored false counts: launchAtLogin reads true while missing,
// but false once false was stored.
bool CompactSettingsModel::value(const BoolSetting& setting) const {
  return settings_.contains(setting.key) ? settings_.boolValue(setting.key) : setting.defaultValue;
}

std::string CompactSettingsModel::value(const TextSetting& setting) const {
  return settings_.string(setting.key).value_or(std::string(setting.defaultValue));
}

double CompactSettingsModel::value(const NumberSetting& setting) const {
  return settings_.contains(setting.key) ? settings_.doubleValue(setting.key) : setting.defaultValue;
}

void CompactSettingsModel::setValue(const BoolSetting& setting, bool value) { settings_.setBool(setting.key, value); }

void CompactSettingsModel::setValue(const TextSetting& setting, std::string_view value) {
  settings_.setString(setting.key, value);
}

void CompactSettingsModel::setValue(const NumberSetting& setting, double value) {
  settings_.setDouble(setting.key, value);
}

// Writes the defaults as values instead of removing the keys, so afterwards every shortcut key
// exists in the settings.
void CompactSettingsModel::resetShortcutsToDefaults() {
  for (const ShortcutRow& row : kShortcutRows) setValue(row.setting, row.setting.defaultValue);
}

}  // namespace lw
