/*
 * Keeps the profile store and one record zone on the sync server in step, and settles conflicts by
 * the time of the edit. Polls, pushes, local edits and deletions leave a request, and pump() turns
 * requests into one running job at a time: an upload, a full cycle or a flush of deletions. A
 * cycle sets up the zone, flushes deletions, uploads what is owed and then fetches. The persisted
 * state_ joins these steps: keyed content hashes tell what changed here, version numbers tell what
 * was seen, and owed edits and deletions wait in it until they are settled.
 */
#include "sync/sync_engine.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/json.h"
#include "base/settings.h"
#include "base/sha256.h"
#include "base/text.h"
#include "model/browser_profile.h"
#include "platform/cloud/sync_key_file.h"
#include "platform/cloud/sync_record_cipher.h"
#include "platform/cloud/sync_server_settings.h"
#include "store/profile_load_status.h"
#include "sync/sync_guards.h"
#include "sync/sync_log_buffer.h"
#include "sync/sync_record_converter.h"
#include "telemetry/telemetry_seams.h"

namespace lw {

using Code = SyncDatabaseError::Code;
using Level = SyncLogEntry::Level;

namespace {

// The fields a winning local record writes over the server's, in this order.
const char* const kConflictFields[] = {"name",       "modifiedAt",  "deviceName", "schemaVersion",
                                       "appVersion", "payloadHash", "payload"};

// Dates at or below this print as the first day of year 1. resolveConflict() also puts it in place
// of a missing time, so an edit without a time loses to one that has a later time.
constexpr double kDistantPastReferenceSeconds = -63114076800.0;
// Times from here on are clamped in syncDateText(), which keeps the printed year at four digits
// and the text at a fixed width.
constexpr double kSyncDateLimitUnixSeconds = 253402300800.0;  // 10000-01-01

// Returns the noun alone, without the count: 1 gives "profile", 0 or 2 gives "profiles". Callers
// print the number themselves and pass the noun with a leading space.
std::string plural(int count, const std::string& noun) { return noun + (count == 1 ? "" : "s"); }

// A notice with the workspace's name and the file in place of its two "%s".
std::string filledNotice(std::string_view pattern, const std::string& name, const std::string& file) {
  std::string out(pattern);
  // The values are filled in order, each into the first "%s" still found, so the pattern must name
  // the workspace before the file. When no placeholder is left, the text stays as it is.
  for (const std::string* value : {&name, &file}) {
    auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, *value);
  }
  return out;
}

std::int64_t millisecondsSince(Instant start, Instant now) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
}

// An error's text for the log without any content of the payload: decoding errors name only where
// they stopped.
std::string describeApplyError(const std::exception& error) {
  if (const auto* decoding = dynamic_cast<const json::DecodingError*>(&error))
    return "the payload does not decode (at " + (decoding->path().empty() ? "the top" : decoding->path()) + ")";
  return error.what();
}

// The request's own error, else the error of the one item the request was about.
template <class R, class Key>
std::optional<SyncDatabaseError> requestOrItemError(const SyncResult<R>& result,
                                                    std::map<Key, SyncResult<SyncNothing>> R::*items, const Key& key) {
  // A failure of the whole request comes first, since the result then has no per-item map to look
  // in. An item that the answer does not mention counts as a success: nullopt here means "no error
  // reported", not "confirmed".
  if (!result.ok()) return result.error();
  const auto& map = result.value().*items;
  auto it = map.find(key);
  if (it != map.end() && !it->second.ok()) return it->second.error();
  return std::nullopt;
}

}  // namespace

// Keeps the database error itself, because handleError() chooses the status and the report type by
// its code.
SyncEngineFailure SyncEngineFailure::from(const SyncDatabaseError& error) {
  return SyncEngineFailure{error, error.localizedDescription(), error.fullText()};
}

// Carries no database error, so handleError() shows it as a plain error status and reports it
// under the type "other".
SyncEngineFailure SyncEngineFailure::containerUnavailable() {
  return SyncEngineFailure{std::nullopt, SyncEngine::kUnavailableText,
                           std::string("SyncEngine.EngineError.containerUnavailable: ") + SyncEngine::kUnavailableText};
}

// Writes UTC text of fixed layout, such as "2024-05-06 07:08:09 +0000". keepLosingVersion() relies
// on the first 19 characters being the date and time. A missing, non-finite or extremely early
// date gives the year 1 text; the finiteness test comes first because a NaN would pass both range
// comparisons and reach the integer cast.
std::string syncDateText(std::optional<Date> date) {
  if (!date || !std::isfinite(date->referenceSeconds()) || date->referenceSeconds() <= kDistantPastReferenceSeconds)
    return "0001-01-01 00:00:00 +0000";
  if (date->unixSeconds() >= kSyncDateLimitUnixSeconds) return "9999-12-31 23:59:59 +0000";
  using namespace std::chrono;
  // Rounds down, not toward zero, so times before 1970 stay in the right second: -0.5 becomes -1
  // and prints 1969-12-31 23:59:59, where a plain cast would give 0 and print the next day.
  auto whole = static_cast<std::int64_t>(std::floor(date->unixSeconds()));
  sys_seconds instant{std::chrono::seconds(whole)};
  auto day = floor<days>(instant);
  year_month_day ymd{day};
  hh_mm_ss time{instant - day};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld +0000", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long long>(time.hours().count()), static_cast<long long>(time.minutes().count()),
                static_cast<long long>(time.seconds().count()));
  return text;
}

// ---- construction ----

SyncEngine::SyncEngine(Dependencies deps) : deps_(std::move(deps)) {
  (void)files::createDirectories(deps_.dataFolder);
  stateURL_ = deps_.dataFolder / SyncState::kFileName;
  state_ = SyncState::load(stateURL_);
  lastSyncedAt_ = state_.lastSyncedAt;
  // Content hashes are compared in keyed form everywhere else. A state loaded with unkeyed ones
  // must be converted before the first comparison, or each workspace in it would look edited.
  if (!state_.hashesKeyed) keyStoredHashes();
}

SyncEngine::~SyncEngine() = default;

// Wraps a callback so that it is dropped once alive_ is gone with the engine. A dropped callback
// does not call its own continuation either, so nothing outside the engine may wait for one. The
// check does not keep the engine alive while f runs, so callbacks have to arrive where the engine
// is also destroyed, not on a parallel thread.
template <class F>
auto SyncEngine::guarded(F f) {
  std::weak_ptr<int> alive = alive_;
  return [alive, f = std::move(f)](auto&&... args) mutable {
    if (alive.expired()) return;
    f(std::forward<decltype(args)>(args)...);
  };
}

void SyncEngine::post(Done task) { deps_.mainExecutor.post(guarded(std::move(task))); }

// ---- small helpers ----

bool SyncEngine::enabled() const { return deps_.settings.boolValue(kEnabledKey); }

// Notifies observers even when the new status equals the old one.
void SyncEngine::setStatus(SyncStatus status) {
  status_ = std::move(status);
  changed_.notify();
}

void SyncEngine::logInfo(std::string message) { deps_.log.append(std::move(message), Level::info); }
void SyncEngine::logWarning(std::string message) { deps_.log.append(std::move(message), Level::warning); }
void SyncEngine::logError(std::string message) { deps_.log.append(std::move(message), Level::error); }

void SyncEngine::saveState() { state_.save(stateURL_); }

// Turns a plain content hash into the form kept in state_, using a key from its own file in the
// data folder. The key is loaded on first use and kept for the run, so equal content gives equal
// results and hashes can be compared without storing the plain ones. Both sides of a comparison
// must be keyed: a plain hash never matches a stored one by design.
std::string SyncEngine::keyed(const std::string& contentHash) {
  if (!hashKey_) {
    auto key = SyncKeyFile::loadOrCreate(deps_.dataFolder, kStateKeyFile);
    if (key) {
      hashKey_ = key.value();
    } else {
      // Hashes kept with this run's key read as changed next time: everything goes up again.
      logError("The sync state's key is refused: " + key.error().message);
      hashKey_ = SyncRecordCipher::randomKey();
    }
  }
  return SyncRecordCipher(*hashKey_).derive(contentHash);
}

// Must run once per state: keying a hash twice gives a value that no later comparison would match.
// The flag is set first for that reason. With nothing to convert, the file is not written and the
// flag reaches it with the next save.
void SyncEngine::keyStoredHashes() {
  state_.hashesKeyed = true;
  if (state_.lastSyncedHashes.empty() && state_.pendingEdits.empty()) return;
  for (auto& [id, hash] : state_.lastSyncedHashes) hash = keyed(hash);
  for (auto& [id, edit] : state_.pendingEdits) edit.hash = keyed(edit.hash);
  saveState();
}

void SyncEngine::addNotice(std::string line) {
  notices_.push_back(std::move(line));
  changed_.notify();
}

