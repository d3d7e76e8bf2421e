/*
 * Converts the sync engine's remembered state to JSON and back, and keeps it in one file. load
 * reads the text and decodes it through SyncState::fromJson, which reads the edits and versions in
 * its maps as PendingSyncEdit and SeenSyncVersion; save takes the opposite way through toJson. The
 * two directions must agree on which keys may be missing: what toJson leaves out, fromJson has to
 * read as optional with the same default. A file that cannot be decoded gives a fresh state as a
 * whole, not a partly filled one.
 */
#include "sync/sync_state.h"

#include <exception>

#include "base/base64.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"

namespace lw {

namespace {

// A missing key is a normal "no token", but text that is not Base64 throws, so a damaged token
// fails the whole decode instead of passing for an absent one. Base64 is needed because a JSON
// string cannot hold arbitrary bytes.
std::optional<std::string> decodeBytes(const json::Reader& reader, std::string_view key) {
  auto text = reader.optional<std::string>(key);
  if (!text) return std::nullopt;
  auto bytes = base64::decode(*text);
  if (!bytes) throw json::DecodingError(reader.pathOf(key), "not Base64");
  return bytes;
}

}  // namespace

PendingSyncEdit PendingSyncEdit::fromJson(const json::Json& j, const std::string& path) {
  json::Reader r(j, path);
  return {r.required<std::string>("hash"), r.required<Date>("editedAt"), r.optional<std::int64_t>("base")};
}

json::Json PendingSyncEdit::toJson() const {
  json::Writer w;
  w.set("hash", hash);
  w.set("editedAt", editedAt);
  w.setOptional("base", base);
  return w.take();
}

SeenSyncVersion SeenSyncVersion::fromJson(const json::Json& j, const std::string& path) {
  json::Reader r(j, path);
  return {r.required<std::int64_t>("number"), r.required<Date>("editedAt"), r.optional<bool>("mine").value_or(false),
          r.optional<bool>("deleted").value_or(false)};
}

json::Json SeenSyncVersion::toJson() const {
  json::Writer w;
  w.set("number", number);
  w.set("editedAt", editedAt);
  // Written only when true, since fromJson reads a missing flag as false; the value read back
  // still compares equal to the one written.
  if (mine) w.set("mine", true);
  if (deleted) w.set("deleted", true);
  return w.take();
}

SyncState SyncState::fromJson(const json::Json& j, const std::string& path) {
  json::Reader r(j, path);
  SyncState state;
  state.lastSyncedHashes = r.required<std::map<Uuid, std::string>>("lastSyncedHashes");
  state.databaseChangeToken = decodeBytes(r, "databaseChangeToken");
  state.zoneChangeToken = decodeBytes(r, "zoneChangeToken");
  for (const Uuid& id : r.required<std::vector<Uuid>>("pendingDeletes")) state.pendingDeletes.insert(id);
  // Taken as read and not compared with kCurrentSchemaVersion, so toJson writes the file's own
  // number back unless a caller changes it.
  state.schemaVersion = r.required<int>("schemaVersion");
  state.lastSyncedAt = r.optional<Date>("lastSyncedAt");
  state.changeTags = r.optional<std::map<Uuid, std::string>>("changeTags").value_or(std::map<Uuid, std::string>{});
  state.pendingEdits =
      r.optional<std::map<Uuid, PendingSyncEdit>>("pendingEdits").value_or(std::map<Uuid, PendingSyncEdit>{});
  state.account = r.optional<std::string>("account");
  state.versions = r.optional<std::map<Uuid, SeenSyncVersion>>("versions").value_or(std::map<Uuid, SeenSyncVersion>{});
  state.hashesKeyed = r.optional<bool>("hashesKeyed").value_or(false);
  state.fetchFirst = r.optional<bool>("fetchFirst").value_or(false);
  return state;
}

json::Json SyncState::toJson() const {
  json::Writer w;
  // Written even when empty, like pendingDeletes below, because fromJson requires both keys; the
  // maps further down may be left out when empty.
  w.set("lastSyncedHashes", lastSyncedHashes);
  if (databaseChangeToken) w.set("databaseChangeToken", base64::encode(*databaseChangeToken));
  if (zoneChangeToken) w.set("zoneChangeToken", base64::encode(*zoneChangeToken));
  w.set("pendingDeletes", std::vector<Uuid>(pendingDeletes.begin(), pendingDeletes.end()));
  w.set("schemaVersion", schemaVersion);
  w.setOptional("lastSyncedAt", lastSyncedAt);
  if (!changeTags.empty()) w.set("changeTags", changeTags);
  if (!pendingEdits.empty()) w.set("pendingEdits", pendingEdits);
  w.setOptional("account", account);
  if (!versions.empty()) w.set("versions", versions);
  if (hashesKeyed) w.set("hashesKeyed", true);
  if (fetchFirst) w.set("fetchFirst", true);
  return w.take();
}

SyncState SyncState::load(const std::filesystem::path& file) {
  std::error_code ec;
  // The overload with an error code does not throw; a check that fails counts as a missing file.
  if (!std::filesystem::exists(file, ec)) return SyncState{};
  auto text = files::readWholeFile(file);
  if (!text) {
    log::event("\u26A0\uFE0F", "Sync", "Failed to load sync state, starting fresh: " + text.error().message);
    return SyncState{};
  }
  try {
    // fromJson fills a local state and returns it at the end, so an exception halfway leaves
    // nothing half read.
    return json::decodeText<SyncState>(text.value());
  } catch (const std::exception& error) {
    log::event("\u26A0\uFE0F", "Sync", std::string("Failed to load sync state, starting fresh: ") + error.what());
    return SyncState{};
  }
}

void SyncState::save(const std::filesystem::path& file) const {
  // Record ids, the account and content hashes: private to the user, like the workspaces.
  auto written = files::writeAtomically(file, json::dumpCompact(toJson()), {.mode = files::kPrivateMode});
  // The caller is not told of a failure. Since the whole state is written each time, the next save
  // that succeeds makes up for it.
  if (!written) log::event("\u274C", "Sync", "Failed to save sync state: " + written.error().message);
}

}  // namespace lw
