#pragma once
// What the sync engine remembers on this machine between launches: the content hash last synced
// per workspace, how far the zone's changes have been read, and the deletions still owed to the
// server. Kept whole in "sync_state.json" in the data folder and rewritten after every change.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/date.h"
#include "base/json_fwd.h"
#include "base/uuid.h"

namespace lw {

struct SyncState {
  static constexpr const char* kFileName = "sync_state.json";
  static constexpr int kCurrentSchemaVersion = 3;

  std::map<Uuid, std::string> lastSyncedHashes;
  std::optional<std::string> databaseChangeToken;  // bytes; never filled, cleared with the zone token
  std::optional<std::string> zoneChangeToken;      // the database's opaque token bytes
  std::set<Uuid> pendingDeletes;
  int schemaVersion = kCurrentSchemaVersion;
  std::optional<Date> lastSyncedAt;

  static SyncState fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;

  // A missing file gives a fresh state silently; an unusable one a fresh state and a message.
  static SyncState load(const std::filesystem::path& file);
  // Atomically; a failure is printed and the file keeps its previous content.
  void save(const std::filesystem::path& file) const;

  bool operator==(const SyncState&) const = default;
};

}  // namespace lw
