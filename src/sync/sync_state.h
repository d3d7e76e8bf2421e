#pragma once
// What the sync engine remembers on this machine between launches: the content hash last synced
// per workspace with the server's change tag of that version, the newest version of each record
// seen here, the edits still owed to the server and when they were made, how far the zone's changes
// have been read, the deletions still owed to the server, and which server and account all this
// belongs to. Kept whole in "sync_state.json" (mode 0600) in the data folder and rewritten after
// every change. Content hashes are kept keyed with a secret of this computer, so the file confirms
// no guess of a workspace's content.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/date.h"
#include "base/json_fwd.h"
#include "base/uuid.h"

namespace lw {

// An edit made here that the server has not accepted yet: the content it had, when it was made and
// the record's version it was made on (none in a state from before versions).
struct PendingSyncEdit {
  std::string hash;
  Date editedAt;
  std::optional<std::int64_t> base;

  static PendingSyncEdit fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  bool operator==(const PendingSyncEdit&) const = default;
};

// The newest version of a record this computer has accepted: older ones the server sends later are
// refused. `deleted`: the record was deleted after it, so that version too is refused.
struct SeenSyncVersion {
  std::int64_t number = 0;
  Date editedAt;
  bool mine = false;  // written by this computer
  bool deleted = false;

  static SeenSyncVersion fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  bool operator==(const SeenSyncVersion&) const = default;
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
  std::map<Uuid, SeenSyncVersion> versions;
  // The hashes are keyed (false in a state from before: they are keyed when it is read).
  bool hashesKeyed = false;
  // A new server or account: its next cycle reads everything there before it sends anything.
  bool fetchFirst = false;

  static SyncState fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;

  // A missing file gives a fresh state silently; an unusable one a fresh state and a message.
  static SyncState load(const std::filesystem::path& file);
  // Atomically; a failure is printed and the file keeps its previous content.
  void save(const std::filesystem::path& file) const;

  bool operator==(const SyncState&) const = default;
};

}  // namespace lw
