#pragma once
// The tabs of the settings window. The raw value is the tab's title wherever a tab is shown or
// named; a pending tab travels through the app state by this text. Qt-free.

#include <array>
#include <optional>
#include <string_view>

namespace lw {

enum class SettingsTab { general, shortcuts, sync, integrations, privacy, about, development };

// Every tab in the window's order; the last is never listed in the sidebar.
inline constexpr std::array<SettingsTab, 7> kAllSettingsTabs{
    SettingsTab::general, SettingsTab::shortcuts, SettingsTab::sync,       SettingsTab::integrations,
    SettingsTab::privacy, SettingsTab::about,     SettingsTab::development};

std::string_view rawValue(SettingsTab tab);
// The symbol drawn for the tab (a name of the symbol catalogue).
std::string_view symbolName(SettingsTab tab);
// Exactly one of the titles; anything else is no tab.
std::optional<SettingsTab> settingsTabFromRawValue(std::string_view text);

}  // namespace lw
