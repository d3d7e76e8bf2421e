/*
 * Keeps the workspaces of several computers in step through one record zone on a sync server.
 * Triggers such as edits, deletions, pushes and polls set request flags, and pump turns these into
 * one operation at a time, pumping again when it ends. A full cycle sends deletions, then edits,
 * and fetches last, so that unsent edits are compared with what arrives. The persisted SyncState
 * records what is owed and what was last synced. Answers come back through guarded callbacks, and
 * accountGeneration_ tells those of an earlier account apart.
 */
#include "sync/cloudkit_sync_engine.h"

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
#include "platform/cloud/sync_server_settings.h"
#include "store/profile_load_status.h"
#include "sync/cloudkit_converter.h"
#include "sync/cloudkit_guards.h"
#include "sync/sync_log_buffer.h"
#include "telemetry/telemetry_seams.h"

namespace lw {

using Code = SyncDatabaseError::Code;
using Level = SyncLogEntry::Level;

namespace {

// The fields a winning local record writes over the server's, in this order.
const char* const kConflictFields[] = {"name",       "modifiedAt",  "deviceName", "schemaVersion",
                                       "appVersion", "payloadHash", "payload"};

// Also stands in for a missing modifiedAt when a conflict is decided, so a side without a time
// loses to a side that has one.
constexpr double kDistantPastReferenceSeconds = -63114076800.0;
constexpr double kSyncDateLimitUnixSeconds = 253402300800.0;  // 10000-01-01

// Nouns are passed with their own leading space because the count is put directly before them: 1
// gives "1 profile", 2 gives "2 profiles".
std::string plural(int count, const std::string& noun) { return noun + (count == 1 ? "" : "s"); }

// Takes monotonic instants, so a change of the wall clock during a sync does not distort the
// duration. Fractions of a millisecond are dropped.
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
  if (!result.ok()) return result.error();
  const auto& map = result.value().*items;
  // An item the answer does not mention counts as done, the same as one reported without an error.
  auto it = map.find(key);
  if (it != map.end() && !it->second.ok()) return it->second.error();
  return std::nullopt;
}

}  // namespace

SyncEngineFailure SyncEngineFailure::from(const SyncDatabaseError& error) {
  return SyncEngineFailure{error, error.localizedDescription(), error.fullText()};
}

// Carries no database error, which makes handleError show the text as a plain error status instead
// of choosing by code.
SyncEngineFailure SyncEngineFailure::containerUnavailable() {
  return SyncEngineFailure{
      std::nullopt, CloudKitSyncEngine::kUnavailableText,
      std::string("CloudKitSyncEngine.EngineError.containerUnavailable: ") + CloudKitSyncEngine::kUnavailableText};
}

