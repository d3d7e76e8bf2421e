/*
 * Keeps the chosen appearance mode in the settings and turns it into the scheme that observers
 * receive. A new choice and a system change both end in applyAppearance(), which reads the setting
 * afresh, so a late task applies the latest choice.
 */
#include "ui/settings/appearance_manager.h"

#include <string>

#include "base/executor.h"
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
  // Reached only by a value outside the enumeration.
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

AppearanceManager::AppearanceManager(Settings& settings, Executor& mainExecutor, AppearanceBackend& backend)
    : settings_(settings), main_(mainExecutor), backend_(backend) {
  applyAppearance();
  // May arrive on any thread: the handler only reads the setting and hops to the main thread.
  systemChanges_ = backend_.observeSystemChanges([this] { handleSystemAppearanceChange(); });
}

// systemChanges_ is declared last and therefore destroyed first, before the members its handler
// uses.
AppearanceManager::~AppearanceManager() = default;

AppearanceManager::ColorSchemeMode AppearanceManager::getColorSchemeMode() const {
  return modeFromRawValue(settings_.string(kColorSchemeKey).value_or("system")).value_or(ColorSchemeMode::system);
}

void AppearanceManager::setColorSchemeMode(ColorSchemeMode mode) {
  // Stored first, because applyAppearance() reads the mode back from the settings.
  settings_.setString(kColorSchemeKey, rawValue(mode));
  if (main_.isCurrent())
    applyAppearance();
  else
    applyLater();
}

void AppearanceManager::applyLater() {
  // The task may run after the manager is gone. The weak pointer has then expired and `this` is
  // not touched.
  main_.post([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) applyAppearance();
  });
}

void AppearanceManager::applyAppearance() {
  const std::string stored = settings_.string(kColorSchemeKey).value_or("system");
  ColorScheme scheme;
  if (stored == "dark") {
    backend_.setApplicationAppearance(ColorScheme::dark);
    scheme = ColorScheme::dark;
  } else if (stored == "light") {
    backend_.setApplicationAppearance(ColorScheme::light);
    scheme = ColorScheme::light;
  } else {
    // The fixed scheme is lifted before the effective one is read, or the answer could still be
    // the old fixed scheme. Unknown stored texts land here too.
    backend_.setApplicationAppearance(std::nullopt);
    scheme = backend_.effectiveScheme();
  }
  // Set before notifying, so a callback that asks colorScheme() gets the new value.
  colorScheme_ = scheme;
  colorSchemeChanged_.notify(scheme);
}

void AppearanceManager::handleSystemAppearanceChange() {
  const auto stored = settings_.string(kColorSchemeKey).value_or("system");
  // A fixed mode does not depend on the system, so nothing is posted or published.
  if (stored == "light" || stored == "dark") return;
  applyLater();
}

}  // namespace lw
