#pragma once
// The half of a workspace that means the same on every machine: the content of
// "syncable_profiles.json" and the payload that sync uploads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json_fwd.h"
#include "model/application_info.h"
#include "model/arrangement.h"
#include "model/browser_group.h"
#include "model/browser_type.h"
#include "model/folder_item.h"
#include "model/hashing.h"
#include "model/quick_link.h"
#include "model/space_layout.h"

namespace lw {

// A browser group without its saved window position and size.
struct SyncableBrowserGroup {
  Uuid id;
  BrowserType browserType = BrowserType::none;
  std::string profileDirectory;
  URLList urls;
  std::optional<WindowURLLists> windowURLs;
  WindowArrangement windowArrangement = WindowArrangement::none;
  std::string preferredMonitor{kAnyMonitor};
  std::optional<std::int64_t> preferredDesktop;
  bool desktopWasUserAssigned = false;
  bool monitorWasUserAssigned = false;

  static SyncableBrowserGroup fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const SyncableBrowserGroup&) const = default;
};

// An application without its saved window position, size and frames.
struct SyncableApplicationInfo {
  Uuid id;
  std::string name;
  std::string path;
  bool isEnabled = true;
  std::vector<AppOption> customOptions;
  WindowArrangement windowArrangement = WindowArrangement::none;
  std::string preferredMonitor{kAnyMonitor};
  std::optional<std::int64_t> preferredDesktop;
  bool desktopWasUserAssigned = false;
  bool monitorWasUserAssigned = false;

  static SyncableApplicationInfo fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const SyncableApplicationInfo&) const = default;
};

// The shared identity of a monitor arrangement; its content is per machine.
struct SyncableMonitorArrangement {
  Uuid id;
  std::string name;
  Date createdDate;

  static SyncableMonitorArrangement fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const SyncableMonitorArrangement&) const = default;
};

struct SyncableProfile {
  Uuid id;
  std::string name;
  std::vector<SyncableBrowserGroup> browsers;
  // The first browser group's values at the split. Nothing reads them back but the two repairs of
  // reading: a record without `browsers` gets one group from them, and a first group at the
  // default placement takes their placement.
  BrowserType browserType = BrowserType::none;
  std::string profileDirectory;
  URLList urls;
  std::vector<SyncableApplicationInfo> applications;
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
  WindowArrangement windowArrangement = WindowArrangement::none;
  std::string preferredMonitor{kAnyMonitor};
  std::optional<std::int64_t> preferredDesktop;
  bool browserShortcutEnabled = false;
  std::optional<std::string> browserShortcut;
  std::vector<SyncableMonitorArrangement> monitorArrangements;
  std::optional<std::vector<SpaceLayout>> spaceLayouts;

  static SyncableProfile fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  // The same object with every object's keys sorted, compact: the payload that sync hashes.
  std::string sortedKeysJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const SyncableProfile&) const = default;
};

}  // namespace lw