void SyncEngine::dismissNotices() {
  if (notices_.empty()) return;
  notices_.clear();
  changed_.notify();
}

// Prefers the name the workspace has on this computer, which is the one the user knows; the
// fallback is used for a workspace that is not here.
std::string SyncEngine::workspaceName(const Uuid& id, const std::string& fallback) const {
  for (const auto& profile : deps_.profileStore.profiles())
    if (profile.id == id) return profile.name;
  return fallback;
}

// Conflicts go to the later edit, so a computer whose clock runs far ahead would win each one
// until real time caught up. A claim up to and including kFutureAllowance ahead is taken as it
// stands; one beyond that is replaced by the present time.
Date SyncEngine::believableTime(Date claimed, const std::string& name) {
  Date now = deps_.clock.now();
  if (claimed.secondsSince(now) <= kFutureAllowance) return claimed;
  logWarning("The edit of '" + name + "' claims a time in the future (" + syncDateText(claimed) +
             "); it counts as made now");
  return now;
}

// Entries are kept by record name, so a second refusal of the same record replaces the first. They
// feed problemsText() and stay until a version of that record is accepted, an upload of it
// succeeds, its deletion arrives, or the account or state is reset.
void SyncEngine::refuse(const std::string& key, const std::string& name, const std::string& why) {
  logError("Refused what the sync server sent for '" + name + "': " + why);
  refused_[key] = "'" + name + "' (" + why + ")";
}

// Compares a version with the highest number seen for the workspace, without recording it;
// noteSeen() does that later. With 5 seen, version 4 is refused while 5 and 6 pass. An equal
// number has to pass because the same record can be fetched again. A workspace never seen here
// accepts any number.
bool SyncEngine::acceptVersion(const Uuid& id, const SyncRecordVersion& version, const std::string& name) {
  auto seen = state_.versions.find(id);
  if (seen == state_.versions.end()) return true;
  const SeenSyncVersion& known = seen->second;
  if (version.number < known.number) {
    refuse(id.str(), name,
           "an older version than this computer has seen (version " + std::to_string(version.number) + ", seen " +
               std::to_string(known.number) + ")");
    return false;
  }
  // Lower numbers have already returned above, so this catches the equal one: deleted at 5,
  // version 5 is refused, and 6 passes as a workspace brought back after its deletion.
  if (known.deleted && version.number <= known.number) {
    refuse(id.str(), name, "a version from before it was deleted (version " + std::to_string(version.number) + ")");
    return false;
  }
  return true;
}

// Records the newest version known for a workspace; the number never goes down here. The entry is
// written with deleted set to false, so a version noted after a deletion lifts the mark. Remote
// versions must therefore pass acceptVersion() before they come here, or an old one could clear
// it.
void SyncEngine::noteSeen(const Uuid& id, const SyncRecordVersion& version, bool mine) {
  auto seen = state_.versions.find(id);
  if (seen != state_.versions.end()) {
    if (version.number < seen->second.number) return;
    // This computer's own version, read back: it stays its own.
    if (version.number == seen->second.number && seen->second.mine && !mine) return;
  }
  state_.versions[id] = SeenSyncVersion{version.number, version.editedAt, mine, false};
}

// One past the highest number seen, and 1 for a workspace without a seen version. Subtracting 1
// from the result gives the number seen, with 0 for none, which other methods use as an edit's
// base.
std::int64_t SyncEngine::nextNumber(const Uuid& id) const {
  auto seen = state_.versions.find(id);
  return (seen == state_.versions.end() ? 0 : seen->second.number) + 1;
}

// Joins the problems that outlast a single step into one line; an empty result means there are
// none, and setSettledStatus() depends on that. unsavedChange_ and skippedRecords_ are emptied
// before each fetch of a cycle, while refused_ is carried over from one cycle to the next.
std::string SyncEngine::problemsText() const {
  std::vector<std::string> parts;
  if (unsavedChange_) parts.push_back("Changes from other computers were not saved. " + *unsavedChange_);
  if (!refused_.empty()) {
    std::vector<std::string> names;
    for (const auto& [key, text] : refused_) names.push_back(text);
    parts.push_back("Refused from the sync server: " + joined(names, "; "));
  }
  if (!skippedRecords_.empty())
    parts.push_back("Skipped " + std::to_string(skippedRecords_.size()) +
                    plural(static_cast<int>(skippedRecords_.size()), " unreadable record") + ": " +
                    joined(skippedRecords_, ", "));
  return joined(parts, ". ");
}

void SyncEngine::markSynced() {
  Date now = deps_.clock.now();
  lastSyncedAt_ = now;
  state_.lastSyncedAt = now;
  saveState();
  changed_.notify();
}

// Stops sync while the store could not load its data: what it holds then does not stand for the
// user's workspaces, and must be neither uploaded nor written over. Not a pure query, since a
// failure also sets the paused status, so callers test the cheaper conditions first.
bool SyncEngine::isLocalDataSafe() {
  if (deps_.profileStore.lastLoadStatus().isSuccess()) return true;
  logWarning("Sync blocked: local profile data failed to load \u2014 resolve the data error first");
  setStatus(SyncStatus::paused(PauseReason::unsafeLocalState));
  return false;
}

// True when the zone was set up in this run or a saved change token shows an earlier fetch from
// it. handleError() uses this to tell a zone that was deleted from one that was never created.
bool SyncEngine::zoneSeen() const { return zoneReady_ || state_.zoneChangeToken.has_value(); }

// Two edits and one deletion give 3. recordLocalDeletion() drops the pending edit of the workspace
// it marks, so that workspace is counted once, as a deletion.
int SyncEngine::waitingChanges() const {
  return static_cast<int>(state_.pendingEdits.size() + state_.pendingDeletes.size());
}

void SyncEngine::setSettledStatus() {
  // What was refused or could not be read stays named until a later version replaces it.
  if (std::string problems = problemsText(); !problems.empty()) return setStatus(SyncStatus::error(problems));
  // Reached only without problems, which outrank the count of waiting changes.
  int waiting = waitingChanges();
  setStatus(waiting > 0 ? SyncStatus::waiting(waiting) : SyncStatus::idle());
}

namespace {

// These four settings identify the account: user u on host h, port 5000, database d gives
// "u@h:5000/d". A change to some other setting does not make adoptAccount() start over.
std::string syncAccountText(const SyncServerSettings& server) {
  return server.user + "@" + server.host + ":" + std::to_string(server.port) + "/" + server.database;
}

}  // namespace

// Compares the configured account with the one state_ was built against. The first account is just
// recorded. A different one discards what had meaning only on the old server, and keeps hashes,
// versions and pending work. It runs at start, in each cycle and before each upload, since
// settings can change in between.
void SyncEngine::adoptAccount() {
  std::string account = syncAccountText(SyncServerSettings::read(deps_.settings));
  if (state_.account == account) return;
  if (state_.account) {
    // It may be the same server under another name, or another one. What this computer knows of
    // its workspaces stays (their versions and edit times, what is owed); the new server's
    // records are read first, and only what is newer here goes up to it.
    logInfo("Sync server or account changed \u2014 reading it before sending anything");
    state_.changeTags.clear();
    state_.zoneChangeToken.reset();
    state_.databaseChangeToken.reset();
    state_.lastSyncedAt.reset();
    // Saved with the state, so a restart before the first read still holds uploads back.
    // runCycle() clears it once the new server has been read.
    state_.fetchFirst = true;
    lastSyncedAt_.reset();
    zoneReady_ = false;
    refused_.clear();
    // Requests carry the value from when they were sent. A reply whose value no longer matches
    // comes from the old server and must not change the state.
    ++accountGeneration_;
  }
  state_.account = account;
  saveState();
}

