#pragma once
// The sync server as the engine sees it: one private database per user with record zones,
// records, zone subscriptions and a change feed, reached through asynchronous requests whose
// completions run on the main executor. Implementations seal every record's encrypted values with
// the user's key before they leave this machine and open them when they come back.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/observers.h"
#include "platform/cloud/sync_record.h"

namespace lw {

// What one modifyRecords request did, item by item (writes are not atomic).
struct SyncModifyRecordsResult {
  std::map<SyncRecordID, SyncResult<SyncRecord>> saveResults;  // the saved record, with its new tag
  std::map<SyncRecordID, SyncResult<SyncNothing>> deleteResults;
};

struct SyncModifyZonesResult {
  std::map<SyncRecordZoneID, SyncResult<SyncNothing>> saveResults;
  std::map<SyncRecordZoneID, SyncResult<SyncNothing>> deleteResults;
};

struct SyncModifySubscriptionsResult {
  std::map<std::string, SyncResult<SyncNothing>> saveResults;
  std::map<std::string, SyncResult<SyncNothing>> deleteResults;
};

// Everything that changed in one zone since a token.
struct SyncZoneChanges {
  std::vector<SyncRecord> changedRecords;  // in the server's order
  std::vector<SyncRecordID> deletedRecordIDs;
  // When each deletion was made, where the server knows it (the deleting machine's clock, unsealed).
  std::map<SyncRecordID, Date> deletionTimes;
  std::optional<std::string> newToken;  // opaque bytes for the next fetch
  // Records that changed but could not be read here (for example sealed with another key).
  std::vector<std::pair<SyncRecordID, SyncDatabaseError>> unreadableRecords;
};

template <class T>
using SyncCompletion = std::function<void(SyncResult<T>)>;

class SyncDatabase {
 public:
  virtual ~SyncDatabase() = default;

  // Saves only over the version the record's change tag names; a record the server changed since
  // fails alone with serverRecordChanged carrying the server's record, and one deleted since fails
  // alone with unknownItem. A record without a tag is new: it may take a deleted one's place.
  virtual void modifyRecords(std::vector<SyncRecord> toSave, std::vector<SyncRecordID> toDelete,
                             SyncCompletion<SyncModifyRecordsResult> completion) = 0;
  virtual void modifyRecordZones(std::vector<SyncRecordZoneID> toSave, std::vector<SyncRecordZoneID> toDelete,
                                 SyncCompletion<SyncModifyZonesResult> completion) = 0;
  virtual void modifySubscriptions(std::vector<SyncSubscription> toSave, std::vector<std::string> toDelete,
                                   SyncCompletion<SyncModifySubscriptionsResult> completion) = 0;
  // A token the server cannot read fetches from the start of the zone.
  virtual void fetchZoneChanges(const SyncRecordZoneID& zoneID, std::optional<std::string> token,
                                SyncCompletion<SyncZoneChanges> completion) = 0;
};

// The notification a zone subscription sends: its user info names the subscription.
using SyncNotificationUserInfo = std::map<std::string, std::string>;
inline constexpr const char* kSyncNotificationSubscriptionKey = "subscriptionID";

class SyncContainer {
 public:
  virtual ~SyncContainer() = default;

  virtual void accountStatus(SyncCompletion<SyncAccountStatus> completion) = 0;
  virtual std::shared_ptr<SyncDatabase> privateDatabase() = 0;
  // Pushes for this user's subscriptions, caused by another machine; delivered on the main executor.
  virtual ObserverList<const SyncNotificationUserInfo&>& remoteNotifications() = 0;
};

class SyncContainerFactory {
 public:
  enum class Preflight { configured, notConfigured, cannotInspect };

  virtual ~SyncContainerFactory() = default;
  // Whether a sync server is configured at all; touches no network.
  virtual Preflight preflight() = 0;
  // A container for the identifier, or none. May throw.
  virtual std::shared_ptr<SyncContainer> makeContainer(const std::string& containerIdentifier) = 0;
};

}  // namespace lw
