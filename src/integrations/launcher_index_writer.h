#pragma once
// The launcher index: one JSON file in the data folder that a keyboard launcher's extension reads to
// list the workspaces and their quick links. The exporter rewrites it a second after the workspaces
// stop changing, while the integration is switched on, and deletes it when it is switched off. The
// workspaces' desktop entries for the desktop's own launchers follow the same way.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json_fwd.h"
#include "base/observers.h"
#include "integrations/workspace_desktop_entries.h"

namespace lw {

class AnalyticsService;
class Clock;
class Executor;
class ProfileManager;
class Settings;
struct BrowserProfile;
enum class ProfileColor;

struct LauncherQuickLinkEntry {
  std::string id;
  std::string title;
  std::string url;
  std::optional<std::string> appPath;
  std::optional<std::string> badgeLabel;
  bool isPreset = false;
  json::Json toJson() const;
  bool operator==(const LauncherQuickLinkEntry&) const = default;
};

struct LauncherWorkspaceEntry {
  std::string id;
  std::string name;
  std::string color;
  std::string icon;
  std::string browserType;
  std::int64_t appCount = 0;
  std::vector<LauncherQuickLinkEntry> quickLinks;
  json::Json toJson() const;
  bool operator==(const LauncherWorkspaceEntry&) const = default;
};

struct LauncherIndex {
  static constexpr std::int64_t currentSchemaVersion = 2;
  std::int64_t schemaVersion = currentSchemaVersion;
  std::string exportedAt;  // ISO 8601, UTC, whole seconds
  std::string appVersion;
  std::vector<LauncherWorkspaceEntry> profiles;
  json::Json toJson() const;
  // Two-space indentation, every object's keys in ascending order. Throws when a text is not UTF-8.
  std::string encoded() const;
  bool operator==(const LauncherIndex&) const = default;
};

class LauncherIndexWriter {
 public:
  static constexpr const char* enabledKey = "raycast.enabled";
  static constexpr const char* lastHashKey = "raycast.lastIndexHash";
  static constexpr const char* fileName = "raycast-index.json";
  static constexpr const char* exportedEvent = "raycast_index_exported";

  struct Dependencies {
    Settings& settings;
    Clock& clock;
    Executor& main;
    AnalyticsService& analytics;
    std::filesystem::path appDataDirectory;
    // The desktop file of the installed application with a application identity, if any.
    std::function<std::optional<std::string>(const std::string& appIdentity)> applicationPath;
    std::string appVersion;  // "unknown" when empty
    // The launchers' desktop entries, kept in step with the index; no folder: none are written.
    WorkspaceDesktopEntries desktopEntries;
    // Whether the workspaces were read; while they failed to load the index and the entries stay as
    // they are (none: always read).
    std::function<bool()> workspacesLoaded;
  };

  explicit LauncherIndexWriter(Dependencies deps);
  ~LauncherIndexWriter();
  LauncherIndexWriter(const LauncherIndexWriter&) = delete;
  LauncherIndexWriter& operator=(const LauncherIndexWriter&) = delete;

  // Follows the store's workspace list from now on (its current list counts as a change).
  void startObserving(ProfileManager& store);
  // A new workspace list: exported once no newer list arrived for a second. Main thread.
  void profilesChanged(std::vector<BrowserProfile> profiles);

  // Writes the index when the integration is on and the workspaces were read and, unless forced,
  // when its content changed. Answers whether the file was written. Main thread.
  bool exportIndex(const std::vector<BrowserProfile>& profiles, bool force);
  void deleteIndex();

  LauncherIndex buildIndex(const std::vector<BrowserProfile>& profiles) const;
  LauncherWorkspaceEntry makeProfileEntry(const BrowserProfile& profile) const;
  static std::string hexColor(ProfileColor color);

  const std::optional<std::string>& lastHash() const { return lastHash_; }
  std::filesystem::path indexFile() const { return deps_.appDataDirectory / fileName; }

 private:
  void report(bool success, bool force, std::optional<std::size_t> count, const char* reason);

  Dependencies deps_;
  std::optional<std::string> lastHash_;
  Subscription subscription_;
  std::uint64_t pendingGeneration_ = 0;
  std::shared_ptr<std::vector<BrowserProfile>> pendingList_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lw