// Clamps missing, non-finite and extreme dates to fixed texts, so the year always has four digits.
// keepLosingVersion depends on this when it takes the first 19 characters as date and time.
std::string syncDateText(std::optional<Date> date) {
  if (!date || !std::isfinite(date->referenceSeconds()) || date->referenceSeconds() <= kDistantPastReferenceSeconds)
    return "0001-01-01 00:00:00 +0000";
  if (date->unixSeconds() >= kSyncDateLimitUnixSeconds) return "9999-12-31 23:59:59 +0000";
  using namespace std::chrono;
  // Rounds down, not toward zero, so times before the epoch stay in their own second: -0.5 becomes
  // -1, where a plain cast would give 0.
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

CloudKitSyncEngine::CloudKitSyncEngine(Dependencies deps) : deps_(std::move(deps)) {
  (void)files::createDirectories(deps_.dataFolder);
  stateURL_ = deps_.dataFolder / SyncState::kFileName;
  state_ = SyncState::load(stateURL_);
  // Copied from the stored state so that the last sync time is known before this run's first sync.
  lastSyncedAt_ = state_.lastSyncedAt;
}

CloudKitSyncEngine::~CloudKitSyncEngine() = default;

// Wraps a callback so that it does nothing once the engine is gone: the wrapper holds only a weak
// reference to alive_, which expires with the engine. Anything handed to a database, timer or
// observer that captures this needs it, since the answer may come later than the destructor. A
// dropped callback does not call its done either.
template <class F>
auto CloudKitSyncEngine::guarded(F f) {
  std::weak_ptr<int> alive = alive_;
  return [alive, f = std::move(f)](auto&&... args) mutable {
    if (alive.expired()) return;
    f(std::forward<decltype(args)>(args)...);
  };
}

// Defers the task to the main executor, so the caller returns before the task touches any engine
// state.
void CloudKitSyncEngine::post(Done task) { deps_.mainExecutor.post(guarded(std::move(task))); }

// ---- small helpers ----

bool CloudKitSyncEngine::enabled() const { return deps_.settings.boolValue(kEnabledKey); }

// The status is in place before the notification, so an observer that reads it back gets the new
// one.
void CloudKitSyncEngine::setStatus(SyncStatus status) {
  status_ = std::move(status);
  changed_.notify();
}

void CloudKitSyncEngine::logInfo(std::string message) { deps_.log.append(std::move(message), Level::info); }
void CloudKitSyncEngine::logWarning(std::string message) { deps_.log.append(std::move(message), Level::warning); }
void CloudKitSyncEngine::logError(std::string message) { deps_.log.append(std::move(message), Level::error); }

void CloudKitSyncEngine::saveState() { state_.save(stateURL_); }

// Updates the member and the persisted copy together, so the time survives a restart.
void CloudKitSyncEngine::markSynced() {
  Date now = deps_.clock.now();
  lastSyncedAt_ = now;
  state_.lastSyncedAt = now;
  saveState();
  changed_.notify();
}

// More than a query: a refusal also logs a warning and sets the paused status. Without this gate,
// a list that failed to load could be taken for the user's real workspaces.
bool CloudKitSyncEngine::isLocalDataSafe() {
  if (deps_.profileStore.lastLoadStatus().isSuccess()) return true;
  logWarning("Sync blocked: local profile data failed to load \u2014 resolve the data error first");
  setStatus(SyncStatus::paused(PauseReason::unsafeLocalState));
  return false;
}

// A stored change token proves that the zone was read at some time, even when zoneReady_ is still
// false after a restart. handleError uses this to tell a zone that was removed from one not yet
// created.
bool CloudKitSyncEngine::zoneSeen() const { return zoneReady_ || state_.zoneChangeToken.has_value(); }

// Two unsent edits and one unsent deletion give 3; an id is not normally in both lists, because
// recordLocalDeletion drops its edit.
int CloudKitSyncEngine::waitingChanges() const {
  return static_cast<int>(state_.pendingEdits.size() + state_.pendingDeletes.size());
}

void CloudKitSyncEngine::setSettledStatus() {
  int waiting = waitingChanges();
  setStatus(waiting > 0 ? SyncStatus::waiting(waiting) : SyncStatus::idle());
}

namespace {

// The identity that adoptAccount compares: a change of user, host, port or database each counts as
// a new account.
std::string syncAccountText(const SyncServerSettings& server) {
  return server.user + "@" + server.host + ":" + std::to_string(server.port) + "/" + server.database;
}

}  // namespace

// Compares the server settings with the account the state belongs to. With no account stored, it
// only records the current one; with a different one, it first forgets what the old server
// confirmed. It runs at the start, in each cycle and before each upload, so that hashes and tags
// of one server are not used with another.
void CloudKitSyncEngine::adoptAccount() {
  std::string account = syncAccountText(SyncServerSettings::read(deps_.settings));
  if (state_.account == account) return;
  if (state_.account) {
    // What the old server held says nothing about the new one: every workspace goes up again.
    // Edits and deletions still owed stay owed.
    logInfo("Sync server or account changed \u2014 sending every workspace again");
    state_.lastSyncedHashes.clear();
    state_.changeTags.clear();
    state_.zoneChangeToken.reset();
    state_.databaseChangeToken.reset();
    state_.lastSyncedAt.reset();
    lastSyncedAt_.reset();
    zoneReady_ = false;
    // Requests still out captured the old number; their callbacks see the difference and leave the
    // new account's state alone.
    ++accountGeneration_;
  }
  state_.account = account;
  saveState();
}

// Compares every workspace with the hash last synced, rebuilds the list of owed edits and returns
// a record for each one that could be prepared. It sends nothing itself, so requestSync can also
// use it while the engine is not running, just to fix the time of an edit.
std::vector<CloudKitSyncEngine::UploadEntry> CloudKitSyncEngine::notePendingEdits(
    const std::vector<BrowserProfile>& profiles) {
  std::vector<UploadEntry> entries;
  std::map<Uuid, PendingSyncEdit> owed;
  for (const auto& profile : profiles) {
    SyncableProfile synced = profile.splitForSync().first;
    if (state_.pendingDeletes.count(synced.id)) continue;  // its deletion is what goes up
    try {
      std::string hash = CloudKitConverter::contentHash(synced);
      auto known = state_.lastSyncedHashes.find(synced.id);
      if (known != state_.lastSyncedHashes.end() && known->second == hash) continue;
      // An edit keeps the time it was first seen here until its content changes again: a
      // conflict is decided by when the edits were made, not by when they reached the server.
      auto previous = state_.pendingEdits.find(synced.id);
      // With content A synced, B first seen at 10:00 still has 10:00 when looked at again at
      // 10:05. A change to C seen at 10:07 gets 10:07, and a return to A is no longer owed.
      PendingSyncEdit edit = previous != state_.pendingEdits.end() && previous->second.hash == hash
                                 ? previous->second
                                 : PendingSyncEdit{hash, deps_.clock.now()};
      // Noted before the record is built, so a workspace whose payload is too large stays owed and
      // counts as waiting although it has no entry to upload.
      owed[synced.id] = edit;
      auto converted = CloudKitConverter::toRecord(synced, zoneID_, localHostName(), deps_.appVersion, deps_.clock);
      // toRecord stamped the current time; the time of the edit replaces it, because the other
      // side decides conflicts by this field.
      converted.record.setField("modifiedAt", edit.editedAt);
      // The tag names the server version this edit was based on, which lets the server report a
      // conflict when another computer has written since.
      if (auto tag = state_.changeTags.find(synced.id); tag != state_.changeTags.end())
        converted.record.setChangeTag(tag->second);
      entries.push_back({std::move(converted.record), synced.id, std::move(hash)});
    } catch (const std::exception& error) {
      logError("Failed to prepare upload for '" + synced.name + "': " + error.what());
    }
  }
  // The new map replaces the old one whole, which also drops edits that were undone and workspaces
  // no longer in the list. The state is written only if something differs.
  if (owed != state_.pendingEdits) {
    state_.pendingEdits = std::move(owed);
    saveState();
  }
  return entries;
}

// Writes the payload that lost a conflict to its own file, so that the user can recover it. A
// failed write is logged and does not alter which side was kept.
void CloudKitSyncEngine::keepLosingVersion(const Uuid& id, const std::string& name, const std::string& payload,
                                           const std::string& keptSide) {
  std::string stamp = syncDateText(deps_.clock.now());
  // Keeps only the digits of the date and time: "9999-12-31 23:59:59" becomes "99991231235959",
  // which has no characters that are awkward in a file name.
  std::string compact;
  for (char c : stamp.substr(0, 19))
    if (c >= '0' && c <= '9') compact.push_back(c);
  // The content's own digest keeps two losers of one second apart.
  std::string digest = CloudKitConverter::sha256Hex(sha256(payload)).substr(0, 8);
  auto file = deps_.dataFolder / kConflictFolder / (id.str() + "-" + compact + "-" + digest + ".json");
  // It may hold the workspace's environment secrets: private like the workspaces themselves.
  auto written = files::writeAtomically(file, payload, {files::kPrivateMode, true, {}});
  if (!written) {
    logError("Conflict on '" + name + "' \u2014 kept " + keptSide +
             "; the other version could not be saved: " + written.error().message);
    return;
  }
  logWarning("Conflict on '" + name + "' \u2014 kept " + keptSide + "; the other version is saved in " + file.string());
}

// Decides whether a fetched record must not be applied because the local content is to replace it.
// True means the local edit stands and an upload has been requested; false lets the caller apply
// the remote version. Along the way it may save the losing version and change the pending edits
// and tags, so call it once per record and follow its answer.
bool CloudKitSyncEngine::localEditWins(const Uuid& id, const SyncRecord& remote, const std::string& remoteHash) {
  const BrowserProfile* local = nullptr;
  for (const auto& profile : deps_.profileStore.profiles())
    if (profile.id == id) local = &profile;
  if (!local) return false;
  SyncableProfile synced = local->splitForSync().first;
  std::string hash = CloudKitConverter::contentHash(synced);
  // Nothing local is at stake when the content is what was last synced or equals what arrived;
  // applying the remote record then loses no edit.
  auto known = state_.lastSyncedHashes.find(id);
  if ((known != state_.lastSyncedHashes.end() && known->second == hash) || hash == remoteHash) return false;

  // The version this computer last synced (its own upload coming back, say): the local edit is
  // simply newer than it, no conflict.
  if (auto tag = state_.changeTags.find(id);
      tag != state_.changeTags.end() && remote.changeTag() && *remote.changeTag() == tag->second) {
    // Called from within a cycle or an upload, so this only leaves a request; pump takes it up
    // when the running operation has finished.
    uploadRequested_ = deps_.profileStore.profiles();
    return true;
  }
  auto pending = state_.pendingEdits.find(id);
  // The noted time is valid only for the same content. An edit that has not been noted yet counts
  // as made now.
  Date localTime = pending != state_.pendingEdits.end() && pending->second.hash == hash ? pending->second.editedAt
                                                                                        : deps_.clock.now();
  // Read from the record and not from the converter's result, which puts the current time in place
  // of a missing one and would let an undated record beat an older local edit.
  Date remoteTime = remote.dateField("modifiedAt").value_or(Date::fromReferenceSeconds(kDistantPastReferenceSeconds));
  std::string remoteDevice = remote.stringField("deviceName").value_or("another computer");
  // Strictly later: at equal times the remote version is taken, the same rule as in
  // resolveConflict.
  if (localTime > remoteTime) {
    keepLosingVersion(id, synced.name, remote.encryptedValue("encryptedPayload").value_or(""), "this computer's edit");
    // The next upload writes over the version just read.
    if (remote.changeTag()) state_.changeTags[id] = *remote.changeTag();
    if (pending == state_.pendingEdits.end() || pending->second.hash != hash)
      state_.pendingEdits[id] = PendingSyncEdit{hash, localTime};
    saveState();
    uploadRequested_ = deps_.profileStore.profiles();
    return true;
  }
  // The local content is saved before the caller overwrites it in the store, and its pending edit
  // goes because it will not be sent any more.
  keepLosingVersion(id, synced.name, synced.sortedKeysJson(), "the edit from " + remoteDevice);
  state_.pendingEdits.erase(id);
  return false;
}

void CloudKitSyncEngine::track(const std::string& event, AnalyticsProperties properties) {
  deps_.analytics.track(event, properties);
}

// ---- container and database ----

std::shared_ptr<SyncContainer> CloudKitSyncEngine::makeContainer() {
  // Runs on each call, even when a connection already exists, so a failed preflight also withholds
  // the cached one.
  if (auto failure = CloudKitEntitlementPreflight::run(deps_.containerFactory)) {
    logError("Sync server preflight failed \u2014 " + failure->message());
    return nullptr;
  }
  if (container_) return container_;
  if (CloudKitCrashGuard::didCrashOnPreviousAttempt(deps_.settings)) {
    logWarning("Previous sync server access crashed \u2014 skipping initialization until user retries");
    return nullptr;
  }
  // The guard brackets the creation alone: only a crash inside it keeps the next launch away.
  CloudKitCrashGuard::begin(deps_.settings);
  std::shared_ptr<SyncContainer> made;
  std::optional<GuardedError> error;
  bool finished = CloudKitExceptionHandler::safeExecute(
      [&] { made = deps_.containerFactory.makeContainer(kContainerIdentifier); }, &error);
  // Reached after a caught exception too: the mark remains only if the process dies inside the
  // creation, and that is what the check above finds at the next launch.
  CloudKitCrashGuard::end(deps_.settings);
  if (!finished) {
    logError("Sync server connection threw exception: " + (error ? error->localizedDescription : std::string()));
    return nullptr;
  }
  if (!made) {
    logError("Sync server connection creation returned nothing");
    return nullptr;
  }
  // Kept for later calls, so the notification handler below is added once per connection.
  container_ = made;
  pushes_ = container_->remoteNotifications().add(
      guarded([this](const SyncNotificationUserInfo& info) { handleRemoteNotification(info); }));
  logInfo("Sync server connection created successfully");
  return container_;
}

// Returns the cached database or opens it. On failure it also stops the engine: the status becomes
// an error, isStarted_ is cleared and the running poll is invalidated. Callers need only handle
// the null and must not assume that the engine is still started.
std::shared_ptr<SyncDatabase> CloudKitSyncEngine::database() {
  if (database_) return database_;
  if (auto container = makeContainer()) {
    database_ = container->privateDatabase();
    if (database_) return database_;
  }
  logError("Sync server unavailable \u2014 connection failed to initialize");
  setStatus(SyncStatus::error(kUnavailableText));
  isStarted_ = false;
  ++timerGeneration_;
  return nullptr;
}

// ---- start and stop ----

void CloudKitSyncEngine::start() {
  // Checks the setting and the local data before it marks the engine as started, so a refused
  // start can simply be repeated. The connection itself is made in the posted sequence, after this
  // returns.
  if (isStarted_) return;
  if (!enabled()) {
    setStatus(SyncStatus::disabled());
    return;
  }
  if (!isLocalDataSafe()) return;
  isStarted_ = true;
  // Makes the zone and subscription set-up run again on every start.
  zoneReady_ = false;
  adoptAccount();
  registerObservers();
  logInfo("Sync engine starting");
  post([this] { runStartSequence(); });
}

// Connects, checks the account, sets up the zone and requests the first cycle. Each step waits for
// the answer to the one before; only a missing connection clears isStarted_ here.
void CloudKitSyncEngine::runStartSequence() {
  auto container = makeContainer();
  if (!container) {
    logError("Sync server unavailable \u2014 connection failed to initialize");
    setStatus(SyncStatus::error(kUnavailableText));
    isStarted_ = false;
    return;
  }
  // Polls run from the start: a server that cannot be reached now is tried again later.
  startPollingTimer();
  container->accountStatus(guarded([this](SyncResult<SyncAccountStatus> answer) {
    if (!answer.ok()) return handleError(SyncEngineFailure::from(answer.error()));
    if (answer.value() != SyncAccountStatus::available) {
      logWarning("Sync account unavailable: " + std::to_string(static_cast<int>(answer.value())));
      // The engine stays started, so the poll goes on and a later cycle can succeed.
      setStatus(SyncStatus::paused(PauseReason::noAccount));
      return;
    }
    setStatus(SyncStatus::syncing());
    ensureZoneAndSubscription(guarded([this](std::optional<SyncEngineFailure> failure) {
      if (failure) return handleError(*failure);
      // Runs when the first cycle has ended. Restarting the timer makes the next poll wait a full
      // interval from then, and the request sends whatever is still unsent.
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

void CloudKitSyncEngine::registerObservers() {
  // Dropping the earlier registrations first keeps a restart from reacting twice to one event.
  observers_.clear();
  auto trigger = [this] { post([this] { performSync(); }); };
  if (deps_.wakeEvents) observers_.push_back(deps_.wakeEvents(guarded(trigger)));
  if (deps_.activationEvents) observers_.push_back(deps_.activationEvents(guarded(trigger)));
}

// Raising the generation retires the timer before it. If 4 is waiting and this makes 5, the
// callback of 4 finds 4 != 5 when it fires and neither syncs nor schedules itself again.
void CloudKitSyncEngine::startPollingTimer() { schedulePoll(++timerGeneration_); }

void CloudKitSyncEngine::schedulePoll(std::uint64_t generation) {
  deps_.mainExecutor.postAfter(Seconds(kPollingInterval), guarded([this, generation] {
                                 if (generation != timerGeneration_ || !isStarted_) return;
                                 performSync();
                                 // If performSync has just ended the engine, this schedules one
                                 // more callback, which stops at the generation check.
                                 schedulePoll(generation);
                               }));
}

// Drops what was requested but not begun. A request already out is not cancelled: its callback
// still runs, and pump then finds the engine stopped. Owed edits and deletions remain in the state
// for the next start.
void CloudKitSyncEngine::stop() {
  isStarted_ = false;
  ++timerGeneration_;
  observers_.clear();
  cycleRequested_ = false;
  flushRequested_ = false;
  uploadRequested_.reset();
  afterCycle_.clear();
  // Shows disabled only if the setting is already off, so code that switches sync off must change
  // the setting before it calls this.
  setStatus(enabled() ? SyncStatus::paused(PauseReason::userDisabled) : SyncStatus::disabled());
  logInfo("Sync engine stopped");
}

// ---- triggers ----

void CloudKitSyncEngine::performSync() {
  if (!isStarted_ || !enabled()) return;
  // A flag and not a queue: several triggers during one operation lead to a single cycle after it.
  cycleRequested_ = true;
  pump();
}

void CloudKitSyncEngine::requestSync(const std::vector<BrowserProfile>& profiles) {
  // A change that came from another computer must not be sent back as if it were a local edit.
  if (!enabled() || deps_.profileStore.isApplyingRemoteChange()) return;
  if (!isStarted_) {
    // Sync is on but not running (no server yet): the edit keeps its time until it can go up.
    if (deps_.profileStore.lastLoadStatus().isSuccess()) (void)notePendingEdits(profiles);
    return;
  }
  if (!isLocalDataSafe()) return;
  uploadRequested_ = profiles;  // the store always passes all of them: the latest list is enough
  post([this] { pump(); });
}

// The deletion is stored even while sync is off or stopped, so it can go up later. Until the
// server confirms it, its place in pendingDeletes also keeps notePendingEdits from uploading that
// workspace.
void CloudKitSyncEngine::recordLocalDeletion(const Uuid& id) {
  state_.pendingDeletes.insert(id);
  state_.lastSyncedHashes.erase(id);
  state_.changeTags.erase(id);
  state_.pendingEdits.erase(id);
  saveState();
  if (!isStarted_ || !enabled()) return;
  flushRequested_ = true;
  post([this] { pump(); });
}

void CloudKitSyncEngine::handleRemoteNotification(const SyncNotificationUserInfo& userInfo) {
  if (!isStarted_ || !enabled()) return;
  auto it = userInfo.find(kSyncNotificationSubscriptionKey);
  // Pushes without a subscription id, or for another subscription, are ignored.
  if (it == userInfo.end() || it->second != kSubscriptionID) return;
  logInfo("Push received \u2014 fetching");
  post([this] { performSync(); });
}

void CloudKitSyncEngine::pump() {
  // Requests made during an operation stay in their flags; the finished step below comes back here
  // for them. This keeps two operations from changing the state at once.
  if (busy_) return;
  if (!isStarted_) {
    cycleRequested_ = flushRequested_ = false;
    uploadRequested_.reset();
    afterCycle_.clear();
    return;
  }
  // Every operation must call this exactly once on each path. Without the call busy_ stays set and
  // no later sync begins.
  auto finished = [this] {
    busy_ = false;
    pump();
  };
  // Local changes go out before remote ones come in: a fetch applied first would replace an edit
  // that is still waiting to be uploaded.
  if (uploadRequested_) {
    // Taken out before the upload begins, so a request made while it runs is a new one and is not
    // cleared with this one.
    auto profiles = std::move(*uploadRequested_);
    uploadRequested_.reset();
    busy_ = true;
    // Whether the server could be reached matters only to a cycle, which decides by it whether to
    // fetch.
    uploadChanges(std::move(profiles), [finished](bool) { finished(); });
  } else if (cycleRequested_) {
    cycleRequested_ = false;
    flushRequested_ = false;  // the cycle flushes too
    auto after = std::move(afterCycle_);
    afterCycle_.clear();
    busy_ = true;
    // The steps run while busy_ is still set, so what they request waits for finished and cannot
    // start a second operation beside this one.
    runCycle([finished, after = std::move(after)] {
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

void CloudKitSyncEngine::ensureZoneAndSubscription(FailureDone done) {
  // Creates the zone, then the push subscription in it, and remembers success until the next
  // start, account change or reset. An answer that either one already exists counts as success, so
  // this can be repeated.
  if (zoneReady_) return done(std::nullopt);
  auto db = database();
  if (!db) return done(SyncEngineFailure::containerUnavailable());
  db->modifyRecordZones(
      {zoneID_}, {}, guarded([this, db, done](SyncResult<SyncModifyZonesResult> result) {
        // A request can succeed as a whole while its one item fails, so both levels are checked.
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
              // Set only after both steps, so a failure at the subscription makes the next call
              // begin again with the zone.
              zoneReady_ = true;
              done(std::nullopt);
            }));
      }));
}

// ---- the cycle ----

void CloudKitSyncEngine::runCycle(Done done) {
  // A refused cycle still calls done, because pump is waiting for it.
  if (!isStarted_ || !enabled() || !isLocalDataSafe()) return done();
  adoptAccount();  // the server settings may have changed since the start
  ensureZoneAndSubscription([this, done](std::optional<SyncEngineFailure> failure) {
    if (failure) {
      handleError(*failure);
      return done();
    }
    flushPendingDeletes([this, done] {
      // What is owed goes up first: a fetch must meet unsent edits as conflicts, not replace them.
      uploadRequested_.reset();
      // An unreachable server ends the cycle here, with the status handleError has set. Single
      // records that were rejected do not: the fetch can still bring in the version they conflict
      // with.
      uploadChanges(deps_.profileStore.profiles(), [this, done](bool unreachable) {
        if (unreachable) return done();
        Instant start = deps_.clock.monotonicNow();
        // These two collect the problems of one fetch for the status at its end, so those of the
        // previous fetch must go first.
        skippedRecords_.clear();
        unsavedChange_.reset();
        fetchRemoteChanges([this, done, start](std::optional<SyncEngineFailure> failure, int changed, int deleted) {
          if (failure) {
            handleError(*failure);
            return done();
          }
          // Also reached when some records could not be applied; that shows in the status below
          // and in the change token, which then stays where it was.
          markSynced();
          if (changed > 0 || deleted > 0) {
            // A working sync ends the reporting pause, so the same kind of error is reported at
            // once if it returns.
            lastErrorReportAt_.clear();
            track("sync_completed", {{"direction", std::string("fetch")},
                                     {"changed_count", std::int64_t{changed}},
                                     {"deleted_count", std::int64_t{deleted}},
                                     {"profile_count", static_cast<std::int64_t>(deps_.profileStore.profiles().size())},
                                     {"duration_ms", millisecondsSince(start, deps_.clock.monotonicNow())}});
          }
          // A paused or disabled status set in the meantime is left alone. Otherwise an unsaved
          // change is shown before skipped records, and the settled status only when there is
          // neither.
          auto kind = status_.kind();
          if (kind == SyncStatus::Kind::syncing || kind == SyncStatus::Kind::offline ||
              kind == SyncStatus::Kind::error || kind == SyncStatus::Kind::waiting || kind == SyncStatus::Kind::idle) {
            // The rest applied; what could not be read is named until a later cycle reads it.
            if (unsavedChange_)
              setStatus(SyncStatus::error("Changes from other computers were not saved. " + *unsavedChange_));
            else if (!skippedRecords_.empty())
              setStatus(SyncStatus::error("Skipped " + std::to_string(skippedRecords_.size()) +
                                          plural(static_cast<int>(skippedRecords_.size()), " unreadable record") +
                                          ": " + joined(skippedRecords_, ", ")));
            else
              setSettledStatus();
          }
          done();
        });
      });
    });
  });
}

void CloudKitSyncEngine::runFlushOnly(Done done) {
  // Deleting needs the zone; a cycle sets it up first and flushes as its first step.
  if (!zoneReady_) {
    // Nothing is deleted here; finished pumps again and finds the cycle request.
    cycleRequested_ = true;
    return done();
  }
  flushPendingDeletes(std::move(done));
}

// Failures are logged and not passed on: the ids stay in the state and go out again with a later
// flush, and the cycle continues in either case.
void CloudKitSyncEngine::flushPendingDeletes(Done done) {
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
        // A failure of the whole request confirms nothing. A partial one goes on to the loop,
        // where each id is judged by itself.
        if (!result.ok() && result.error().code() != Code::partialFailure) {
          logWarning("Failed to flush pending deletes: " + result.error().fullText());
          return done();
        }
        int removed = 0;
        for (const auto& id : ids) {
          // Stays null when the answer names no error for the id, which counts as confirmed. With
          // three ids and a partial failure naming one as a network error, two leave the list and
          // one stays.
          const SyncDatabaseError* error = nullptr;
          if (result.ok()) {
            auto it = result.value().deleteResults.find(id);
            if (it != result.value().deleteResults.end() && !it->second.ok()) error = &it->second.error();
          } else {
            auto it = result.error().partialErrors().find(id);
            if (it != result.error().partialErrors().end()) error = &it->second;
          }
          if (!confirmed(error)) continue;
          if (auto uuid = Uuid::parse(id.recordName)) removed += static_cast<int>(state_.pendingDeletes.erase(*uuid));
        }
        saveState();
        if (result.ok() && removed > 0)
          logInfo("Flushed " + std::to_string(removed) + plural(removed, " pending delete"));
        done();
      }));
}

// Asks for what changed after the stored token, applies the records first and the deletions
// second, and moves the token only if the whole batch went through. Done gets an error only when
// the request itself failed; records that could not be applied are reported through
// skippedRecords_ and unsavedChange_.
void CloudKitSyncEngine::fetchRemoteChanges(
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
          // A record skipped for its newer schema does not make the batch incomplete, so it does
          // not hold the token back; a failed one does.
          Applied applied = applyRemoteRecord(record);
          if (applied == Applied::changed) ++changed;
          if (applied == Applied::failed) incomplete = true;
        }
        for (const auto& [id, error] : changes.unreadableRecords) {
          logError("Failed to apply remote record " + id.recordName + ": " + error.fullText());
          skippedRecords_.push_back(id.recordName);
          incomplete = true;
        }
        for (const auto& id : changes.deletedRecordIDs) {
          auto uuid = Uuid::parse(id.recordName);
          // Names that are not UUIDs cannot belong to a workspace; they are passed over without
          // holding back the token.
          if (!uuid) continue;
          // A deletion that could not be written comes again with the next fetch.
          if (SaveResult saved = deps_.profileStore.applyRemoteDeletion(*uuid); !saved) {
            logError("Failed to apply remote deletion " + id.recordName + ": " + saved.message());
            unsavedChange_ = saved.message();
            incomplete = true;
            continue;
          }
          // Forgotten only after the store has written the deletion.
          state_.lastSyncedHashes.erase(*uuid);
          saveState();
          ++deleted;
        }
        // A record that could not be read is fetched again next time: the token
        // stays before it.
        if (changes.newToken && !incomplete) {
          // If the second of three records fails, the first and third are stored but the token
          // stays, so all three come again. The two already stored then match their known hashes
          // and are not counted as changes.
          state_.zoneChangeToken = changes.newToken;
          saveState();
        }
        if (changed > 0 || deleted > 0)
          logInfo("Pulled " + std::to_string(changed) + " changes, " + std::to_string(deleted) + " deletes");
        done(std::nullopt, changed, deleted);
      }));
}

// Decodes one record, lets an unsent local edit contest it, and writes it to the store if it wins.
// Both the fetch and resolveConflict use it, so a server version is applied by the same rules
// whichever way it arrives. A throw while decoding is caught and affects this record alone.
CloudKitSyncEngine::Applied CloudKitSyncEngine::applyRemoteRecord(const SyncRecord& record) {
  noteRemoteDevice(record);
  std::optional<CloudKitConverter::Read> read;
  try {
    read = CloudKitConverter::fromRecord(record, deps_.clock);
  } catch (const CloudKitConverter::ConverterError& error) {
    if (error.kind() == CloudKitConverter::ConverterError::Case::schemaTooNew) {
      logWarning("Skipped record with schema v" + std::to_string(error.value()) + " \u2014 please update Larchwise");
      return Applied::skipped;
    }
    logError("Failed to apply remote record " + record.recordID().recordName + ": " + error.what());
    return Applied::failed;
  } catch (const std::exception& error) {
    logError("Failed to apply remote record " + record.recordID().recordName + ": " + describeApplyError(error));
    return Applied::failed;
  }
  const Uuid id = read->profile.id;
  if (localEditWins(id, record, read->payloadHash)) return Applied::unchanged;
  // Looked up before the hash is overwritten below, so a record that merely repeats known content
  // is reported as unchanged.
  auto known = state_.lastSyncedHashes.find(id);
  bool isNew = known == state_.lastSyncedHashes.end() || known->second != read->payloadHash;
  // A change that could not be written is not recorded as synced: it comes again with the next fetch.
  if (SaveResult saved = deps_.profileStore.applyRemoteProfile(read->profile); !saved) {
    logError("Failed to apply remote record " + record.recordID().recordName + ": " + saved.message());
    unsavedChange_ = saved.message();
    return Applied::failed;
  }
  // Hash and tag are recorded together after the store has the content. A record without a tag
  // clears the old one, which belonged to an earlier version.
  state_.lastSyncedHashes[id] = read->payloadHash;
  if (record.changeTag())
    state_.changeTags[id] = *record.changeTag();
  else
    state_.changeTags.erase(id);
  state_.pendingEdits.erase(id);
  saveState();
  return isNew ? Applied::changed : Applied::unchanged;
}

void CloudKitSyncEngine::noteRemoteDevice(const SyncRecord& record) {
  auto name = record.stringField("deviceName");
  // Records this computer wrote come back with its own name and do not count as another device.
  if (!name || name->empty() || *name == localHostName()) return;
  if (!deps_.rememberDeviceName || !deps_.rememberDeviceName(*name)) return;
  Date now = deps_.clock.now();
  Date first = now;
  if (auto stored = deps_.settings.object("firstLaunchDate"); stored && stored->is_number())
    first = Date::fromReferenceSeconds(stored->get<double>());
  // Whole days only: 200000 seconds are 2.31 days and give 2. Without a stored first launch, both
  // times are equal and the result is 0.
  auto days = static_cast<std::int64_t>(std::trunc(now.secondsSince(first) / 86400.0));
  track("second_mac_connected", {{"days_since_first_device", days}});
}

// ---- the upload ----

void CloudKitSyncEngine::uploadChanges(std::vector<BrowserProfile> profiles, UploadDone done) {
  if (!isStarted_) return done(false);
  adoptAccount();
  std::vector<UploadEntry> entries = notePendingEdits(profiles);
  // With nothing to send, the status is left untouched.
  if (entries.empty()) return done(false);

  setStatus(SyncStatus::syncing());
  Instant start = deps_.clock.monotonicNow();
  ensureZoneAndSubscription([this, entries, start, done](std::optional<SyncEngineFailure> failure) {
    if (failure) {
      handleError(*failure);
      return done(true);
    }
    std::vector<SyncRecord> records;
    for (const auto& entry : entries) records.push_back(entry.record);
    // The outcome is shared by all attempts, so results of records settled early are kept while
    // the conflicting ones are sent again. The entries stay here because only they hold the
    // hashes.
    uploadRecords(std::move(records), 0, std::make_shared<UploadOutcome>(),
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
                      // Covers refused records and also conflicts settled for the server, whose
                      // hash and tag applyRemoteRecord has already stored.
                      if (!outcome->accepted.count(id)) continue;
                      state_.lastSyncedHashes[entry.id] = entry.hash;
                      if (auto tag = outcome->acceptedTags.find(id); tag != outcome->acceptedTags.end())
                        state_.changeTags[entry.id] = tag->second;
                      else
                        state_.changeTags.erase(entry.id);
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

// Sends the records and calls itself with just the conflicts that the local side won. Attempts 0
// and 1 may lead to another request and attempt 2 may not, which makes three at most. Done is
// called once, after the last of them.
void CloudKitSyncEngine::uploadRecords(std::vector<SyncRecord> records, int attempt,
                                       std::shared_ptr<UploadOutcome> outcome,
                                       std::function<void(std::shared_ptr<UploadOutcome>)> done) {
  if (records.empty()) return done(outcome);
  auto db = database();
  if (!db) {
    outcome->requestFailure = SyncEngineFailure::containerUnavailable();
    return done(outcome);
  }
  db->modifyRecords(records, {},
                    guarded([this, records, attempt, outcome, done](SyncResult<SyncModifyRecordsResult> result) {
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
                          outcome->failures.erase(id);
                          return;
                        }
                        bool failed = false;
                        // Called on the last attempt too: it may apply the server's version, which
                        // settles the record without another request.
                        auto resend = resolveConflict(id, *error, records, &failed);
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
                          // so its edit stays owed.
                          if (it == result.value().saveResults.end()) continue;
                          if (!it->second.ok())
                            error = &it->second.error();
                          else
                            tag = it->second.value().changeTag();
                        } else {
                          auto it = result.error().partialErrors().find(id);
                          // In a partial failure, a record without an error of its own is taken as
                          // accepted; as no tag is known for it, the stored one is cleared later.
                          if (it != result.error().partialErrors().end()) error = &it->second;
                        }
                        settle(id, error, tag);
                      }
                      if (again.empty()) return done(outcome);
                      uploadRecords(std::move(again), attempt + 1, outcome, done);
                    }));
}

// Settles one refused record. A returned record is to be sent again because the local edit won. No
// record with failed false means the server's version was dealt with by applyRemoteRecord, and no
// record with failed true leaves the edit owed.
std::optional<SyncRecord> CloudKitSyncEngine::resolveConflict(const SyncRecordID& id, const SyncDatabaseError& error,
                                                              const std::vector<SyncRecord>& attemptRecords,
                                                              bool* failed) {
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

  // The resend starts from the server's record instead of the local one, because it has to carry
  // the change tag of the version it replaces; the local record would be refused again.
  SyncRecord server = *error.serverRecord();
  std::optional<Date> serverTime = server.dateField("modifiedAt");
  std::optional<Date> localTime = local->dateField("modifiedAt");
  std::string name = local->stringField("name").value_or(id.recordName);
  std::string localText = syncDateText(localTime);
  std::string serverText = syncDateText(serverTime);
  logWarning("Conflict on '" + name + "' \u2014 local=" + localText + " server=" + serverText);
  deps_.crashReporter.captureMessage(
      "cloudkit_sync_conflict", [recordName = id.recordName, localText, serverText](CrashScope& scope) {
        scope.setContext("cloudkit_sync",
                         {{"record", recordName}, {"local_modified", localText}, {"server_modified", serverText}});
      });

  // The later edit wins and a tie goes to the server, so two undated records also end with the
  // server's version.
  double distantPast = kDistantPastReferenceSeconds;
  if (localTime.value_or(Date::fromReferenceSeconds(distantPast)) >
      serverTime.value_or(Date::fromReferenceSeconds(distantPast))) {
    // The server's version loses: kept unless it holds the same content.
    if (auto theirs = server.encryptedValue("encryptedPayload");
        theirs && !theirs->empty() && server.stringField("payloadHash") != local->stringField("payloadHash"))
      if (auto uuid = Uuid::parse(id.recordName)) keepLosingVersion(*uuid, name, *theirs, "this computer's edit");
    // A field the local record lacks is passed as empty instead of skipped, so nothing of the
    // server's content stays beside the local one. toRecord sets no plain payload, so that field
    // is emptied here.
    for (const char* field : kConflictFields) {
      const SyncFieldValue* value = local->field(field);
      server.setField(field, value ? std::optional<SyncFieldValue>(*value) : std::nullopt);
    }
    // The encrypted content is not among the plain fields and has to be copied separately; without
    // it, the local name and hash would go with the server's content.
    server.setEncryptedValue("encryptedPayload", local->encryptedValue("encryptedPayload"));
    track("sync_conflict_resolved", {{"resolution", std::string("local_won")}});
    *failed = false;
    return server;
  }
  // Compares once more with the store's present content, so an edit made while the upload was out
  // can still win. If the local side loses, its version is saved there.
  Applied applied = applyRemoteRecord(server);
  track("sync_conflict_resolved", {{"resolution", std::string("server_won")}});
  *failed = applied == Applied::failed || applied == Applied::skipped;
  return std::nullopt;
}

// ---- errors ----

void CloudKitSyncEngine::handleError(const SyncEngineFailure& failure) {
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
        // Without a token the next fetch no longer depends on the expired position. The status is
        // left for the new cycle to set.
        state_.zoneChangeToken.reset();
        state_.databaseChangeToken.reset();
        saveState();
        // Usually runs while an operation is still busy; the request then waits in the flag until
        // pump is free.
        post([this] { performSync(); });
        type = SyncErrorType::changeTokenExpired;
        break;
      case Code::quotaExceeded:
        setStatus(SyncStatus::paused(PauseReason::quotaExceeded));
        type = SyncErrorType::quotaExceeded;
        break;
      case Code::zoneNotFound:
        type = SyncErrorType::zoneNotFound;
        // Must be asked before anything resets zoneReady_ or the token, as these are its evidence.
        if (zoneSeen()) {
          // The zone existed and is gone: another machine reset the sync data.
          logWarning("Sync zone was reset \u2014 disabling on this computer");
          // Comes before stop, which reads the setting and so shows disabled instead of paused.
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
  // Only the report is limited; the log line and the status above are given for every failure.
  if (!shouldReportError(type)) return;
  // The type code only: an error's text can carry a server's message or a workspace's name.
  deps_.crashReporter.captureMessage("cloudkit_sync_error", [type](CrashScope& scope) {
    scope.setContext("cloudkit_sync", {{"error_type", std::string(rawValue(type))}});
  });
  track("sync_failed", {{"error_type", std::string(rawValue(type))}});
}

// Answers whether the type may be reported now and, if so, starts its pause, so it must be called
// once per failure. Each type has its own pause: an offline report does not hold back one about
// the quota.
bool CloudKitSyncEngine::shouldReportError(SyncErrorType type) {
  Date now = deps_.clock.now();
  auto it = lastErrorReportAt_.find(type);
  // A refused report leaves the stored time alone, so steady failures do not extend the pause.
  if (it != lastErrorReportAt_.end() && now.secondsSince(it->second) < kErrorReportCooldown) return false;
  lastErrorReportAt_[type] = now;
  return true;
}

// ---- reset ----

void CloudKitSyncEngine::resetSyncData() {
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
                          // Clears the account, the hashes and everything owed as well, so if sync
                          // is switched on again every workspace counts as unsent.
                          state_ = SyncState{};
                          saveState();
                          zoneReady_ = false;
                          // Off before stop for the same reason as in handleError: the status is
                          // to read disabled.
                          deps_.settings.setBool(kEnabledKey, false);
                          stop();
                          logWarning("Sync data reset successfully");
                        }));
}

}  // namespace lw
