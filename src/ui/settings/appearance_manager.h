#pragma once
// The application's appearance mode (follow the system, always light, always dark), kept under
// "colorScheme", applied through an `AppearanceBackend` and published as the colour scheme the
// windows draw in. Qt-free; the toolkit's backend sits beside the views.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "base/observers.h"

namespace lw {

class Executor;
class Settings;

enum class ColorScheme { light, dark };

// What the platform offers: the application's own appearance and the system's light/dark changes.
class AppearanceBackend {
 public:
  virtual ~AppearanceBackend() = default;
  // A fixed scheme for the whole application; none follows the system.
  virtual void setApplicationAppearance(std::optional<ColorScheme> scheme) = 0;
  // The scheme the application shows now.
  virtual ColorScheme effectiveScheme() const = 0;
  // Every system light/dark change, on any thread.
  [[nodiscard]] virtual Subscription observeSystemChanges(std::function<void()> callback) = 0;
};

class AppearanceManager {
 public:
  enum class ColorSchemeMode { system, light, dark };
  static constexpr std::array<ColorSchemeMode, 3> kAllModes{ColorSchemeMode::system, ColorSchemeMode::light,
                                                            ColorSchemeMode::dark};
  static constexpr const char* kColorSchemeKey = "colorScheme";

  // Applies the stored mode at once and follows the system's changes. Main thread.
  AppearanceManager(Settings& settings, Executor& mainExecutor, AppearanceBackend& backend);
  ~AppearanceManager();
  AppearanceManager(const AppearanceManager&) = delete;
  AppearanceManager& operator=(const AppearanceManager&) = delete;

  static std::string_view rawValue(ColorSchemeMode mode);  // "system", "light", "dark"
  static std::optional<ColorSchemeMode> modeFromRawValue(std::string_view text);
  static std::string_view label(ColorSchemeMode mode);   // "System", "Light", "Dark"
  static std::string_view symbol(ColorSchemeMode mode);  // the catalogue's symbol name

  // The stored mode; nothing stored or an unknown text reads as system.
  ColorSchemeMode getColorSchemeMode() const;
  // Stores the mode's raw value where it is called, then applies it on the main thread (at once
  // when called there).
  void setColorSchemeMode(ColorSchemeMode mode);
  // Sets the application's appearance and publishes the scheme, every time.
  void applyAppearance();
  // A system light/dark change: the system mode follows it after one executor turn.
  void handleSystemAppearanceChange();

  // Empty only before the first application.
  std::optional<ColorScheme> colorScheme() const { return colorScheme_; }
  [[nodiscard]] Subscription observeColorScheme(std::function<void(ColorScheme)> callback) {
    return colorSchemeChanged_.add(std::move(callback));
  }

 private:
  void applyLater();

  Settings& settings_;
  Executor& main_;
  AppearanceBackend& backend_;
  std::optional<ColorScheme> colorScheme_;
  ObserverList<ColorScheme> colorSchemeChanged_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  Subscription systemChanges_;
};

}  // namespace lw
