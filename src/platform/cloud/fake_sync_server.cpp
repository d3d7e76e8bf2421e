/*
 * Simulates a sync server in memory, shared by the containers of several machines and users. A
 * database request goes through its container's submit(), which counts it and may hold it; then an
 * injected failure or the server's method supplies the result, and complete() posts that to the
 * main executor. Each zone numbers its saves and deletions with one rising counter, and a token
 * carries the zone's incarnation and that number, so a later fetch returns only what came after.
 * Successful record changes and zone deletions notify the same user's other containers that
 * subscribe to the zone.
 */
#include "platform/cloud/fake_sync_server.h"

#include <algorithm>
#include <stdexcept>

#include "platform/cloud/change_token.h"
#include "platform/exception_catcher.h"

namespace lw {

namespace {

// Marks tokens issued here; readChangeToken() gives nothing for text that starts differently.
constexpr std::string_view kFakeTokenPrefix = "fake-token:";

SyncDatabaseError zoneNotFound() { return {SyncDatabaseError::Code::zoneNotFound, "Zone does not exist"}; }

}  // namespace

// ---- the server ----

std::shared_ptr<FakeSyncContainer> FakeSyncServer::makeContainer(const std::string& user, std::string key,
                                                                 Executor& mainExecutor) {
  auto container = std::make_shared<FakeSyncContainer>(*this, user, std::move(key), mainExecutor);
  // The server's list does not keep a container alive. notifyOthers() drops the entries whose
  // container is gone.
  containers_.push_back(container);
  return container;
}

bool FakeSyncServer::zoneExists(const std::string& user, const SyncRecordZoneID& zoneID) const {
  // Looked up with find(), so asking about an unknown user does not create one.
  auto u = users_.find(user);
  return u != users_.end() && u->second.zones.count(zoneID) > 0;
}

std::optional<SyncRecord> FakeSyncServer::storedRecord(const std::string& user, const SyncRecordID& id) const {
  auto u = users_.find(user);
  if (u == users_.end()) return std::nullopt;
  auto z = u->second.zones.find(id.zoneID);
  if (z == u->second.zones.end()) return std::nullopt;
  auto r = z->second.records.find(id.recordName);
  if (r == z->second.records.end()) return std::nullopt;
  // This is the record as stored, still sealed; no container's key is applied.
  return r->second.sealed;
}

std::vector<std::string> FakeSyncServer::recordNames(const std::string& user, const SyncRecordZoneID& zoneID) const {
  std::vector<std::string> names;
  auto u = users_.find(user);
  if (u == users_.end()) return names;
  auto z = u->second.zones.find(zoneID);
  if (z == u->second.zones.end()) return names;
  for (const auto& [name, stored] : z->second.records) names.push_back(name);
  return names;
}

std::vector<SyncSubscription> FakeSyncServer::subscriptions(const std::string& user) const {
  std::vector<SyncSubscription> out;
  auto u = users_.find(user);
  if (u == users_.end()) return out;
  for (const auto& [id, subscription] : u->second.subscriptions) out.push_back(subscription);
  return out;
}

// Forgets the zone's deletions. A token from before them could no longer be answered in full, so
// prunedThrough is kept for fetchZoneChanges() to compare tokens with.
void FakeSyncServer::pruneTombstones(const std::string& user, const SyncRecordZoneID& zoneID) {
  auto& zones = users_[user].zones;
  auto z = zones.find(zoneID);
  if (z == zones.end()) return;
  z->second.tombstones.clear();
  z->second.deletedAt.clear();
  z->second.prunedThrough = z->second.changeNumber + 1;
}

SyncResult<SyncModifyRecordsResult> FakeSyncServer::modifyRecords(FakeSyncContainer& from,
                                                                  std::vector<SyncRecord> toSave,
                                                                  const std::vector<SyncRecordID>& toDelete) {
  UserDatabase& db = users_[from.user()];
  // All zones are checked before anything is stored, so one missing zone fails the whole request
  // without a partial change. The failures further down concern single records and leave the
  // others to go on.
  for (const auto& record : toSave)
    if (!db.zones.count(record.recordID().zoneID)) return zoneNotFound();
  for (const auto& id : toDelete)
    if (!db.zones.count(id.zoneID)) return zoneNotFound();

  SyncModifyRecordsResult result;
  std::vector<SyncRecordZoneID> changedZones;
  for (auto& record : toSave) {
    SyncRecordID id = record.recordID();
    // An injected failure comes before any look at the stored data and uses itself up; the item is
    // then left unchanged.
    if (auto failure = from.takeItemFailure(id.recordName)) {
      result.saveResults.insert_or_assign(id, *failure);
      continue;
    }
    Zone& zone = db.zones[id.zoneID];
    // A change tag says that the sender is updating a version it knows, which conflicts with the
    // deletion. Without a tag the record counts as new and may take the deleted name again.
    if (zone.tombstones.count(id.recordName) && record.changeTag()) {
      result.saveResults.insert_or_assign(
          id, SyncDatabaseError(SyncDatabaseError::Code::unknownItem, "Record was deleted"));
      continue;
    }
    auto live = zone.records.find(id.recordName);
    // The sender must hold the current tag. If the server has "tag-4", a save with "tag-3"
    // conflicts, and so does one with no tag, since that would overwrite a record the sender has
    // not seen.
    if (live != zone.records.end() && live->second.sealed.changeTag() != record.changeTag()) {
      SyncDatabaseError conflict(SyncDatabaseError::Code::serverRecordChanged, "Server record changed");
      // The server's record as this machine can read it; values it cannot open are left out.
      SyncRecord server = live->second.sealed;
      auto opened = from.cipher().openRecord(server);
      if (opened) {
        server = std::move(*opened);
      } else {
        server.encryptedValues().clear();
      }
      conflict.withServerRecord(std::move(server));
      result.saveResults.insert_or_assign(id, conflict);
      continue;
    }
    // The tag is set before sealing, so the stored copy and the one returned to the sender carry
    // the same tag. The sender needs it for its next save.
    record.setChangeTag("tag-" + std::to_string(nextTag_++));
    // A name must not be live and deleted at once, or a fetch would report the record as both
    // changed and deleted.
    zone.tombstones.erase(id.recordName);
    zone.deletedAt.erase(id.recordName);
    // The counter rises first and the record takes the new value: in a zone at 4 it gets 5, so a
    // token at 4 will fetch it. Saving again replaces the number, so only the latest version is
    // reported.
    zone.records.insert_or_assign(id.recordName, StoredRecord{from.cipher().sealRecord(record), ++zone.changeNumber});
    result.saveResults.insert_or_assign(id, std::move(record));
    changedZones.push_back(id.zoneID);
  }
  for (const auto& id : toDelete) {
    if (auto failure = from.takeItemFailure(id.recordName)) {
      result.deleteResults.insert_or_assign(id, *failure);
      continue;
    }
    Zone& zone = db.zones[id.zoneID];
    if (zone.records.erase(id.recordName) == 0) {
      result.deleteResults.insert_or_assign(
          id, SyncDatabaseError(SyncDatabaseError::Code::unknownItem, "Record not found"));
      continue;
    }
    // Deletions draw from the same counter as saves, so a single number in the token covers both.
    zone.tombstones[id.recordName] = ++zone.changeNumber;
    // Without a clock no time is recorded, and fetches report the deletion without one.
    if (clock_) zone.deletedAt[id.recordName] = clock_->now();
    result.deleteResults.insert_or_assign(id, SyncNothing{});
    changedZones.push_back(id.zoneID);
  }
  // unique() removes only neighbouring duplicates, hence the sort. Ten records saved in one zone
  // give one round of notifications, and zones where every item failed give none.
  std::sort(changedZones.begin(), changedZones.end());
  changedZones.erase(std::unique(changedZones.begin(), changedZones.end()), changedZones.end());
  for (const auto& zoneID : changedZones) notifyOthers(from, zoneID);
  return result;
}

SyncResult<SyncModifyZonesResult> FakeSyncServer::modifyZones(FakeSyncContainer& from,
                                                              const std::vector<SyncRecordZoneID>& toSave,
                                                              const std::vector<SyncRecordZoneID>& toDelete) {
  UserDatabase& db = users_[from.user()];
  SyncModifyZonesResult result;
  for (const auto& zoneID : toSave) {
    // Saving an existing zone succeeds and keeps its records. A zone created again after a
    // deletion gets a new incarnation, which makes tokens of the earlier one expire.
    if (!db.zones.count(zoneID)) db.zones[zoneID].incarnation = nextIncarnation_++;
    result.saveResults.insert_or_assign(zoneID, SyncNothing{});
  }
  for (const auto& zoneID : toDelete) {
    // Erasing the zone takes its records and tombstones along. An absent zone fails on its own,
    // without failing the request.
    if (db.zones.erase(zoneID) == 0) {
      result.deleteResults.insert_or_assign(zoneID, zoneNotFound());
      continue;
    }
    result.deleteResults.insert_or_assign(zoneID, SyncNothing{});
    // Works after the zone is gone because subscriptions belong to the user's database, not to the
    // zone.
    notifyOthers(from, zoneID);
  }
  return result;
}

SyncResult<SyncModifySubscriptionsResult> FakeSyncServer::modifySubscriptions(
    FakeSyncContainer& from, const std::vector<SyncSubscription>& toSave, const std::vector<std::string>& toDelete) {
  UserDatabase& db = users_[from.user()];
  SyncModifySubscriptionsResult result;
  for (const auto& subscription : toSave) {
    // Stored by id, so saving the same id again replaces the subscription. Its zone is not looked
    // up here.
    db.subscriptions.insert_or_assign(subscription.subscriptionID, subscription);
    result.saveResults.insert_or_assign(subscription.subscriptionID, SyncNothing{});
  }
  for (const auto& id : toDelete) {
    if (db.subscriptions.erase(id) == 0)
      result.deleteResults.insert_or_assign(
          id, SyncDatabaseError(SyncDatabaseError::Code::unknownItem, "Subscription not found"));
    else
      result.deleteResults.insert_or_assign(id, SyncNothing{});
  }
  return result;
}

SyncResult<SyncZoneChanges> FakeSyncServer::fetchZoneChanges(FakeSyncContainer& from, const SyncRecordZoneID& zoneID,
                                                             const std::optional<std::string>& token) {
  UserDatabase& db = users_[from.user()];
  auto z = db.zones.find(zoneID);
  if (z == db.zones.end()) return zoneNotFound();
  const Zone& zone = z->second;

  // Zero asks for everything. It stays so without a token, and also when the token cannot be read
  // as one of this server's.
  std::uint64_t since = 0;
  if (token) {
    if (auto read = platform::readChangeToken(kFakeTokenPrefix, *token)) {
      // Negative numbers are refused before the casts, because -1 would become
      // 18446744073709551615 and pass as a very recent change. A different incarnation means that
      // the token belongs to an earlier zone of the same name.
      if (read->incarnation < 0 || read->changeNumber < 0 ||
          static_cast<std::uint64_t>(read->incarnation) != zone.incarnation ||
          static_cast<std::uint64_t>(read->changeNumber) < zone.prunedThrough)
        return SyncDatabaseError(SyncDatabaseError::Code::changeTokenExpired, "Change token expired");
      since = static_cast<std::uint64_t>(read->changeNumber);
    }
  }

  // Pointers into the zone's map avoid copying the sealed records. They stay valid because nothing
  // changes the zone during the fetch.
  std::vector<const std::pair<const std::string, StoredRecord>*> changed;
  for (const auto& entry : zone.records)
    if (entry.second.changeNumber > since) changed.push_back(&entry);
  // The map is ordered by name, so the records are sorted again to arrive in the order of their
  // changes.
  std::sort(changed.begin(), changed.end(),
            [](const auto* a, const auto* b) { return a->second.changeNumber < b->second.changeNumber; });

  SyncZoneChanges changes;
  for (const auto* entry : changed) {
    // A record sealed with a key this machine cannot use is reported by id, not dropped silently.
    // The new token still moves past it, so it comes again only after another change or in a full
    // fetch.
    if (auto opened = from.cipher().openRecord(entry->second.sealed)) {
      changes.changedRecords.push_back(std::move(*opened));
    } else {
      changes.unreadableRecords.emplace_back(
          entry->second.sealed.recordID(),
          SyncDatabaseError(SyncDatabaseError::Code::other, "Record could not be opened with this machine's sync key"));
    }
  }
  // The number stands first in the pair, so the plain sort orders deletions by when they happened.
  std::vector<std::pair<std::uint64_t, std::string>> deleted;
  for (const auto& [name, number] : zone.tombstones)
    if (number > since) deleted.emplace_back(number, name);
  std::sort(deleted.begin(), deleted.end());
  for (const auto& [number, name] : deleted) {
    changes.deletedRecordIDs.push_back(SyncRecordID{name, zoneID});
    if (auto when = zone.deletedAt.find(name); when != zone.deletedAt.end())
      changes.deletionTimes.emplace(SyncRecordID{name, zoneID}, when->second);
  }
  // The token names the zone's current number: incarnation 2 at change 9 gives "fake-token:2:9",
  // and the next fetch returns only changes from 10 on.
  changes.newToken = platform::writeChangeToken(kFakeTokenPrefix, static_cast<std::int64_t>(zone.incarnation),
                                                static_cast<std::int64_t>(zone.changeNumber));
  return changes;
}

void FakeSyncServer::notifyOthers(const FakeSyncContainer& from, const SyncRecordZoneID& zoneID) {
  const UserDatabase& db = users_[from.user()];
  std::erase_if(containers_, [](const auto& weak) { return weak.expired(); });
  for (const auto& [id, subscription] : db.subscriptions) {
    if (subscription.zoneID != zoneID) continue;
    for (const auto& weak : containers_) {
      auto container = weak.lock();
      // The sender already knows its own change, and other users have separate databases, so both
      // are passed over.
      if (!container || container.get() == &from || container->user() != from.user()) continue;
      // Sent once for each matching subscription, so two subscriptions to one zone bring two
      // notifications.
      container->deliver({{kSyncNotificationSubscriptionKey, id}});
    }
  }
}

// ---- one machine's container ----

class FakeSyncContainer::Database final : public SyncDatabase {
 public:
  explicit Database(FakeSyncContainer& owner) : owner_(owner) {}