// Compares each workspace with its last synced hash, rebuilds the list of owed edits and returns a
// record ready to send for each. The list is built anew, so the caller must pass all workspaces:
// one left out would lose its pending entry. requestSync() also calls it while sync is not
// running, just to date the edits.
std::vector<SyncEngine::UploadEntry> SyncEngine::notePendingEdits(const std::vector<BrowserProfile>& profiles) {
  std::vector<UploadEntry> entries;
  std::map<Uuid, PendingSyncEdit> owed;
  for (const auto& profile : profiles) {
    SyncableProfile synced = profile.splitForSync().first;
    if (state_.pendingDeletes.count(synced.id)) continue;  // its deletion is what goes up
    try {
      std::string hash = keyed(SyncRecordConverter::contentHash(synced));
      auto known = state_.lastSyncedHashes.find(synced.id);
      // An edit undone by hand ends here too: its content matches the last synced hash again, so
      // it is not put in the new list and nothing is sent.
      if (known != state_.lastSyncedHashes.end() && known->second == hash) continue;
      // An edit keeps the time it was first seen here until its content changes again: a
      // conflict is decided by when the edits were made, not by when they reached the server.
      auto previous = state_.pendingEdits.find(synced.id);
      // The number of the newest version seen, 0 if none. It becomes the base of a new edit, while
      // an edit already owed keeps its base. For example, an edit made on version 4 that is still
      // unsent when version 6 is noted goes up as 7 with base 4, which shows other computers that
      // it was made without knowing 6.
      std::int64_t seen = nextNumber(synced.id) - 1;
      // It stays made on the version its first unsent change was made on.
      PendingSyncEdit edit =
          previous == state_.pendingEdits.end()
              ? PendingSyncEdit{hash, deps_.clock.now(), seen}
              : (previous->second.hash == hash ? previous->second
                                               : PendingSyncEdit{hash, deps_.clock.now(), previous->second.base});
      // Entered before the conversion, which may throw: the edit then stays owed although there is
      // no record to send this time.
      owed[synced.id] = edit;
      auto converted = SyncRecordConverter::toRecord(synced, zoneID_, localHostName(), deps_.appVersion, deps_.clock);
      SyncRecordVersion version{seen + 1, edit.base.value_or(seen), edit.editedAt, localHostName()};
      SyncRecordConverter::setVersion(converted.record, version);
      // A workspace without a known tag, such as one never synced, goes up without one.
      if (auto tag = state_.changeTags.find(synced.id); tag != state_.changeTags.end())
        converted.record.setChangeTag(tag->second);
      entries.push_back({std::move(converted.record), synced.id, std::move(hash), version});
    } catch (const std::exception& error) {
      logError("Failed to prepare upload for '" + synced.name + "': " + error.what());
    }
  }
  // Skips writing the state file when the same edits are still owed, as with each cycle that runs
  // while the server is out of reach.
  if (owed != state_.pendingEdits) {
    state_.pendingEdits = std::move(owed);
    saveState();
  }
  return entries;
}

// Saves the version that lost a conflict as a file in the conflict folder and adds a notice naming
// it. Callers do this before they replace the content, as the losing side may exist nowhere else
// afterwards. The notice appears only once the file is written; a failed write is logged instead.
void SyncEngine::keepLosingVersion(const Uuid& id, const std::string& name, const std::string& payload,
                                   const std::string& keptSide, const std::string& notice) {
  std::string stamp = syncDateText(deps_.clock.now());
  std::string compact;
  // Keeps the digits of the date and time, so "2024-05-06 07:08:09 +0000" becomes 20240506070809.
  // Cutting at 19 characters leaves out the zone, whose zeros would otherwise be added.
  for (char c : stamp.substr(0, 19))
    if (c >= '0' && c <= '9') compact.push_back(c);
  // The content's own digest keeps two losers of one second apart.
  std::string digest = SyncRecordConverter::sha256Hex(sha256(payload)).substr(0, 8);
  // The same content losing twice within one second gives the same name, which merely writes
  // identical content again.
  auto file = deps_.dataFolder / kConflictFolder / (id.str() + "-" + compact + "-" + digest + ".json");
  // It may hold the workspace's environment secrets: private like the workspaces themselves.
  auto written = files::writeAtomically(file, payload, {files::kPrivateMode, true, {}});
  if (!written) {
    logError("Conflict on '" + name + "' \u2014 kept " + keptSide +
             "; the other version could not be saved: " + written.error().message);
    return;
  }
  logWarning("Conflict on '" + name + "' \u2014 kept " + keptSide + "; the other version is saved in " + file.string());
  addNotice(filledNotice(notice, name, file.string()));
}

// Decides whether an accepted remote version must leave the local workspace alone. True means the
// caller stops, and the tag, version and pending upload have been arranged here. False means the
// caller applies the remote version, and a local edit that loses to it has been handed to
// keepLosingVersion() first.
bool SyncEngine::localEditWins(const Uuid& id, const SyncRecord& remote, const SyncRecordConverter::Read& read) {
  const BrowserProfile* local = nullptr;
  for (const auto& profile : deps_.profileStore.profiles())
    if (profile.id == id) local = &profile;
  if (!local) return false;
  SyncableProfile synced = local->splitForSync().first;
  std::string plainHash = SyncRecordConverter::contentHash(synced);
  // Equal content is no conflict. The remote version is still applied, which records its hash, tag
  // and number and settles a pending edit.
  if (plainHash == read.payloadHash) return false;
  std::string hash = keyed(plainHash);
  auto known = state_.lastSyncedHashes.find(id);
  auto seen = state_.versions.find(id);
  if (known != state_.lastSyncedHashes.end() && known->second == hash) {
    // No edit here since the last sync. A version that replaces this computer's own without having
    // seen it won a conflict elsewhere: the user's edit is kept here too.
    if (seen != state_.versions.end() && seen->second.mine && read.sealedVersion &&
        read.version.base < seen->second.number && read.version.number > seen->second.number)
      keepLosingVersion(id, synced.name, synced.sortedKeysJson(), "the edit from " + read.version.device);
    // A new server that holds an older version than this computer's: this one goes up with its own time.
    if (state_.fetchFirst && seen != state_.versions.end() && seen->second.editedAt > read.modifiedAt) {
      // With the hash still in place, notePendingEdits() would take the workspace as synced and
      // not send it. The pending entry holds the matching hash, so that method also keeps the
      // original edit time instead of dating it now.
      state_.lastSyncedHashes.erase(id);
      state_.pendingEdits[id] = PendingSyncEdit{hash, seen->second.editedAt, seen->second.number};
      if (remote.changeTag()) state_.changeTags[id] = *remote.changeTag();
      noteSeen(id, read.version, false);
      saveState();
      return true;
    }
    return false;
  }

  // The version this computer last synced (its own upload coming back, say, or found again on a new
  // server): the local edit is simply newer than it, no conflict.
  auto tag = state_.changeTags.find(id);
  // Both tags must exist. Two missing tags do not count as equal, since they say nothing about the
  // record being the same.
  bool sameTag = tag != state_.changeTags.end() && remote.changeTag() && *remote.changeTag() == tag->second;
  if (sameTag || (known != state_.lastSyncedHashes.end() && known->second == keyed(read.payloadHash))) {
    if (remote.changeTag()) state_.changeTags[id] = *remote.changeTag();
    noteSeen(id, read.version, false);
    saveState();
    // Asks for another upload, which pump() starts after the running job. The whole list is passed
    // because notePendingEdits() rebuilds what is owed from it.
    uploadRequested_ = deps_.profileStore.profiles();
    return true;
  }
  auto pending = state_.pendingEdits.find(id);
  // A pending entry dates the content only if its hash matches. Otherwise the workspace was
  // changed again after the entry was made, and the edit counts as made now.
  bool owed = pending != state_.pendingEdits.end() && pending->second.hash == hash;
  Date localTime = owed ? pending->second.editedAt : deps_.clock.now();
  std::string remoteDevice = read.version.device.empty() ? "another computer" : read.version.device;
  // The local edit must be strictly later; on equal times the remote version is taken.
  // resolveConflict() uses the same rule, so a conflict ends the same way whether a fetch or an
  // upload finds it.
  if (localTime > read.modifiedAt) {
    keepLosingVersion(id, synced.name, remote.encryptedValue("encryptedPayload").value_or(""), "this computer's edit");
    // The next upload writes over the version just read, with a number past it.
    if (remote.changeTag()) state_.changeTags[id] = *remote.changeTag();
    // Must come before noteSeen(), because the base is the version seen before this one. With 4
    // seen and 6 just read, the base is 4 and the upload becomes 7. In the other order the base
    // would be 6, and the computer that made 6 would take this edit as built on its own and keep
    // no copy.
    if (!owed) state_.pendingEdits[id] = PendingSyncEdit{hash, localTime, nextNumber(id) - 1};
    noteSeen(id, read.version, false);
    saveState();
    uploadRequested_ = deps_.profileStore.profiles();
    return true;
  }
  // The remote version is the later or equally late one: the local content is saved to a file, its
  // pending upload is dropped, and the caller goes on to apply the remote.
  keepLosingVersion(id, synced.name, synced.sortedKeysJson(), "the edit from " + remoteDevice);
  state_.pendingEdits.erase(id);
  return false;
}

void SyncEngine::track(const std::string& event, AnalyticsProperties properties) {
  deps_.analytics.track(event, properties);
}

// ---- container and database ----

