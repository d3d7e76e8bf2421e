/*
 * Maps each tab to its title and its symbol name, and turns a title back into a tab by comparing
 * the text with each title in window order. Both directions use rawValue, so they cannot disagree.
 */
#include "ui/settings/settings_tab.h"

namespace lw {

std::string_view rawValue(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::general:
      return "General";
    case SettingsTab::shortcuts:
      return "Shortcuts";
    case SettingsTab::sync:
      return "Sync";
    case SettingsTab::integrations:
      return "Integrations";
    case SettingsTab::privacy:
      return "Privacy";
    case SettingsTab::about:
      return "About";
    case SettingsTab::development:
      return "Development";
  }
  // Reached only by a value outside the enum. Leaving out a default case lets the compiler warn
  // when a new tab has no title.
  return "General";
}

std::string_view symbolName(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::general:
      return "gearshape";
    case SettingsTab::shortcuts:
      return "keyboard";
    case SettingsTab::sync:
      return "icloud.fill";
    case SettingsTab::integrations:
      return "puzzlepiece.fill";
    case SettingsTab::privacy:
      return "lock.fill";
    case SettingsTab::about:
      return "info.circle";
    case SettingsTab::development:
      return "hammer";
  }
  return "gearshape";
}

std::optional<SettingsTab> settingsTabFromRawValue(std::string_view text) {
  for (SettingsTab tab : kAllSettingsTabs)
    if (rawValue(tab) == text) return tab;
  return std::nullopt;
}

}  // namespace lw
