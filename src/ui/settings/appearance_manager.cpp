#include "ui/settings/appearance_manager.h"

#include <string>

#include "base/log.h"
#include "base/settings.h"

namespace lw {

std::string_view AppearanceManager::rawValue(ColorSchemeMode mode) {
  switch (mode) {
    case ColorSchemeMode::system:
      return "system";
    case ColorSchemeMode::light:
      return "light";
    case ColorSchemeMode::dark:
      return "dark";
  }
  return "system";
}

std::optional<AppearanceManager::ColorSchemeMode> AppearanceManager::modeFromRawValue(std::string_view text) {
  for (ColorSchemeMode mode : kAllModes)
    if (rawValue(mode) == text) return mode;
  return std::nullopt;
}

std::string_view AppearanceManager::label(ColorSchemeMode mode) {
  switch (mode) {
    case ColorSchemeMode::system:
      return "System";
    case ColorSchemeMode::light:
      return "Light";
    case ColorSchemeMode::dark:
      return "Dark";
  }
  return "System";
}

std::string_view AppearanceManager::symbol(ColorSchemeMode mode) {
  switch (mode) {
    case ColorSchemeMode::system:
      return "circle.lefthalf.filled";
    case ColorSchemeMode::light:
      return "sun.max.fill";
    case ColorSchemeMode::dark:
      return "moon.fill";
  }
  return "circle.lefthalf.filled";
}

AppearanceManager::ColorSchemeMode AppearanceManager::getColorSchemeMode() const {
  return modeFromRawValue(settings_.string(kColorSchemeKey).value_or("system")).value_or(ColorSchemeMode::system);
}

void AppearanceManager::setColorSchemeMode(ColorSchemeMode mode) {
  settings_.setString(kColorSchemeKey, rawValue(mode));
  applyAppearance();
}

void AppearanceManager::applyAppearance() {
  log::event("\u26A0\uFE0F", "App",
             "the colour scheme \"" + std::string(rawValue(getColorSchemeMode())) +
                 "\" is stored; drawing the application in it is not available in this build yet");
}

}  // namespace lw