std::shared_ptr<SyncContainer> SyncEngine::makeContainer() {
  // Runs on each call, before the cached container is considered, so a container made earlier is
  // not handed out once the check fails.
  if (auto failure = SyncAccountPreflight::run(deps_.containerFactory)) {
    logError("Sync server preflight failed \u2014 " + failure->message());
    return nullptr;
  }
  if (container_) return container_;
  // The mark is set by an attempt that never came back. Trying again at each launch could crash
  // each time, so creation is left alone while the mark stands.
  if (SyncCrashGuard::didCrashOnPreviousAttempt(deps_.settings)) {
    logWarning("Previous sync server access crashed \u2014 skipping initialization until user retries");
    return nullptr;
  }
  // The guard brackets the creation alone: only a crash inside it keeps the next launch away.
  SyncCrashGuard::begin(deps_.settings);
  std::shared_ptr<SyncContainer> made;
  std::optional<GuardedError> error;
  bool finished = SyncExceptionHandler::safeExecute(
      [&] { made = deps_.containerFactory.makeContainer(kContainerIdentifier); }, &error);
  // Also reached when the creation threw, because safeExecute() reports that as a result. What
  // leaves the mark set is a process that dies inside the creation.
  SyncCrashGuard::end(deps_.settings);
  if (!finished) {
    logError("Sync server connection threw exception: " + (error ? error->localizedDescription : std::string()));
    return nullptr;
  }
  if (!made) {
    logError("Sync server connection creation returned nothing");
    return nullptr;
  }
  container_ = made;
  // Added once, since later calls return the cached container above. The handler is guarded
  // because the container can outlive the engine.
  pushes_ = container_->remoteNotifications().add(
      guarded([this](const SyncNotificationUserInfo& info) { handleRemoteNotification(info); }));
  logInfo("Sync server connection created successfully");
  return container_;
}

// Returns the cached database or connects first. Failure has side effects: it sets the error
// status and marks the engine as stopped, so a caller that gets null should just finish its job.
std::shared_ptr<SyncDatabase> SyncEngine::database() {
  if (database_) return database_;
  if (auto container = makeContainer()) {
    database_ = container->privateDatabase();
    if (database_) return database_;
  }
  logError("Sync server unavailable \u2014 connection failed to initialize");
  setStatus(SyncStatus::error(kUnavailableText));
  isStarted_ = false;
  // Ends the running chain of polls: the task already scheduled finds another generation and does
  // not schedule a new one.
  ++timerGeneration_;
  return nullptr;
}

// ---- start and stop ----

void SyncEngine::start() {
  // Calling it again while the engine runs changes nothing. The checks come before isStarted_ is
  // set, so a start turned away because sync is off or the data failed to load can simply be
  // repeated later.
  if (isStarted_) return;
  if (!enabled()) {
    setStatus(SyncStatus::disabled());
    return;
  }
  if (!isLocalDataSafe()) return;
  isStarted_ = true;
  // Makes each start go through zone and subscription set-up again, even if an earlier run of the
  // engine had finished it.
  zoneReady_ = false;
  adoptAccount();
  registerObservers();
  logInfo("Sync engine starting");
  // Connecting is left to a posted task, so start() returns to its caller before the connection is
  // tried.
  post([this] { runStartSequence(); });
}

void SyncEngine::runStartSequence() {
  auto container = makeContainer();
  if (!container) {
    logError("Sync server unavailable \u2014 connection failed to initialize");
    setStatus(SyncStatus::error(kUnavailableText));
    // Without this the engine would count as running, and a later start() would return at once
    // instead of trying again.
    isStarted_ = false;
    return;
  }
  // Polls run from the start: a server that cannot be reached now is tried again later.
  startPollingTimer();
  container->accountStatus(guarded([this](SyncResult<SyncAccountStatus> answer) {
    if (!answer.ok()) return handleError(SyncEngineFailure::from(answer.error()));
    if (answer.value() != SyncAccountStatus::available) {
      logWarning("Sync account unavailable: " + std::to_string(static_cast<int>(answer.value())));
      // The engine stays started, so the polls begun above try a cycle again later without a new
      // start().
      setStatus(SyncStatus::paused(PauseReason::noAccount));
      return;
    }
    setStatus(SyncStatus::syncing());
    ensureZoneAndSubscription(guarded([this](std::optional<SyncEngineFailure> failure) {
      if (failure) return handleError(*failure);
      // Runs when the first cycle ends, also when it failed. Restarting the timer counts the next
      // interval from the end of that cycle, and requestSync() picks up edits made while it ran.
      // pump() still counts as busy at that point, so the new request waits its turn.
      afterCycle_.push_back([this] {
        if (!isStarted_) return;
        startPollingTimer();
        requestSync(deps_.profileStore.profiles());
      });
      cycleRequested_ = true;
      pump();
    }));
  }));
}

// The old registrations are dropped first, so a restart does not make one wake or activation
// trigger two syncs. Either event source may be absent; polls and pushes then remain as triggers.
void SyncEngine::registerObservers() {
  observers_.clear();
  auto trigger = [this] { post([this] { performSync(); }); };
  if (deps_.wakeEvents) observers_.push_back(deps_.wakeEvents(guarded(trigger)));
  if (deps_.activationEvents) observers_.push_back(deps_.activationEvents(guarded(trigger)));
}

// Raising the generation retires the chain of polls already running, so a restart leaves a single
// one.
void SyncEngine::startPollingTimer() { schedulePoll(++timerGeneration_); }

// Each poll schedules the next and carries its generation along. If generation 3 is waiting when
// the timer restarts as 4, the task of 3 returns when it fires and its chain ends. If
// performSync() itself stops the engine, one more task is scheduled, and that one ends the same
// way.
void SyncEngine::schedulePoll(std::uint64_t generation) {
  deps_.mainExecutor.postAfter(Seconds(kPollingInterval), guarded([this, generation] {
                                 if (generation != timerGeneration_ || !isStarted_) return;
                                 performSync();
                                 schedulePoll(generation);
                               }));
}

// Drops requests but not owed work: pending edits and deletions stay in state_ for the next start.
// busy_ is left alone because a request may still be out; its completion clears the flag and calls
// pump(), which then finds the engine stopped.
void SyncEngine::stop() {
  isStarted_ = false;
  ++timerGeneration_;
  observers_.clear();
  cycleRequested_ = false;
  flushRequested_ = false;
  uploadRequested_.reset();
  afterCycle_.clear();
  // The setting decides between the two, so code that switches sync off must write the setting
  // before it calls stop().
  setStatus(enabled() ? SyncStatus::paused(PauseReason::userDisabled) : SyncStatus::disabled());
  logInfo("Sync engine stopped");
}

// ---- triggers ----

void SyncEngine::performSync() {
  if (!isStarted_ || !enabled()) return;
  // A flag, not a queue: several triggers during a running job lead to one further cycle.
  cycleRequested_ = true;
  pump();
}

void SyncEngine::requestSync(const std::vector<BrowserProfile>& profiles) {
  // Applying a remote version changes the store as well. Without this test that change would be
  // taken for a local edit and sent back.
  if (deps_.profileStore.isApplyingRemoteChange()) return;
  if (!enabled() || !isStarted_) {
    // Sync is off, or on but not running (no server yet): an edit keeps the time it was made until
    // it can go up, once this computer has synced at all.
    if ((enabled() || state_.account) && deps_.profileStore.lastLoadStatus().isSuccess())
      (void)notePendingEdits(profiles);
    return;
  }
  if (!isLocalDataSafe()) return;
  uploadRequested_ = profiles;  // the store always passes all of them: the latest list is enough
  post([this] { pump(); });
}

// Notes the deletion even while sync is off or stopped, so that it can go up later. The id stays
// in pendingDeletes, across restarts, until flushPendingDeletes() gets it confirmed. Hash, tag and
// pending edit go at once, since the workspace has nothing left to upload.
void SyncEngine::recordLocalDeletion(const Uuid& id) {
  state_.pendingDeletes.insert(id);
  state_.lastSyncedHashes.erase(id);
  state_.changeTags.erase(id);
  state_.pendingEdits.erase(id);
  // The versions before the deletion stay refused.
  if (auto seen = state_.versions.find(id); seen != state_.versions.end()) seen->second.deleted = true;
  saveState();
  if (!isStarted_ || !enabled()) return;
  flushRequested_ = true;
  post([this] { pump(); });
}

void SyncEngine::handleRemoteNotification(const SyncNotificationUserInfo& userInfo) {
  if (!isStarted_ || !enabled()) return;
  auto it = userInfo.find(kSyncNotificationSubscriptionKey);
  // Notifications without the key, or for another subscription, do not start a sync.
  if (it == userInfo.end() || it->second != kSubscriptionID) return;
  logInfo("Push received \u2014 fetching");
  post([this] { performSync(); });
}