  void modifyRecords(std::vector<SyncRecord> toSave, std::vector<SyncRecordID> toDelete,
                     SyncCompletion<SyncModifyRecordsResult> completion) override {
    run<SyncModifyRecordsResult>(Request::modifyRecords, std::move(completion),
                                 [toSave = std::move(toSave), toDelete = std::move(toDelete)](auto& c) mutable {
                                   // The records are moved into the server because it writes new
                                   // change tags into them. That is why this lambda is mutable.
                                   return c.server_.modifyRecords(c, std::move(toSave), toDelete);
                                 });
  }

  void modifyRecordZones(std::vector<SyncRecordZoneID> toSave, std::vector<SyncRecordZoneID> toDelete,
                         SyncCompletion<SyncModifyZonesResult> completion) override {
    run<SyncModifyZonesResult>(Request::modifyRecordZones, std::move(completion),
                               [toSave = std::move(toSave), toDelete = std::move(toDelete)](auto& c) {
                                 return c.server_.modifyZones(c, toSave, toDelete);
                               });
  }

  void modifySubscriptions(std::vector<SyncSubscription> toSave, std::vector<std::string> toDelete,
                           SyncCompletion<SyncModifySubscriptionsResult> completion) override {
    run<SyncModifySubscriptionsResult>(Request::modifySubscriptions, std::move(completion),
                                       [toSave = std::move(toSave), toDelete = std::move(toDelete)](auto& c) {
                                         return c.server_.modifySubscriptions(c, toSave, toDelete);
                                       });
  }

