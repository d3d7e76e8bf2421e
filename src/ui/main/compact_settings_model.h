#pragma once
// The settings of the compact settings panel: its tabs, every key with its default, the options of
// its pickers and the shortcut reset. A missing key reads as its default and nothing is written
// until the user changes a control. Nothing else in the application reads these keys; the colour
// scheme goes through the appearance manager. Qt-free.

#include <array>
#include <string>
#include <string_view>

#include "ui/settings/appearance_manager.h"

namespace lw {

class Settings;

class CompactSettingsModel {
 public:
  enum class Tab { general, shortcuts, accounts, advanced };
  static constexpr std::array<Tab, 4> kTabs{Tab::general, Tab::shortcuts, Tab::accounts, Tab::advanced};
  static std::string_view title(Tab tab);
  static std::string_view symbol(Tab tab);

  struct BoolSetting {
    std::string_view key;
    bool defaultValue;
  };
  struct TextSetting {
    std::string_view key;
    std::string_view defaultValue;
  };
  struct NumberSetting {
    std::string_view key;
    double defaultValue;
  };

  // General.
  static constexpr BoolSetting kLaunchAtLogin{"launchAtLogin", true};
  static constexpr BoolSetting kShowMenuBarIcon{"showMenuBarIcon", true};  // declared, never shown
  static constexpr TextSetting kAppSwitcherStyle{"appSwitcherStyle", "Modern"};
  static constexpr std::array<std::string_view, 3> kAppSwitcherStyles{"Modern", "Classic", "Compact"};
  static constexpr BoolSetting kShowAppPreviews{"showAppPreviews", true};
  static constexpr NumberSetting kAnimationSpeed{"animationSpeed", 1.0};
  static constexpr double kAnimationSpeedMinimum = 0.5;
  static constexpr double kAnimationSpeedMaximum = 2.0;
  static constexpr BoolSetting kSoundEffects{"soundEffects", false};

  // Shortcuts: display texts only. They live under the panel's own keys, because "quickSwitch" and
  // "workspaceSwitcher" hold the shell's recorded global hotkeys, which text must never replace.
  struct ShortcutRow {
    std::string_view title;
    TextSetting setting;
  };
  static constexpr std::array<ShortcutRow, 4> kShortcutRows{{
      {"Primary App Switcher", {"compactSettings.primarySwitcher", "\u2318Tab"}},
      {"Quick Switch Mode", {"compactSettings.quickSwitch", "\u2318;"}},
      {"Workspace Switcher", {"compactSettings.workspaceSwitcher", "\u2303\u2318\u2192"}},
      {"Open Settings", {"compactSettings.settingsShortcut", "\u2318,"}},
  }};

  // Accounts: the switches are view state, never stored, and connect to nothing.
  struct AccountRow {
    std::string_view name;
    std::string_view symbol;
  };
  static constexpr std::array<AccountRow, 5> kAccountRows{{{"Google Workspace", "globe"},
                                                           {"Microsoft 365", "building.2"},
                                                           {"Notion", "doc.text"},
                                                           {"Slack", "message"},
                                                           {"Zoom", "video"}}};
  static constexpr BoolSetting kContextSwitching{"contextSwitching", true};
  static constexpr TextSetting kSyncFrequency{"syncFrequency", "Every 15 min"};
  static constexpr std::array<std::string_view, 4> kSyncFrequencies{"Every 5 min", "Every 15 min", "Every 30 min",
                                                                    "Hourly"};

  // Advanced. "analytics" is the panel's own switch, not the analytics consent.
  static constexpr BoolSetting kDebugMode{"debugMode", false};
  static constexpr BoolSetting kBetaFeatures{"betaFeatures", false};
  static constexpr TextSetting kPerformanceMode{"performanceMode", "Balanced"};
  static constexpr std::array<std::string_view, 3> kPerformanceModes{"Power Saver", "Balanced", "Performance"};
  static constexpr BoolSetting kAnalytics{"analytics", false};

  CompactSettingsModel(Settings& settings, AppearanceManager& appearance)
      : settings_(settings), appearance_(appearance) {}

  bool value(const BoolSetting& setting) const;
  std::string value(const TextSetting& setting) const;
  double value(const NumberSetting& setting) const;
  void setValue(const BoolSetting& setting, bool value);
  void setValue(const TextSetting& setting, std::string_view value);
  void setValue(const NumberSetting& setting, double value);

  AppearanceManager::ColorSchemeMode colorSchemeMode() const { return appearance_.getColorSchemeMode(); }
  void setColorSchemeMode(AppearanceManager::ColorSchemeMode mode) { appearance_.setColorSchemeMode(mode); }

  // "Reset to Defaults": the four shortcut texts back to their defaults.
  void resetShortcutsToDefaults();

 private:
  Settings& settings_;
  AppearanceManager& appearance_;
};

}  // namespace lw