// Runs one job at a time: an upload, else a cycle, else a flush. Each job has to call its
// completion on every path; one that does not would leave busy_ set and no later request would
// run. With all three requested, the upload runs first and the cycle then takes care of the flush
// too.
void SyncEngine::pump() {
  if (busy_) return;
  if (!isStarted_) {
    // Requests made before the engine stopped must not run at its next start, which asks for its
    // own cycle.
    cycleRequested_ = flushRequested_ = false;
    uploadRequested_.reset();
    afterCycle_.clear();
    return;
  }
  // Looks for further work after each job, so requests that arrived meanwhile need no trigger of
  // their own.
  auto finished = [this] {
    busy_ = false;
    pump();
  };
  // Local changes go out before remote ones come in: a fetch applied first would replace an edit
  // that is still waiting to be uploaded.
  if (uploadRequested_) {
    auto profiles = std::move(*uploadRequested_);
    // Cleared before the job starts, not after it: a request that comes in while the upload runs
    // sets it again and is not lost.
    uploadRequested_.reset();
    busy_ = true;
    uploadChanges(std::move(profiles), [finished](bool) { finished(); });
  } else if (cycleRequested_) {
    cycleRequested_ = false;
    flushRequested_ = false;  // the cycle flushes too
    auto after = std::move(afterCycle_);
    afterCycle_.clear();
    busy_ = true;
    runCycle([finished, after = std::move(after)] {
      // The steps run while busy_ is still set, so what they request starts after finished() and
      // not inside this job.
      for (const auto& step : after) step();
      finished();
    });
  } else if (flushRequested_) {
    flushRequested_ = false;
    busy_ = true;
    runFlushOnly(finished);
  }
}

// ---- set-up ----

void SyncEngine::ensureZoneAndSubscription(FailureDone done) {
  // Once both steps have succeeded, later calls answer at once, within the call. zoneReady_ goes
  // back to false at a start, on a change of account, after a reset, and when the server lacks a
  // zone never seen here.
  if (zoneReady_) return done(std::nullopt);
  auto db = database();
  if (!db) return done(SyncEngineFailure::containerUnavailable());
  db->modifyRecordZones(
      {zoneID_}, {}, guarded([this, db, done](SyncResult<SyncModifyZonesResult> result) {
        auto error = requestOrItemError(result, &SyncModifyZonesResult::saveResults, zoneID_);
        if (!error) {
          logInfo("ProfilesZone ready");
        } else if (error->code() == Code::serverRecordChanged) {
          logInfo("ProfilesZone already exists");
        } else {
          return done(SyncEngineFailure::from(*error));
        }
        SyncSubscription subscription{kSubscriptionID, zoneID_, true};
        db->modifySubscriptions(
            {subscription}, {}, guarded([this, done](SyncResult<SyncModifySubscriptionsResult> result) {
              auto error =
                  requestOrItemError(result, &SyncModifySubscriptionsResult::saveResults, std::string(kSubscriptionID));
              if (!error) {
                logInfo("Push subscription ready");
              } else if (error->code() == Code::serverRejectedRequest || error->code() == Code::unknownItem) {
                logInfo("Subscription already exists");
              } else {
                return done(SyncEngineFailure::from(*error));
              }
              // Set after the subscription as well as the zone. If the subscription failed, the
              // next call repeats both, which does no harm because existing ones are accepted
              // above.
              zoneReady_ = true;
              done(std::nullopt);
            }));
      }));
}

// ---- the cycle ----

void SyncEngine::runCycle(Done done) {
  // Each way out calls done(), or pump() would stay busy. isLocalDataSafe() comes last because it
  // changes the status when it fails.
  if (!isStarted_ || !enabled() || !isLocalDataSafe()) return done();
  adoptAccount();  // the server settings may have changed since the start
  ensureZoneAndSubscription([this, done](std::optional<SyncEngineFailure> failure) {
    if (failure) {
      handleError(*failure);
      return done();
    }
    // A flush that fails does not end the cycle; its ids stay owed and are tried again in the next
    // one.
    flushPendingDeletes([this, done] {
      if (state_.fetchFirst) {
        // A new server or account: everything there is read (and meets the edits owed here as
        // conflicts), then only what it lacks or holds older goes up.
        skippedRecords_.clear();
        unsavedChange_.reset();
        // Collects the record names of this fetch. The change token was dropped with the old
        // account, so the fetch covers the whole zone, and a name missing here afterwards is
        // missing on the server.
        onServer_.clear();
        return fetchRemoteChanges([this, done](std::optional<SyncEngineFailure> failure, int, int) {
          if (failure) {
            handleError(*failure);
            return done();
          }
          for (const auto& profile : deps_.profileStore.profiles()) {
            const std::string name = profile.id.str();
            // Records present and not refused have been settled by localEditWins() during the
            // fetch. Passed on are workspaces the server lacks and those whose server version was
            // refused, except the ones waiting to be deleted.
            if ((onServer_.count(name) && !refused_.count(name)) || state_.pendingDeletes.count(profile.id)) continue;
            // Not there, or only older than here: it goes up as the version this computer has, with
            // that version's time.
            state_.lastSyncedHashes.erase(profile.id);
            auto seen = state_.versions.find(profile.id);
            if (seen != state_.versions.end() && !state_.pendingEdits.count(profile.id))
              state_.pendingEdits[profile.id] =
                  PendingSyncEdit{keyed(SyncRecordConverter::contentHash(profile.splitForSync().first)),
                                  seen->second.editedAt, seen->second.number};
          }
          // Cleared before the upload below, because uploadChanges() sends nothing while it is
          // set.
          state_.fetchFirst = false;
          onServer_.clear();
          saveState();
          uploadRequested_.reset();
          uploadChanges(deps_.profileStore.profiles(), [this, done](bool unreachable) {
            if (!unreachable) {
              markSynced();
              setSettledStatus();
            }
            done();
          });
        });
      }
      // What is owed goes up first: a fetch must meet unsent edits as conflicts, not replace them.
      uploadRequested_.reset();
      uploadChanges(deps_.profileStore.profiles(), [this, done](bool unreachable) {
        // The upload has already set the status, and a fetch from a server that just failed to
        // answer would bring nothing.
        if (unreachable) return done();
        // Taken after the upload, so the reported duration covers the fetch and the applying of
        // its records.
        Instant start = deps_.clock.monotonicNow();
        skippedRecords_.clear();
        unsavedChange_.reset();
        fetchRemoteChanges([this, done, start](std::optional<SyncEngineFailure> failure, int changed, int deleted) {
          if (failure) {
            handleError(*failure);
            return done();
          }
          markSynced();
          if (changed > 0 || deleted > 0) {
            // After a sync that moved something, the next error is reported even if one of its
            // type was reported a short while ago.
            lastErrorReportAt_.clear();
            track("sync_completed", {{"direction", std::string("fetch")},
                                     {"changed_count", std::int64_t{changed}},
                                     {"deleted_count", std::int64_t{deleted}},
                                     {"profile_count", static_cast<std::int64_t>(deps_.profileStore.profiles().size())},
                                     {"duration_ms", millisecondsSince(start, deps_.clock.monotonicNow())}});
          }
          // Paused and disabled are not in the list: such a status may have been set while the
          // fetch was out, by stop() for one, and the end of the cycle must not cover it.
          auto kind = status_.kind();
          // The rest applied; what could not be read or was refused is named until replaced.
          if (kind == SyncStatus::Kind::syncing || kind == SyncStatus::Kind::offline ||
              kind == SyncStatus::Kind::error || kind == SyncStatus::Kind::waiting || kind == SyncStatus::Kind::idle)
            setSettledStatus();
          done();
        });
      });
    });
  });
}

void SyncEngine::runFlushOnly(Done done) {
  // Deleting needs the zone; a cycle sets it up first and flushes as its first step.
  if (!zoneReady_) {
    cycleRequested_ = true;
    return done();
  }
  flushPendingDeletes(std::move(done));
}

// Asks the server to delete the records of pendingDeletes and removes the ids that are settled.
// done() is called after failures too, as the remaining ids simply wait for the next flush.
void SyncEngine::flushPendingDeletes(Done done) {
  if (state_.pendingDeletes.empty()) return done();
  std::vector<SyncRecordID> ids;
  for (const Uuid& id : state_.pendingDeletes) ids.push_back(SyncRecordID{id.str(), zoneID_});
  auto db = database();
  if (!db) {
    logWarning("Failed to flush pending deletes: " + SyncEngineFailure::containerUnavailable().fullText);
    return done();
  }
  db->modifyRecords(
      {}, ids, guarded([this, ids, done, account = accountGeneration_](SyncResult<SyncModifyRecordsResult> result) {
        if (account != accountGeneration_) return done();  // answered by the old server
        // Only deletions the server confirmed (or whose record was already gone) leave the list; ids
        // recorded while the request was out stay.
        auto confirmed = [](const SyncDatabaseError* error) { return !error || error->code() == Code::unknownItem; };
        // A partial failure goes on to the loop, because some deletions did succeed. Of three ids,
        // one without an error, one already unknown to the server and one with another error, the
        // first two leave the list and the third stays.
        if (!result.ok() && result.error().code() != Code::partialFailure) {
          logWarning("Failed to flush pending deletes: " + result.error().fullText());
          return done();
        }
        int removed = 0;
        for (const auto& id : ids) {
          const SyncDatabaseError* error = nullptr;
          if (result.ok()) {
            auto it = result.value().deleteResults.find(id);
            if (it != result.value().deleteResults.end() && !it->second.ok()) error = &it->second.error();
          } else {
            auto it = result.error().partialErrors().find(id);
            if (it != result.error().partialErrors().end()) error = &it->second;
          }
          if (!confirmed(error)) continue;
          // erase() gives 0 or 1, so an id that left the list meanwhile is not counted.
          if (auto uuid = Uuid::parse(id.recordName)) removed += static_cast<int>(state_.pendingDeletes.erase(*uuid));
        }
        saveState();
        if (result.ok() && removed > 0)
          logInfo("Flushed " + std::to_string(removed) + plural(removed, " pending delete"));
        done();
      }));
}

