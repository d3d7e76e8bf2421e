#pragma once
// A workspace store for sync tests that records what the engine applied, and a helper that writes
// records into the server as another machine of the same user would.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "model/browser_profile.h"
#include "platform/cloud/fake_sync_server.h"
#include "store/profile_load_status.h"
#include "store/store_services.h"
#include "sync/sync_record_converter.h"

namespace lw::testing {

class FakeSyncProfileStore final : public SyncProfileStore {
 public:
  const std::vector<BrowserProfile>& profiles() const override { return list; }
  const ProfileLoadStatus& lastLoadStatus() const override { return loadStatus; }
  bool isApplyingRemoteChange() const override { return applying; }
  SaveResult applyRemoteProfile(const SyncableProfile& remote) override {
    if (refusedWrite) return *refusedWrite;
    applied.push_back(remote.id);
    BrowserProfile profile = BrowserProfile::fromSyncable(remote);
    for (auto& existing : list)
      if (existing.id == profile.id) {
        existing = profile;
        return SaveResult::saved();
      }
    list.push_back(profile);
    return SaveResult::saved();
  }
  SaveResult applyRemoteDeletion(const Uuid& id) override {
    if (refusedWrite) return *refusedWrite;
    deleted.push_back(id);
    std::erase_if(list, [&](const BrowserProfile& p) { return p.id == id; });
    return SaveResult::saved();
  }

  std::vector<BrowserProfile> list;
  ProfileLoadStatus loadStatus = ProfileLoadStatus::success(Date());
  bool applying = false;
  std::vector<Uuid> applied;
  std::vector<Uuid> deleted;
  // When set, every change from the engine is refused with it, as a failed save is.
  std::optional<SaveResult> refusedWrite;
};

// The record another machine named `device` would upload for `profile` at `clock`'s time, as version
// `number` of the record made on the one before it.
inline SyncRecord recordFromOtherMachine(const BrowserProfile& profile, const std::string& device, const Clock& clock,
                                         const SyncRecordZoneID& zone = SyncRecordZoneID{"ProfilesZone"},
                                         std::int64_t number = 1) {
  SyncRecord record = SyncRecordConverter::toRecord(profile.splitForSync().first, zone, device, "9.9", clock).record;
  SyncRecordConverter::setVersion(record, {number, number - 1, clock.now(), device});
  return record;
}

// The number of the record's version the server holds (0 when none), as a machine with `key` reads it.
inline std::int64_t storedVersion(const FakeSyncServer& server, const std::string& user, const std::string& key,
                                  const SyncRecordID& id, const Clock& clock) {
  auto stored = server.storedRecord(user, id);
  if (!stored) return 0;
  auto opened = SyncRecordCipher(key).openRecord(*stored);
  return opened ? SyncRecordConverter::fromRecord(*opened, clock).version.number : 0;
}

inline BrowserProfile namedProfile(const std::string& name) {
  BrowserProfile profile;
  profile.id = Uuid::random();
  profile.name = name;
  return profile;
}

}  // namespace lw::testing
