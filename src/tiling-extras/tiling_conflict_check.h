#pragma once
// Warns when the platform's own edge tiling would fight with drag-to-snap, and switches the
// platform's top-edge tiling off when the top edge has a snap area of its own. The platform side is
// a small interface, answered by the running window manager's settings where they can be read
// (window_manager_tiling_prefs.h); elsewhere the check stops at its first step and says so. Main
// thread only.

#include <functional>
#include <optional>
#include <string>

#include "geometry/screen_detection.h"

namespace lw {

class Defaults;
class NotificationCenter;
class SnapAreaModel;

struct PlatformVersion {
  int major = 0;
  int minor = 0;
  auto operator<=>(const PlatformVersion&) const = default;
};

// The platform's tiling switches ("EnableTilingByEdgeDrag", "EnableTilingOptionAccelerator",
// "EnableTopTilingByEdgeDrag").
class PlatformTilingPrefs {
 public:
  virtual ~PlatformTilingPrefs() = default;
  // None where the platform has no tiling of its own to ask about.
  virtual std::optional<PlatformVersion> version() const = 0;
  // None when the preferences cannot be opened.
  virtual std::optional<std::optional<bool>> value(const std::string& key) const = 0;
  virtual void setValue(const std::string& key, bool value) = 0;
};

class UnavailablePlatformTilingPrefs final : public PlatformTilingPrefs {
 public:
  std::optional<PlatformVersion> version() const override { return std::nullopt; }
  std::optional<std::optional<bool>> value(const std::string&) const override { return std::nullopt; }
  void setValue(const std::string&, bool) override {}
};

class TilingConflictCheck {
 public:
  enum class Choice { disableInPlatform, disableInEngine, dismiss };
  enum class Notice { platformTilingDisabled, engineTilingDisabled, platformTopTilingDisabled };
  static constexpr const char* kEdgeDrag = "EnableTilingByEdgeDrag";
  static constexpr const char* kOptionAccelerator = "EnableTilingOptionAccelerator";
  static constexpr const char* kTopEdgeDrag = "EnableTopTilingByEdgeDrag";

  struct Dialogs {
    std::function<Choice()> askConflict;  // "Conflict with macOS tiling"
    std::function<void(Notice)> tell;     // the follow-up notices
  };

  TilingConflictCheck(PlatformTilingPrefs& prefs, Defaults& defaults, NotificationCenter& center,
                      const SnapAreaModel& snapAreas, std::function<ScreenContext()> screens, Dialogs dialogs);

  bool isMacOSTilingEnabled(const std::string& key) const;
  void disableMacOSTiling();
  void showMacOSTilingConflictAlert();
  void disableMacOSTopTiling();
  void checkMacOSTilingConflict(bool firstTimeOnly);

 private:
  PlatformTilingPrefs& prefs_;
  Defaults& defaults_;
  NotificationCenter& center_;
  const SnapAreaModel& snapAreas_;
  std::function<ScreenContext()> screens_;
  Dialogs dialogs_;
};

}  // namespace lw