// Reads what changed since the saved token, or everything without one, and applies it record by
// record. Single records that fail do not make the fetch fail; they hold the token back instead.
// The failure passed to done() stands for a request that brought no usable answer.
void SyncEngine::fetchRemoteChanges(
    std::function<void(std::optional<SyncEngineFailure>, int changed, int deleted)> done) {
  auto db = database();
  if (!db) return done(SyncEngineFailure::containerUnavailable(), 0, 0);
  db->fetchZoneChanges(
      zoneID_, state_.zoneChangeToken,
      guarded([this, done, account = accountGeneration_](SyncResult<SyncZoneChanges> result) {
        if (account != accountGeneration_)
          return done(SyncEngineFailure::from({Code::networkFailure, "The sync server changed during the request"}), 0,
                      0);
        if (!result.ok()) return done(SyncEngineFailure::from(result.error()), 0, 0);
        const SyncZoneChanges& changes = result.value();
        int changed = 0;
        int deleted = 0;
        bool incomplete = false;
        for (const auto& record : changes.changedRecords) {
          // Noted before applying, as it says that the server has the record, whatever becomes of
          // it here.
          onServer_.insert(record.recordID().recordName);
          Applied applied = applyRemoteRecord(record);
          if (applied == Applied::changed) ++changed;
          // Refused records and those with a newer schema do not count as incomplete. Otherwise a
          // single one would hold the token in place, and each later fetch would read the same
          // changes again.
          if (applied == Applied::failed) incomplete = true;
        }
        for (const auto& [id, error] : changes.unreadableRecords) {
          onServer_.insert(id.recordName);
          logError("Failed to apply remote record " + id.recordName + ": " + error.fullText());
          skippedRecords_.push_back(id.recordName);
          incomplete = true;
        }
        for (const auto& id : changes.deletedRecordIDs) {
          onServer_.insert(id.recordName);
          // The server may give no time for a deletion; applyRemoteDeletion() then lets a pending
          // local edit win.
          auto when = changes.deletionTimes.find(id);
          applyRemoteDeletion(id, when == changes.deletionTimes.end() ? std::nullopt : std::optional(when->second),
                              &deleted, &incomplete);
        }
        // A record that could not be read is fetched again next time: the token
        // stays before it.
        if (changes.newToken && !incomplete) {
          state_.zoneChangeToken = changes.newToken;
          saveState();
        }
        if (changed > 0 || deleted > 0)
          logInfo("Pulled " + std::to_string(changed) + " changes, " + std::to_string(deleted) + " deletes");
        done(std::nullopt, changed, deleted);
      }));
}

// Takes one remote record through a fixed order: read it, check that it belongs to its record
// name, bound its time, check its version, weigh it against a local edit, store it, and then note
// it as synced. The order matters because localEditWins() already records versions and plans
// uploads, which a refused record must not cause. The result tells the caller whether to count it,
// pass over it or fetch it again.
SyncEngine::Applied SyncEngine::applyRemoteRecord(const SyncRecord& record) {
  const std::string& recordName = record.recordID().recordName;
  std::optional<SyncRecordConverter::Read> read;
  try {
    read = SyncRecordConverter::fromRecord(record, deps_.clock);
  } catch (const SyncRecordConverter::ConverterError& error) {
    if (error.kind() == SyncRecordConverter::ConverterError::Case::schemaTooNew) {
      logWarning("Skipped record with schema v" + std::to_string(error.value()) + " \u2014 please update Larchwise");
      return Applied::skipped;
    }
    if (error.kind() == SyncRecordConverter::ConverterError::Case::foreignVersion) {
      auto uuid = Uuid::parse(recordName);
      refuse(recordName, uuid ? workspaceName(*uuid, recordName) : recordName, error.what());
      return Applied::refused;
    }
    logError("Failed to apply remote record " + recordName + ": " + error.what());
    return Applied::failed;
  } catch (const std::exception& error) {
    logError("Failed to apply remote record " + recordName + ": " + describeApplyError(error));
    return Applied::failed;
  }
  const Uuid id = read->profile.id;
  const std::string name = workspaceName(id, read->profile.name);
  // The workspace id inside the content must match the record's name. Otherwise one record could
  // replace the workspace that belongs to another.
  if (id.str() != recordName) {
    refuse(recordName, name, "the workspace of another record");
    return Applied::refused;
  }
  // Both fields are set together: conflicts are decided by modifiedAt, while editedAt is what
  // noteSeen() stores.
  read->modifiedAt = read->version.editedAt = believableTime(read->modifiedAt, name);
  if (!acceptVersion(id, read->version, name)) return Applied::refused;
  refused_.erase(recordName);
  noteRemoteDevice(read->version.device);
  if (localEditWins(id, record, *read)) return Applied::unchanged;
  std::string hash = keyed(read->payloadHash);
  auto known = state_.lastSyncedHashes.find(id);
  // After an incomplete fetch the same records arrive again. Their hash is stored by then, so they
  // count as unchanged and do not inflate the number of changes.
  bool isNew = known == state_.lastSyncedHashes.end() || known->second != hash;
  // A change that could not be written is not recorded as synced: it comes again with the next fetch.
  if (SaveResult saved = deps_.profileStore.applyRemoteProfile(read->profile); !saved) {
    logError("Failed to apply remote record " + recordName + ": " + saved.message());
    unsavedChange_ = saved.message();
    return Applied::failed;
  }
  state_.lastSyncedHashes[id] = hash;
  if (record.changeTag())
    state_.changeTags[id] = *record.changeTag();
  else
    state_.changeTags.erase(id);
  // The store now holds the remote content, so an older pending entry must not be counted as
  // waiting or lend its time to a later edit.
  state_.pendingEdits.erase(id);
  noteSeen(id, read->version, false);
  saveState();
  return isNew ? Applied::changed : Applied::unchanged;
}

// Ends in one of three ways: an edit later than the deletion keeps the workspace, an earlier edit
// is saved to a file before the workspace goes, and without a pending edit it just goes. The
// bookkeeping also runs for a workspace that is not here, so that its old versions stay refused.
void SyncEngine::applyRemoteDeletion(const SyncRecordID& id, std::optional<Date> deletedAt, int* deleted,
                                     bool* incomplete) {
  auto uuid = Uuid::parse(id.recordName);
  if (!uuid) return;
  refused_.erase(id.recordName);
  const BrowserProfile* local = nullptr;
  for (const auto& profile : deps_.profileStore.profiles())
    if (profile.id == *uuid) local = &profile;
  auto pending = state_.pendingEdits.find(*uuid);
  if (local && pending != state_.pendingEdits.end()) {
    SyncableProfile synced = local->splitForSync().first;
    std::optional<Date> when = deletedAt ? std::optional(believableTime(*deletedAt, synced.name)) : std::nullopt;
    // A deletion without a time cannot be shown to be later, so the edit stands. With a time, the
    // edit must be strictly newer: edited at 10:05 and deleted at 10:00 it stays, edited at 10:00
    // as well it goes.
    if (!when || pending->second.editedAt > *when) {
      // An edit made here after the deletion brings the workspace back.
      logInfo("'" + synced.name + "' was deleted on another computer before its latest edit here; the edit keeps it");
      // The record is gone from the server, so its tag no longer fits, and without the stored hash
      // the workspace counts as owed. The deleted mark keeps earlier versions out, while the
      // upload gets a number past them.
      state_.changeTags.erase(*uuid);
      state_.lastSyncedHashes.erase(*uuid);
      if (auto seen = state_.versions.find(*uuid); seen != state_.versions.end()) seen->second.deleted = true;
      saveState();
      uploadRequested_ = deps_.profileStore.profiles();
      return;
    }
    keepLosingVersion(*uuid, synced.name, synced.sortedKeysJson(), "the deletion from another computer",
                      kDeletedNotice);
  }
  if (local) {
    // A deletion that could not be written comes again with the next fetch.
    if (SaveResult saved = deps_.profileStore.applyRemoteDeletion(*uuid); !saved) {
      logError("Failed to apply remote deletion " + id.recordName + ": " + saved.message());
      unsavedChange_ = saved.message();
      *incomplete = true;
      return;
    }
    ++*deleted;
  }
  // Done after the store has removed the workspace. Clearing this before a failed removal would
  // make the workspace look unsynced and send it up again.
  state_.lastSyncedHashes.erase(*uuid);
  state_.pendingEdits.erase(*uuid);
  state_.changeTags.erase(*uuid);
  if (auto seen = state_.versions.find(*uuid); seen != state_.versions.end()) seen->second.deleted = true;
  saveState();
}

