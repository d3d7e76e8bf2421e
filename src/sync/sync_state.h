#pragma once
// What the sync engine remembers on this machine between launches: the content hash last synced
// per workspace with the server's change tag of that version, the edits still owed to the server
// and when they were made, how far the zone's changes have been read, the deletions still owed to
// the server, and which server and account all this belongs to. Kept whole in "sync_state.json" in
// the data folder and rewritten after every change.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/date.h"
#include "base/json_fwd.h"
#include "base/uuid.h"

namespace lw {

// An edit made here that the server has not accepted yet: the content it had and when it was made.
struct PendingSyncEdit {
  std::string hash;
  Date editedAt;

  static PendingSyncEdit fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  bool operator==(const PendingSyncEdit&) const = default;
};

struct SyncState {
  static constexpr const char* kFileName = "sync_state.json";
  static constexpr int kCurrentSchemaVersion = 3;

  std::map<Uuid, std::string> lastSyncedHashes;
  std::optional<std::string> databaseChangeToken;  // bytes; never filled, cleared with the zone token
  std::optional<std::string> zoneChangeToken;      // the database's opaque token bytes
  std::set<Uuid> pendingDeletes;
  int schemaVersion = kCurrentSchemaVersion;
  std::optional<Date> lastSyncedAt;
  std::map<Uuid, std::string> changeTags;  // the server's tag of the version last synced
  std::map<Uuid, PendingSyncEdit> pendingEdits;
  // The server, database and user the rest belongs to; none in a state from before it was kept.
  std::optional<std::string> account;

  static SyncState fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;

  // A missing file gives a fresh state silently; an unusable one a fresh state and a message.
  static SyncState load(const std::filesystem::path& file);
  // Atomically; a failure is printed and the file keeps its previous content.
  void save(const std::filesystem::path& file) const;

  bool operator==(const SyncState&) const = default;
};

}  // namespace lw
