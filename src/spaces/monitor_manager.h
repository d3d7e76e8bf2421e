#pragma once
// The connected displays, kept current on screen changes, and the per-application monitor
// preferences stored under "appMonitorPreferences"; moves running applications to their display.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/geometry.h"
#include "base/json_fwd.h"
#include "base/observers.h"
#include "base/uuid.h"
#include "geometry/preferred_monitor.h"

namespace lw {

class Executor;
class Settings;
namespace platform {
class DisplaySource;
class RunningApplications;
class WindowSystem;
using WindowNumber = std::uint32_t;
}  // namespace platform

struct DisplayInfo {
  std::string id;          // the display number in decimal, or "unknown-<UUID>"
  std::string name;        // "Display <index + 1>"
  std::string resolution;  // "1512x982"
  Rect frame;              // bottom-left origin
  Rect visibleFrame;
  bool isPrimary = false;  // the main screen: the one holding the focused window
  int index = 0;
  std::string identity;  // the display source's UUID text; empty for a display without a number
  bool operator==(const DisplayInfo&) const = default;
};

struct AppMonitorPreference {
  Uuid id = Uuid::random();
  std::string appName;
  std::string appIdentity;
  std::string preferredMonitor;  // "Any available" or "Monitor N", optionally followed by " (Main)"
  bool autoAdjust = true;

  bool operator==(const AppMonitorPreference&) const = default;
  // Every decoded preference gets a fresh identity; "id" is not read.
  static AppMonitorPreference fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
};

enum class DisplayMatchingMode { smart, fixed, portable };
enum class DisplayFallbackBehavior { mainDisplay, stackedLayout, askUser };
enum class WindowPlacementMode { adaptive, exactPosition, relativeSize };

namespace json {
template <>
struct EnumTexts<DisplayMatchingMode> {
  static constexpr std::array<std::pair<DisplayMatchingMode, std::string_view>, 3> entries{
      {{DisplayMatchingMode::smart, "Smart"},
       {DisplayMatchingMode::fixed, "Fixed"},
       {DisplayMatchingMode::portable, "Portable"}}};
};
template <>
struct EnumTexts<DisplayFallbackBehavior> {
  static constexpr std::array<std::pair<DisplayFallbackBehavior, std::string_view>, 3> entries{
      {{DisplayFallbackBehavior::mainDisplay, "Main Display"},
       {DisplayFallbackBehavior::stackedLayout, "Stacked Layout"},
       {DisplayFallbackBehavior::askUser, "Ask User"}}};
};
template <>
struct EnumTexts<WindowPlacementMode> {
  static constexpr std::array<std::pair<WindowPlacementMode, std::string_view>, 3> entries{
      {{WindowPlacementMode::adaptive, "Adaptive"},
       {WindowPlacementMode::exactPosition, "Exact Position"},
       {WindowPlacementMode::relativeSize, "Relative Size"}}};
};
}  // namespace json

class DisplayConfiguration {
 public:
  static constexpr const char* kAppPreferencesKey = "appMonitorPreferences";

  explicit DisplayConfiguration(Settings& settings);

  // Held in memory only.
  DisplayMatchingMode matchingMode = DisplayMatchingMode::smart;
  DisplayFallbackBehavior fallbackBehavior = DisplayFallbackBehavior::mainDisplay;
  WindowPlacementMode windowPlacementMode = WindowPlacementMode::adaptive;
  bool monitorHotkeysEnabled = true;

  std::vector<AppMonitorPreference> appMonitorPreferences() const;
  void setAppMonitorPreferences(std::vector<AppMonitorPreference> preferences);

  // The stored list; an empty one (saved at once) when it is missing, does not decode, or is still
  // exactly a list earlier versions gave every new account.
  void loadAppMonitorPreferences();
  void saveAppMonitorPreferences();
  // Replaces the entry with the same id and saves; never appends.
  void updateAppMonitorPreference(const AppMonitorPreference& preference);
  // "Monitor N" for the application's preference while it adjusts and names a monitor; none
  // otherwise ("Any available", switched off, no preference). Any thread.
  std::optional<std::string> preferredMonitorOf(const std::string& appIdentity) const;

  [[nodiscard]] Subscription observe(std::function<void()> callback) { return changed_.add(std::move(callback)); }

 private:
  Settings& settings_;
  mutable std::mutex mutex_;
  std::vector<AppMonitorPreference> appMonitorPreferences_;
  ObserverList<> changed_;
};

class MonitorManager {
 public:
  MonitorManager(Settings& settings, platform::DisplaySource& displays, platform::WindowSystem& windows, Executor& main,
                 Clock& clock, platform::RunningApplications& runningApplications);
  ~MonitorManager();
  MonitorManager(const MonitorManager&) = delete;
  MonitorManager& operator=(const MonitorManager&) = delete;

  std::vector<DisplayInfo> connectedDisplays() const;
  DisplayConfiguration& displayConfiguration() { return displayConfiguration_; }

  // Rebuilds the list on the main thread (later, when called elsewhere) and logs the count.
  void handleDisplayConfigurationChange();
  // Rebuilds the list before returning, hopping to the main thread when needed.
  void refreshConnectedDisplays();
  // Moves the application to its preferred display half a second later, on the main thread.
  void applyMonitorPreference(const std::string& appIdentity);
  void applyMonitorPreferencesToRunningApps();

  [[nodiscard]] Subscription observeDisplays(std::function<void()> callback) {
    return displaysChanged_.add(std::move(callback));
  }

 private:
  void rebuildDisplays();
  void moveApplication(const std::string& appIdentity, const DisplayInfo& display, Point topLeft);
  void moveWindows(const std::string& appIdentity, const std::string& name, const DisplayInfo& display, Point topLeft,
                   const std::vector<platform::WindowNumber>& windows);

  platform::DisplaySource& displays_;
  platform::WindowSystem& windows_;
  Executor& main_;
  Clock& clock_;
  platform::RunningApplications& runningApplications_;
  DisplayConfiguration displayConfiguration_;
  mutable std::mutex mutex_;
  std::vector<DisplayInfo> connectedDisplays_;
  ObserverList<> displaysChanged_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  Subscription screenChanges_;
};

}  // namespace lw