void SyncEngine::noteRemoteDevice(const std::string& name) {
  if (name.empty() || name == localHostName()) return;
  // Goes on only when the callback answers true, so whoever supplies it decides which names count
  // as newly met.
  if (!deps_.rememberDeviceName || !deps_.rememberDeviceName(name)) return;
  Date now = deps_.clock.now();
  Date first = now;
  if (auto stored = deps_.settings.object("firstLaunchDate"); stored && stored->is_number())
    first = Date::fromReferenceSeconds(stored->get<double>());
  // Whole days, cut off: 90000 seconds give 1. Without a stored first launch the two dates are
  // equal and the result is 0.
  auto days = static_cast<std::int64_t>(std::trunc(now.secondsSince(first) / 86400.0));
  track("second_mac_connected", {{"days_since_first_device", days}});
}

// ---- the upload ----

void SyncEngine::uploadChanges(std::vector<BrowserProfile> profiles, UploadDone done) {
  if (!isStarted_) return done(false);
  adoptAccount();
  std::vector<UploadEntry> entries = notePendingEdits(profiles);
  if (entries.empty()) return done(false);
  if (state_.fetchFirst) {
    // Nothing goes to a new server before it has been read: the next cycle reads, then sends.
    cycleRequested_ = true;
    return done(false);
  }

  setStatus(SyncStatus::syncing());
  Instant start = deps_.clock.monotonicNow();
  ensureZoneAndSubscription([this, entries, start, done](std::optional<SyncEngineFailure> failure) {
    if (failure) {
      handleError(*failure);
      return done(true);
    }
    std::vector<SyncRecord> records;
    auto outcome = std::make_shared<UploadOutcome>();
    for (const auto& entry : entries) {
      records.push_back(entry.record);
      // Remembers the version sent for each record. resolveConflict() replaces the entry when it
      // renumbers one, so what is noted below is the version the server really accepted.
      outcome->sent[entry.record.recordID()] = entry.version;
    }
    uploadRecords(std::move(records), 0, outcome,
                  [this, entries, start, done, account = accountGeneration_](std::shared_ptr<UploadOutcome> outcome) {
                    // Answered by the server this computer used before: it says nothing of the new one.
                    if (account != accountGeneration_) return done(true);
                    if (outcome->requestFailure) {
                      handleError(*outcome->requestFailure);
                      return done(true);
                    }
                    // Only what the server accepted counts as synced; the rest stays pending.
                    int accepted = 0;
                    for (const auto& entry : entries) {
                      const SyncRecordID& id = entry.record.recordID();
                      if (outcome->deletedOnServer.count(id)) {
                        // Deleted there since this computer last synced it: the next fetch brings the
                        // deletion, and the edit goes up again only if it is the newer.
                        state_.changeTags.erase(entry.id);
                        cycleRequested_ = true;
                        continue;
                      }
                      // Neither accepted nor deleted means failed, or settled for the server's
                      // version; in the latter case applyRemoteRecord() has already done the
                      // bookkeeping.
                      if (!outcome->accepted.count(id)) continue;
                      // Still right after a conflict: a resent record carries the same local
                      // content under a new number.
                      state_.lastSyncedHashes[entry.id] = entry.hash;
                      if (auto tag = outcome->acceptedTags.find(id); tag != outcome->acceptedTags.end())
                        state_.changeTags[entry.id] = tag->second;
                      else
                        state_.changeTags.erase(entry.id);
                      if (auto sent = outcome->sent.find(id); sent != outcome->sent.end())
                        noteSeen(entry.id, sent->second, true);
                      refused_.erase(id.recordName);
                      // An edit made while the request was out stays owed.
                      if (auto owed = state_.pendingEdits.find(entry.id);
                          owed != state_.pendingEdits.end() && owed->second.hash == entry.hash)
                        state_.pendingEdits.erase(owed);
                      ++accepted;
                    }
                    saveState();
                    if (accepted > 0) logInfo("Uploaded " + std::to_string(accepted) + plural(accepted, " profile"));
                    if (!outcome->failures.empty()) {
                      // Those records stay owed; the server answered, so a cycle still fetches.
                      handleError(SyncEngineFailure::from(outcome->failures.begin()->second));
                      return done(false);
                    }
                    markSynced();
                    setSettledStatus();
                    lastErrorReportAt_.clear();
                    track("sync_completed",
                          {{"direction", std::string("upload")},
                           {"changed_count", std::int64_t{accepted}},
                           {"deleted_count", std::int64_t{0}},
                           {"profile_count", static_cast<std::int64_t>(deps_.profileStore.profiles().size())},
                           {"duration_ms", millisecondsSince(start, deps_.clock.monotonicNow())}});
                    done(false);
                  });
  });
}

// Sends the records and calls itself with those whose conflict the local side won, adding to one
// shared outcome. Attempts count 0, 1 and 2, so a record goes out three times at most. That bound
// matters when another computer keeps writing the same record.
void SyncEngine::uploadRecords(std::vector<SyncRecord> records, int attempt, std::shared_ptr<UploadOutcome> outcome,
                               std::function<void(std::shared_ptr<UploadOutcome>)> done) {
  if (records.empty()) return done(outcome);
  auto db = database();
  if (!db) {
    outcome->requestFailure = SyncEngineFailure::containerUnavailable();
    return done(outcome);
  }
  db->modifyRecords(records, {},
                    guarded([this, records, attempt, outcome, done](SyncResult<SyncModifyRecordsResult> result) {
                      // Failing as a whole leaves the single records undecided, while a partial
                      // failure lists them one by one and is worked through below.
                      if (!result.ok() && result.error().code() != Code::partialFailure) {
                        outcome->requestFailure = SyncEngineFailure::from(result.error());
                        return done(outcome);
                      }
                      std::vector<SyncRecord> again;
                      auto settle = [&](const SyncRecordID& id, const SyncDatabaseError* error,
                                        const std::optional<std::string>& tag) {
                        if (!error) {
                          outcome->accepted.insert(id);
                          if (tag)
                            outcome->acceptedTags[id] = *tag;
                          else
                            outcome->acceptedTags.erase(id);
                          // A conflict can leave an earlier request and be accepted in a later
                          // one, so each result replaces what was noted for the record before.
                          outcome->failures.erase(id);
                          return;
                        }
                        if (error->code() == Code::unknownItem) {
                          outcome->deletedOnServer.insert(id);
                          outcome->failures.erase(id);
                          return;
                        }
                        bool failed = false;
                        auto resend = resolveConflict(id, *error, records, *outcome, &failed);
                        // Conflicts found in attempts 0 and 1 are sent again; one found in attempt
                        // 2 is noted as a failure and stays owed for a later upload.
                        if (resend && attempt < 2) {
                          again.push_back(std::move(*resend));
                        } else if (failed || resend) {
                          // Failed, or still conflicting after the third request: it stays pending.
                          outcome->failures.insert_or_assign(id, *error);
                        } else {
                          outcome->failures.erase(id);  // resolved in the server's favour
                        }
                      };
                      for (const auto& record : records) {
                        const SyncRecordID& id = record.recordID();
                        const SyncDatabaseError* error = nullptr;
                        std::optional<std::string> tag;
                        if (result.ok()) {
                          auto it = result.value().saveResults.find(id);
                          // A record the answer does not mention is neither accepted nor failed,
                          // so its edit remains pending.
                          if (it == result.value().saveResults.end()) continue;
                          if (!it->second.ok())
                            error = &it->second.error();
                          else
                            tag = it->second.value().changeTag();
                        } else {
                          auto it = result.error().partialErrors().find(id);
                          // In a partial failure the records without an error were saved. No tag
                          // comes with them here, so the one stored before is dropped, as it
                          // belongs to the replaced version.
                          if (it != result.error().partialErrors().end()) error = &it->second;
                        }
                        settle(id, error, tag);
                      }
                      if (again.empty()) return done(outcome);
                      uploadRecords(std::move(again), attempt + 1, outcome, done);
                    }));
}

