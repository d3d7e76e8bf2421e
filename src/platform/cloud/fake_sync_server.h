#pragma once
// An in-memory sync server for tests: each user has one private database; each machine talks to it
// through its own FakeSyncContainer, which seals encrypted values with that machine's copy of the
// user's key. Semantics kept: change tags (a stale or tag-less save over a live record fails with
// serverRecordChanged and the server's record; a tagged save over a tombstone fails with
// unknownItem, a tag-less one re-creates), deletion times (with a clock), non-atomic
// batches, tombstones, change tokens (zone incarnation and change number) that expire when
// tombstones are pruned or the zone is made anew, zoneNotFound, and pushes to the user's other
// machines. Every completion is posted to the container's main executor.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/executor.h"
#include "platform/cloud/sync_database.h"
#include "platform/cloud/sync_record_cipher.h"

namespace lw {

class FakeSyncContainer;

class FakeSyncServer {
 public:
  // With a clock, deletions carry their time.
  explicit FakeSyncServer(const Clock* clock = nullptr) : clock_(clock) {}
  FakeSyncServer(const FakeSyncServer&) = delete;
  FakeSyncServer& operator=(const FakeSyncServer&) = delete;

  // One machine of `user`; `key` is that user's 32-byte sync key as this machine holds it.
  std::shared_ptr<FakeSyncContainer> makeContainer(const std::string& user, std::string key, Executor& mainExecutor);

  // ---- inspection and server-side changes ----
  bool zoneExists(const std::string& user, const SyncRecordZoneID& zoneID) const;
  // The record as stored (encrypted values sealed); none when absent or deleted.
  std::optional<SyncRecord> storedRecord(const std::string& user, const SyncRecordID& id) const;
  std::vector<std::string> recordNames(const std::string& user, const SyncRecordZoneID& zoneID) const;
  std::vector<SyncSubscription> subscriptions(const std::string& user) const;
  // Forgets the zone's tombstones: every token issued so far expires.
  void pruneTombstones(const std::string& user, const SyncRecordZoneID& zoneID);

 private:
  friend class FakeSyncContainer;

  struct StoredRecord {
    SyncRecord sealed;
    std::uint64_t changeNumber = 0;
  };
  struct Zone {
    std::uint64_t incarnation = 0;
    std::uint64_t changeNumber = 0;
    std::uint64_t prunedThrough = 0;
    std::map<std::string, StoredRecord> records;
    std::map<std::string, std::uint64_t> tombstones;
    std::map<std::string, Date> deletedAt;
  };
  struct UserDatabase {
    std::map<SyncRecordZoneID, Zone> zones;
    std::map<std::string, SyncSubscription> subscriptions;
  };

  SyncResult<SyncModifyRecordsResult> modifyRecords(FakeSyncContainer& from, std::vector<SyncRecord> toSave,
                                                    const std::vector<SyncRecordID>& toDelete);
  SyncResult<SyncModifyZonesResult> modifyZones(FakeSyncContainer& from, const std::vector<SyncRecordZoneID>& toSave,
                                                const std::vector<SyncRecordZoneID>& toDelete);
  SyncResult<SyncModifySubscriptionsResult> modifySubscriptions(FakeSyncContainer& from,
                                                                const std::vector<SyncSubscription>& toSave,
                                                                const std::vector<std::string>& toDelete);
  SyncResult<SyncZoneChanges> fetchZoneChanges(FakeSyncContainer& from, const SyncRecordZoneID& zoneID,
                                               const std::optional<std::string>& token);
  void notifyOthers(const FakeSyncContainer& from, const SyncRecordZoneID& zoneID);

  const Clock* clock_;
  std::map<std::string, UserDatabase> users_;
  std::vector<std::weak_ptr<FakeSyncContainer>> containers_;
  std::uint64_t nextIncarnation_ = 1;
  std::uint64_t nextTag_ = 1;
};

class FakeSyncContainer final : public SyncContainer, public std::enable_shared_from_this<FakeSyncContainer> {
 public:
  enum class Request { accountStatus, modifyRecords, modifyRecordZones, modifySubscriptions, fetchZoneChanges };

  FakeSyncContainer(FakeSyncServer& server, std::string user, std::string key, Executor& mainExecutor);

  void accountStatus(SyncCompletion<SyncAccountStatus> completion) override;
  std::shared_ptr<SyncDatabase> privateDatabase() override;
  ObserverList<const SyncNotificationUserInfo&>& remoteNotifications() override { return notifications_; }

  const std::string& user() const { return user_; }
  const SyncRecordCipher& cipher() const { return cipher_; }

  // ---- fault injection ----
  void setAccountStatus(SyncAccountStatus status) { accountStatus_ = status; }
  // The next request of that kind fails whole with `error`.
  void failNextRequest(Request kind, SyncDatabaseError error);
  // The next save or delete of the record with that name fails alone with `error` (queued: one
  // call a request).
  void failNextItem(const std::string& recordName, SyncDatabaseError error);
  // The next request of that kind stays in flight until released; the server sees it only then.
  void holdNext(Request kind);
  std::size_t heldCount() const { return held_.size(); }
  // Lets the oldest held request reach the server.
  void releaseHeld();

  std::size_t requestCount(Request kind) const;

 private:
  friend class FakeSyncServer;
  class Database;

  // Counts the request, then runs `process` now or, when held, at its release.
  void submit(Request kind, std::function<void()> process);
  std::optional<SyncDatabaseError> takeFailure(Request kind);
  std::optional<SyncDatabaseError> takeItemFailure(const std::string& recordName);
  template <class T>
  void complete(SyncCompletion<T> completion, SyncResult<T> result);
  void deliver(const SyncNotificationUserInfo& userInfo);

  FakeSyncServer& server_;
  std::string user_;
  SyncRecordCipher cipher_;
  Executor& mainExecutor_;
  std::shared_ptr<Database> database_;
  ObserverList<const SyncNotificationUserInfo&> notifications_;
  SyncAccountStatus accountStatus_ = SyncAccountStatus::available;
  std::map<Request, std::deque<SyncDatabaseError>> failures_;
  std::map<std::string, std::deque<SyncDatabaseError>> itemFailures_;
  std::map<Request, int> holds_;
  std::deque<std::function<void()>> held_;
  std::map<Request, std::size_t> counts_;
};

// A factory with a scripted preflight and container creation.
class FakeSyncContainerFactory final : public SyncContainerFactory {
 public:
  enum class Creation { succeeds, returnsNone, throwsPlatformException, throwsStandardException, throwsOther };

  explicit FakeSyncContainerFactory(std::shared_ptr<SyncContainer> container) : container_(std::move(container)) {}

  Preflight preflight() override { return preflightAnswer; }
  std::shared_ptr<SyncContainer> makeContainer(const std::string& containerIdentifier) override;

  Preflight preflightAnswer = Preflight::configured;
  Creation creation = Creation::succeeds;
  int creations = 0;
  std::string lastIdentifier;

 private:
  std::shared_ptr<SyncContainer> container_;
};

}  // namespace lw
