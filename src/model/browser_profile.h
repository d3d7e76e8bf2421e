#pragma once
// A workspace: everything that activating it brings back. Held whole in memory; stored as its
// synced half (SyncableProfile) and this machine's half (DeviceOverlay).
//
// Older versions held one browser in flat fields. They live on as the single-browser view over the
// first browser group, and as eight keys of the workspace's own JSON form (the legacy file), written
// from the first group and folded back into it when read.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json_fwd.h"
#include "model/application_info.h"
#include "model/arrangement.h"
#include "model/browser_group.h"
#include "model/browser_type.h"
#include "model/device_overlay.h"
#include "model/folder_item.h"
#include "model/hashing.h"
#include "model/quick_link.h"
#include "model/space_layout.h"
#include "model/syncable_profile.h"

namespace lw {

struct BrowserProfile {
  Uuid id = Uuid::random();
  std::string name;
  std::vector<BrowserGroup> browsers;  // the first carries the single-browser view
  std::vector<ApplicationInfo> applications;
  std::vector<FolderItem> folders;
  std::vector<AppOption> environmentCredentials;
  TerminalSettings terminalSettings;
  std::vector<QuickLink> quickLinks;
  bool hotkeyEnabled = false;
  std::optional<std::string> hotkeyShortcut;
  std::string iconSymbol;
  bool quitAppsBeforeSwitching = false;
  bool quitIrrelevantApps = false;
  bool leaveMinimizedApps = false;
  std::vector<std::string> whitelistApps;
  ProfileColor profileColor = ProfileColor::blue;
  bool browserShortcutEnabled = false;
  std::optional<std::string> browserShortcut;
  std::vector<MonitorArrangementProfile> monitorArrangements;
  std::optional<Uuid> activeMonitorArrangementId;
  std::vector<MonitorContext> savedMonitorContexts;
  std::optional<std::vector<SpaceLayout>> spaceLayouts;                     // not in the legacy JSON form
  std::optional<std::map<std::string, DeviceSpaceMap>> spaceMapsByDisplay;  // not in the legacy JSON form

  // ---- the single-browser view: the first group's values, or the defaults without one ----
  BrowserType browserType() const;
  std::string profileDirectory() const;
  URLList urls() const;
  WindowArrangement windowArrangement() const;
  std::string preferredMonitor() const;
  std::optional<std::int64_t> preferredDesktop() const;
  std::optional<Point> savedWindowPosition() const;
  std::optional<Size> savedWindowSize() const;

  // Set that field of the first group; without a group, a new default group is made first.
  void setBrowserType(BrowserType type);
  void setProfileDirectory(std::string directory);
  void setPreferredDesktop(std::optional<std::int64_t> desktop);

  // ---- the two halves ----
  // The synced half and this machine's half. Never fails; an id that occurs twice in a list gives
  // one overlay entry (the later item's).
  std::pair<SyncableProfile, DeviceOverlay> splitForSync() const;
  // The workspace joined from its halves; items without an overlay entry get no saved state.
  static BrowserProfile fromSyncable(const SyncableProfile& synced,
                                     const DeviceOverlay& overlay = DeviceOverlay::empty());

  // The legacy JSON form (29 keys).
  static BrowserProfile fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const BrowserProfile&) const = default;

 private:
  BrowserGroup& firstGroup();
};

}  // namespace lw