// Settles one record the server did not save. A returned record means that the local edit won and
// must be sent again. Without one, failed tells the two other cases apart: false when the server's
// version was taken over, true when nothing was settled. It starts as true so that each early
// return leaves the edit owed.
std::optional<SyncRecord> SyncEngine::resolveConflict(const SyncRecordID& id, const SyncDatabaseError& error,
                                                      const std::vector<SyncRecord>& attemptRecords,
                                                      UploadOutcome& outcome, bool* failed) {
  *failed = true;
  if (error.code() != Code::serverRecordChanged) {
    logError("Upload error for " + id.recordName + ": " + error.fullText());
    return std::nullopt;
  }
  if (!error.serverRecord()) return std::nullopt;
  const SyncRecord* local = nullptr;
  for (const auto& record : attemptRecords)
    if (record.recordID() == id) {
      local = &record;
      break;
    }
  if (!local) return std::nullopt;
  auto uuid = Uuid::parse(id.recordName);
  if (!uuid) return std::nullopt;

  SyncRecord server = *error.serverRecord();
  std::string name = local->stringField("name").value_or(id.recordName);
  // What the server's version claims, as far as it holds: a version this computer cannot believe
  // (older than one seen here, or sealed for another record) loses to the local one.
  std::optional<SyncRecordConverter::Read> theirs;
  bool believed = false;
  try {
    theirs = SyncRecordConverter::fromRecord(server, deps_.clock);
    theirs->modifiedAt = theirs->version.editedAt = believableTime(theirs->modifiedAt, name);
    believed = acceptVersion(*uuid, theirs->version, name);
  } catch (const SyncRecordConverter::ConverterError& refusal) {
    // A version sealed for another record is refused and may be overwritten. Other converter
    // errors, such as a schema newer than this program, mean valid data that cannot be read here,
    // so the server's record is left alone.
    if (refusal.kind() != SyncRecordConverter::ConverterError::Case::foreignVersion) return std::nullopt;
    refuse(id.recordName, name, refusal.what());
  } catch (const std::exception&) {
    // Unreadable here (another key, say): never written over; the record stays owed.
    return std::nullopt;
  }
  // The version as sent holds the time of the edit itself. The record's modifiedAt field is used
  // only if no sent version is known, which the number 0 marks.
  SyncRecordVersion mine = outcome.sent.count(id) ? outcome.sent.at(id) : SyncRecordVersion{};
  std::optional<Date> serverTime = believed ? std::optional(theirs->modifiedAt) : std::nullopt;
  std::optional<Date> localTime = mine.number > 0 ? std::optional(mine.editedAt) : local->dateField("modifiedAt");
  std::string localText = syncDateText(localTime);
  std::string serverText = syncDateText(serverTime);
  logWarning("Conflict on '" + name + "' \u2014 local=" + localText + " server=" + serverText);
  deps_.crashReporter.captureMessage(
      "cloudkit_sync_conflict", [recordName = id.recordName, localText, serverText](CrashScope& scope) {
        scope.setContext("cloudkit_sync",
                         {{"record", recordName}, {"local_modified", localText}, {"server_modified", serverText}});
      });

  double distantPast = kDistantPastReferenceSeconds;
  // As in localEditWins(), the later edit wins and a tie goes to the server. A version that is not
  // believed loses whatever its time.
  if (!believed || localTime.value_or(Date::fromReferenceSeconds(distantPast)) >
                       serverTime.value_or(Date::fromReferenceSeconds(distantPast))) {
    // The server's version loses: kept unless it holds the same content.
    if (believed && theirs->payloadHash !=
                        SyncRecordConverter::sha256Hex(sha256(local->encryptedValue("encryptedPayload").value_or(""))))
      keepLosingVersion(*uuid, name, *server.encryptedValue("encryptedPayload"), "this computer's edit");
    // Must come before nextNumber() below. Sent as 5 with base 4 while the server holds 6, the
    // record is renumbered to 7 and keeps base 4; without this step it would get 5 again, which
    // computers that know 6 refuse.
    if (believed) noteSeen(*uuid, theirs->version, false);
    // Builds on the server's record, so the resend carries its change tag and leaves fields
    // outside this list as they are. A listed field the local record lacks is passed on as absent,
    // so the server's value does not remain beside the local content.
    for (const char* field : kConflictFields) {
      const SyncFieldValue* value = local->field(field);
      server.setField(field, value ? std::optional<SyncFieldValue>(*value) : std::nullopt);
    }
    server.setEncryptedValue("encryptedPayload", local->encryptedValue("encryptedPayload"));
    // Numbered past the version it replaces; still made on the version the edit started from.
    SyncRecordVersion next{nextNumber(*uuid), mine.base, localTime.value_or(deps_.clock.now()), localHostName()};
    SyncRecordConverter::setVersion(server, next);
    // uploadChanges() notes the version from here. Left at the old number, the accepted one would
    // not be recorded as this computer's own.
    outcome.sent[id] = next;
    track("sync_conflict_resolved", {{"resolution", std::string("local_won")}});
    *failed = false;
    return server;
  }
  // The server's version goes through the same checks as a fetched one, and localEditWins() hands
  // the losing local content to keepLosingVersion() on the way. If it could not be stored or was
  // turned away, the conflict counts as failed and the edit stays owed.
  Applied applied = applyRemoteRecord(server);
  track("sync_conflict_resolved", {{"resolution", std::string("server_won")}});
  *failed = applied == Applied::failed || applied == Applied::skipped || applied == Applied::refused;
  return std::nullopt;
}

// ---- errors ----

void SyncEngine::handleError(const SyncEngineFailure& failure) {
  logError("Sync error: " + failure.localizedDescription);
  SyncErrorType type = SyncErrorType::other;
  if (!failure.database) {
    setStatus(SyncStatus::error(failure.localizedDescription));
  } else {
    switch (failure.database->code()) {
      case Code::networkUnavailable:
      case Code::networkFailure:
        setStatus(SyncStatus::offline());
        type = SyncErrorType::networkUnavailable;
        break;
      case Code::notAuthenticated:
      case Code::accountTemporarilyUnavailable:
        setStatus(SyncStatus::paused(PauseReason::noAccount));
        type = SyncErrorType::notAuthenticated;
        break;
      case Code::changeTokenExpired:
        // Without a token the next fetch reads the whole zone again; records already applied are
        // recognized by their hashes. The new sync is posted because the job that failed has not
        // finished yet.
        state_.zoneChangeToken.reset();
        state_.databaseChangeToken.reset();
        saveState();
        post([this] { performSync(); });
        type = SyncErrorType::changeTokenExpired;
        break;
      case Code::quotaExceeded:
        setStatus(SyncStatus::paused(PauseReason::quotaExceeded));
        type = SyncErrorType::quotaExceeded;
        break;
      case Code::zoneNotFound:
        type = SyncErrorType::zoneNotFound;
        if (zoneSeen()) {
          // The zone existed and is gone: another machine reset the sync data.
          logWarning("Sync zone was reset \u2014 disabling on this computer");
          // Written before stop(), which reads the setting to choose between paused and disabled.
          // Switching sync off also keeps this computer from creating the zone again and filling
          // it with the data that was removed.
          deps_.settings.setBool(kEnabledKey, false);
          stop();
        } else {
          // Never seen here: set it up again before the next cycle or upload.
          zoneReady_ = false;
          setStatus(SyncStatus::error(failure.localizedDescription));
        }
        break;
      default:
        setStatus(SyncStatus::error(failure.localizedDescription));
        break;
    }
  }
  if (!shouldReportError(type)) return;
  // The type code only: an error's text can carry a server's message or a workspace's name.
  deps_.crashReporter.captureMessage("cloudkit_sync_error", [type](CrashScope& scope) {
    scope.setContext("cloudkit_sync", {{"error_type", std::string(rawValue(type))}});
  });
  track("sync_failed", {{"error_type", std::string(rawValue(type))}});
}

// Allows one report per error type in each cooldown period. Asking counts as reporting, since the
// time is stored along with the answer, so call it only where a report follows. A successful
// upload, or a fetch that brought changes, clears the times.
bool SyncEngine::shouldReportError(SyncErrorType type) {
  Date now = deps_.clock.now();
  auto it = lastErrorReportAt_.find(type);
  if (it != lastErrorReportAt_.end() && now.secondsSince(it->second) < kErrorReportCooldown) return false;
  lastErrorReportAt_[type] = now;
  return true;
}

// ---- reset ----

void SyncEngine::resetSyncData() {
  auto db = database();
  if (!db) {
    logError("Failed to reset sync data: " + SyncEngineFailure::containerUnavailable().fullText);
    return;
  }
  db->modifyRecordZones({}, {zoneID_}, guarded([this](SyncResult<SyncModifyZonesResult> result) {
                          auto error = requestOrItemError(result, &SyncModifyZonesResult::deleteResults, zoneID_);
                          if (error) {
                            logError("Failed to reset sync data: " + error->fullText());
                            return;
                          }
                          state_ = SyncState{};
                          // The fresh state will receive keyed hashes. If it were saved without
                          // this mark, the next launch would key them a second time, and none
                          // would match.
                          state_.hashesKeyed = true;
                          refused_.clear();
                          saveState();
                          zoneReady_ = false;
                          // Other computers that have seen the zone switch sync off when they find
                          // it gone. This one does so here, or its next cycle would create the
                          // zone anew.
                          deps_.settings.setBool(kEnabledKey, false);
                          stop();
                          logWarning("Sync data reset successfully");
                        }));
}

}  // namespace lw
