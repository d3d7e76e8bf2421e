#pragma once
// The application's appearance mode (follow the system, always light, always dark), kept under
// "colorScheme". This is the mode's storage and its table; drawing the application in the chosen
// scheme arrives with the settings window, until then applying says so in a log line. Qt-free.

#include <array>
#include <optional>
#include <string_view>

namespace lw {

class Settings;

class AppearanceManager {
 public:
  enum class ColorSchemeMode { system, light, dark };
  static constexpr std::array<ColorSchemeMode, 3> kAllModes{ColorSchemeMode::system, ColorSchemeMode::light,
                                                            ColorSchemeMode::dark};
  static constexpr const char* kColorSchemeKey = "colorScheme";

  explicit AppearanceManager(Settings& settings) : settings_(settings) {}
  AppearanceManager(const AppearanceManager&) = delete;
  AppearanceManager& operator=(const AppearanceManager&) = delete;

  static std::string_view rawValue(ColorSchemeMode mode);  // "system", "light", "dark"
  static std::optional<ColorSchemeMode> modeFromRawValue(std::string_view text);
  static std::string_view label(ColorSchemeMode mode);   // "System", "Light", "Dark"
  static std::string_view symbol(ColorSchemeMode mode);  // the catalogue's symbol name

  // The stored mode; nothing stored or an unknown text reads as system.
  ColorSchemeMode getColorSchemeMode() const;
  // Stores the mode's raw value, then applies it. Main thread.
  void setColorSchemeMode(ColorSchemeMode mode);
  void applyAppearance();

 private:
  Settings& settings_;
};

}  // namespace lw