  void fetchZoneChanges(const SyncRecordZoneID& zoneID, std::optional<std::string> token,
                        SyncCompletion<SyncZoneChanges> completion) override {
    // The zone id and token are copied or moved into the request, since it may be held long after
    // the caller's arguments are gone.
    run<SyncZoneChanges>(Request::fetchZoneChanges, std::move(completion), [zoneID, token = std::move(token)](auto& c) {
      return c.server_.fetchZoneChanges(c, zoneID, token);
    });
  }

 private:
  // The request reaches the server (or its injected failure) when the hold gate lets it.
  template <class T, class Call>
  void run(Request kind, SyncCompletion<T> completion, Call call) {
    // Keeps the container alive until the request has been processed, even if it is held
    // meanwhile.
    auto self = owner_.shared_from_this();
    owner_.submit(kind, [self, kind, completion = std::move(completion), call = std::move(call)]() mutable {
      // The failure is taken when the request is processed, not when it is submitted, so one
      // injected while the request is held still applies. The server is then never reached and its
      // data stays as it was.
      if (auto failure = self->takeFailure(kind)) return self->complete<T>(std::move(completion), *failure);
      self->complete<T>(std::move(completion), call(*self));
    });
  }

  // A plain reference, because the container owns this database and a shared pointer back would
  // keep both alive forever. The database must not be used after its container is gone.
  FakeSyncContainer& owner_;
};

// The database gets only a reference here; shared_from_this() would not work yet, as no shared
// pointer owns the container during construction.
FakeSyncContainer::FakeSyncContainer(FakeSyncServer& server, std::string user, std::string key, Executor& mainExecutor)
    : server_(server),
      user_(std::move(user)),
      cipher_(std::move(key)),
      mainExecutor_(mainExecutor),
      database_(std::make_shared<Database>(*this)) {}

void FakeSyncContainer::accountStatus(SyncCompletion<SyncAccountStatus> completion) {
  auto self = shared_from_this();
  // Follows the same path as the database requests, but the answer is the container's own field
  // and the server is not asked.
  submit(Request::accountStatus, [self, completion = std::move(completion)]() mutable {
    if (auto failure = self->takeFailure(Request::accountStatus))
      return self->complete<SyncAccountStatus>(std::move(completion), *failure);
    self->complete<SyncAccountStatus>(std::move(completion), self->accountStatus_);
  });
}

std::shared_ptr<SyncDatabase> FakeSyncContainer::privateDatabase() { return database_; }

void FakeSyncContainer::failNextRequest(Request kind, SyncDatabaseError error) {
  // Failures queue up by kind: two calls fail the next two requests of that kind, in the order
  // given.
  failures_[kind].push_back(std::move(error));
}

void FakeSyncContainer::failNextItem(const std::string& recordName, SyncDatabaseError error) {
  // Keyed by record name alone, so the failure hits the next save or deletion of that name in
  // whichever zone it comes first.
  itemFailures_[recordName].push_back(std::move(error));
}

// Adds up, so calling it twice holds the next two requests of this kind.
void FakeSyncContainer::holdNext(Request kind) { ++holds_[kind]; }

void FakeSyncContainer::releaseHeld() {
  if (held_.empty()) return;
  // Taken off the queue before it runs, so that the request may lead to further holds or releases
  // without meeting itself again. Each call releases one request, the oldest.
  auto process = std::move(held_.front());
  held_.pop_front();
  process();
}

std::size_t FakeSyncContainer::requestCount(Request kind) const {
  auto it = counts_.find(kind);
  return it == counts_.end() ? 0 : it->second;
}

void FakeSyncContainer::submit(Request kind, std::function<void()> process) {
  // Counted on arrival, so held requests and those about to fail are included.
  ++counts_[kind];
  // A kind that was never held starts at 0 in the map and passes straight through.
  if (holds_[kind] > 0) {
    --holds_[kind];
    held_.push_back(std::move(process));
    return;
  }
  process();
}

std::optional<SyncDatabaseError> FakeSyncContainer::takeFailure(Request kind) {
  auto& queue = failures_[kind];
  if (queue.empty()) return std::nullopt;
  SyncDatabaseError error = std::move(queue.front());
  queue.pop_front();
  return error;
}

std::optional<SyncDatabaseError> FakeSyncContainer::takeItemFailure(const std::string& recordName) {
  auto it = itemFailures_.find(recordName);
  if (it == itemFailures_.end() || it->second.empty()) return std::nullopt;
  SyncDatabaseError error = std::move(it->second.front());
  it->second.pop_front();
  return error;
}

template <class T>
void FakeSyncContainer::complete(SyncCompletion<T> completion, SyncResult<T> result) {
  // The completion is posted, not called directly, so results reach the caller through its main
  // executor whether the request was held, failed or answered.
  mainExecutor_.post(
      [completion = std::move(completion), result = std::move(result)]() mutable { completion(std::move(result)); });
}

void FakeSyncContainer::deliver(const SyncNotificationUserInfo& userInfo) {
  // A weak pointer, unlike in requests: a waiting notification does not keep a discarded container
  // alive and is dropped when its turn comes.
  std::weak_ptr<FakeSyncContainer> weak = shared_from_this();
  mainExecutor_.post([weak, userInfo] {
    if (auto self = weak.lock()) self->notifications_.notify(userInfo);
  });
}

// ---- factory ----

std::shared_ptr<SyncContainer> FakeSyncContainerFactory::makeContainer(const std::string& containerIdentifier) {
  // Recorded before the outcome is chosen, so attempts that throw or return nothing are counted
  // too.
  ++creations;
  lastIdentifier = containerIdentifier;
  switch (creation) {
    case Creation::succeeds:
      return container_;
    case Creation::returnsNone:
      return nullptr;
    case Creation::throwsPlatformException:
      throw PlatformException{"SyncServerException", "container set-up refused"};
    case Creation::throwsStandardException:
      throw std::runtime_error("container set-up failed");
    case Creation::throwsOther:
      // An int is not a std::exception, so handlers for that type let it through and only a
      // catch-all or a handler for int stops it.
      throw 42;
  }
  // Reached only if creation holds a value outside the listed ones.
  return nullptr;
}

}  // namespace lw
