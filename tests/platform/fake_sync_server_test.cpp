#include "platform/cloud/fake_sync_server.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/clock.h"
#include "base/executor.h"

namespace lw {
namespace {

using Code = SyncDatabaseError::Code;
using Request = FakeSyncContainer::Request;

const SyncRecordZoneID kZone{"ProfilesZone"};
const std::string kKey(32, 'k');

// A record built here has no change tag, so saving it claims that the name is free. To update a
// record, pass the one that a save returned, which carries the current tag.
SyncRecord makeRecord(const std::string& name, const std::string& payload = "payload") {
  SyncRecord record("Profile", SyncRecordID{name, kZone});
  record.setEncryptedValue("encryptedPayload", payload);
  return record;
}

class FakeSyncServerTest : public ::testing::Test {
 protected:
  // Starts a request, drains the executor and returns the result. The callback writes to a local
  // by reference, so it has to run before this returns; a request that is being held must
  // therefore not go through here. Without a completion the test fails, and the caller still gets
  // an error to work with.
  template <class T>
  SyncResult<T> await(const std::function<void(SyncCompletion<T>)>& start) {
    std::optional<SyncResult<T>> out;
    start([&](SyncResult<T> result) { out.emplace(std::move(result)); });
    main.runUntilIdle();
    if (!out) {
      ADD_FAILURE() << "no completion";
      return SyncDatabaseError(Code::other, "no completion");
    }
    return *out;
  }

  SyncResult<SyncModifyRecordsResult> modify(SyncDatabase& db, std::vector<SyncRecord> save,
                                             std::vector<SyncRecordID> remove = {}) {
    return await<SyncModifyRecordsResult>(
        [&](auto done) { db.modifyRecords(std::move(save), std::move(remove), std::move(done)); });
  }
  SyncResult<SyncZoneChanges> fetch(SyncDatabase& db, std::optional<std::string> token) {
    return await<SyncZoneChanges>([&](auto done) { db.fetchZoneChanges(kZone, std::move(token), std::move(done)); });
  }
  // ASSERT_TRUE leaves the function with a plain return, so this has to be void. A failure here
  // does not by itself end the calling test.
  void makeZone(SyncDatabase& db) {
    auto made = await<SyncModifyZonesResult>([&](auto done) { db.modifyRecordZones({kZone}, {}, std::move(done)); });
    ASSERT_TRUE(made.ok());
  }
  // The result code of one item: none for success.
  static std::optional<Code> itemCode(const SyncResult<SyncModifyRecordsResult>& result, const std::string& name) {
    // A request that failed as a whole is judged by its own code. That is why the injected failure
    // below yields partialFailure here, while quotaExceeded is found in its partial errors.
    if (!result.ok()) return result.error().code();
    SyncRecordID id{name, kZone};
    if (auto it = result.value().saveResults.find(id); it != result.value().saveResults.end())
      return it->second.ok() ? std::nullopt : std::optional(it->second.error().code());
    if (auto it = result.value().deleteResults.find(id); it != result.value().deleteResults.end())
      return it->second.ok() ? std::nullopt : std::optional(it->second.error().code());
    // An item found in neither map got no answer, and a code keeps that from passing as success.
    return Code::other;
  }

  // The order of these members matters, because each is built from ones above it: the executor
  // from the clock, the container from the server and executor, and the database reference from
  // the container.
  FakeClock clock;
  ManualExecutor main{clock};
  FakeSyncServer server;
  std::shared_ptr<FakeSyncContainer> machine = server.makeContainer("user", kKey, main);
  SyncDatabase& db = *machine->privateDatabase();
};

TEST_F(FakeSyncServerTest, SaveDeleteAndFetchSemantics) {
  struct Case {
    const char* what;
    std::function<std::optional<Code>()> run;
    std::optional<Code> expected;
  };
  // The lambdas run only in the loop, after the zone is made. They share that zone, so each save
  // case uses a record name of its own, and A and D are read again after the loop.
  const Case cases[] = {
      {"new save", [&] { return itemCode(modify(db, {makeRecord("A")}), "A"); }, std::nullopt},
      {"save with the current tag",
       [&] {
         SyncRecord saved = modify(db, {makeRecord("B")}).value().saveResults.at({"B", kZone}).value();
         return itemCode(modify(db, {saved}), "B");
       },
       std::nullopt},
      {"save with a stale tag",
       [&] {
         SyncRecord first = modify(db, {makeRecord("C")}).value().saveResults.at({"C", kZone}).value();
         // This save moves C to a new tag on the server, so the tag still held in first is stale
         // for the next one.
         EXPECT_TRUE(modify(db, {first}).ok());
         return itemCode(modify(db, {first}), "C");
       },
       Code::serverRecordChanged},
      {"tag-less save over a live record",
       [&] {
         EXPECT_TRUE(modify(db, {makeRecord("D")}).ok());
         return itemCode(modify(db, {makeRecord("D")}), "D");
       },
       Code::serverRecordChanged},
      {"tagged save over a tombstone",
       [&] {
         SyncRecord saved = modify(db, {makeRecord("E")}).value().saveResults.at({"E", kZone}).value();
         EXPECT_FALSE(itemCode(modify(db, {}, {saved.recordID()}), "E").has_value());
         // The tag says that the record exists, but the server now holds only a tombstone, so the
         // answer is unknownItem. The next case saves without a tag and succeeds as a new record.
         return itemCode(modify(db, {saved}), "E");
       },
       Code::unknownItem},
      {"tag-less save over a tombstone",
       [&] {
         SyncRecord saved = modify(db, {makeRecord("E2")}).value().saveResults.at({"E2", kZone}).value();
         EXPECT_FALSE(itemCode(modify(db, {}, {saved.recordID()}), "E2").has_value());
         return itemCode(modify(db, {makeRecord("E2")}), "E2");
       },
       std::nullopt},
      {"delete of a missing record",
       [&] {
         return itemCode(modify(db, {}, {{"nobody", kZone}}), "nobody");
       },
       Code::unknownItem},
      {"fetch with a token after pruning",
       [&] {
         // The token was valid when taken. Once tombstones are pruned, deletions can no longer be
         // reported in full, so a fetch with it is refused instead of leaving a gap.
         auto token = fetch(db, std::nullopt).value().newToken;
         server.pruneTombstones("user", kZone);
         auto r = fetch(db, token);
         return r.ok() ? std::nullopt : std::optional(r.error().code());
       },
       Code::changeTokenExpired},
      {"injected partial failure",
       [&] {
         // The failure is used up by one request: the save of D after the loop is answered by the
         // server again.
         machine->failNextRequest(Request::modifyRecords,
                                  SyncDatabaseError(Code::partialFailure, "some failed")
                                      .withPartialErrors({{{"F", kZone}, {Code::quotaExceeded, "full"}}}));
         auto r = modify(db, {makeRecord("F")});
         EXPECT_EQ(r.error().partialErrors().at({"F", kZone}).code(), Code::quotaExceeded);
         return itemCode(r, "F");
       },
       Code::partialFailure},
  };
  makeZone(db);
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;

  // The conflict carries the server's record, opened for this machine.
  SyncRecord stale = makeRecord("D", "mine");
  // The table's second save of D was refused, so the server still holds the first payload. This
  // save, also without a tag, conflicts with that record.
  auto conflict = modify(db, {stale}).value().saveResults.at({"D", kZone});
  ASSERT_TRUE(conflict.error().serverRecord());
  EXPECT_EQ(conflict.error().serverRecord()->encryptedValue("encryptedPayload"), "payload");
  EXPECT_TRUE(conflict.error().serverRecord()->changeTag().has_value());

  // What the server keeps is sealed.
  auto stored = server.storedRecord("user", {"A", kZone});
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->encryptedValue("encryptedPayload"), "payload");
}

TEST_F(FakeSyncServerTest, FetchReturnsChangesSinceTheTokenAndFailsForADeletedZone) {
  makeZone(db);
  ASSERT_TRUE(modify(db, {makeRecord("A"), makeRecord("B")}).ok());
  auto all = fetch(db, std::string("not a token"));  // unreadable: from the start
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value().changedRecords.size(), 2u);

  ASSERT_TRUE(modify(db, {}, {{"A", kZone}}).ok());
  // The token dates from after both saves, so only the deletion of A is reported and B is not sent
  // again.
  auto since = fetch(db, all.value().newToken);
  ASSERT_TRUE(since.ok());
  EXPECT_TRUE(since.value().changedRecords.empty());
  ASSERT_EQ(since.value().deletedRecordIDs.size(), 1u);
  EXPECT_EQ(since.value().deletedRecordIDs[0].recordName, "A");

  // A record sealed with another key cannot be read here and is reported, not returned.
  auto stranger = server.makeContainer("user", std::string(32, 'x'), main);
  // The user name is the same, so Z lands in the same zone; only the key differs.
  ASSERT_TRUE(modify(*stranger->privateDatabase(), {makeRecord("Z")}).ok());
  auto mixed = fetch(db, since.value().newToken);
  ASSERT_TRUE(mixed.ok());
  EXPECT_TRUE(mixed.value().changedRecords.empty());
  ASSERT_EQ(mixed.value().unreadableRecords.size(), 1u);
  EXPECT_EQ(mixed.value().unreadableRecords[0].first.recordName, "Z");

  ASSERT_TRUE(
      await<SyncModifyZonesResult>([&](auto done) { db.modifyRecordZones({}, {kZone}, std::move(done)); }).ok());
  EXPECT_FALSE(server.zoneExists("user", kZone));
  EXPECT_EQ(fetch(db, std::nullopt).error().code(), Code::zoneNotFound);
  // A missing zone fails the request itself, so the error sits on the result and not in
  // saveResults.
  EXPECT_EQ(modify(db, {makeRecord("A")}).error().code(), Code::zoneNotFound);

  // A zone made anew has no records, and the old token has expired.
  makeZone(db);
  EXPECT_TRUE(server.recordNames("user", kZone).empty());
  EXPECT_EQ(fetch(db, mixed.value().newToken).error().code(), Code::changeTokenExpired);
}

TEST_F(FakeSyncServerTest, HeldRequestReachesTheServerWhenReleased) {
  makeZone(db);
  machine->holdNext(Request::modifyRecords);
  std::optional<SyncResult<SyncModifyRecordsResult>> first;
  // Sent directly and not through modify(), because await would report a missing completion while
  // the request is held.
  db.modifyRecords({makeRecord("A", "old")}, {}, [&](auto r) { first.emplace(std::move(r)); });
  main.runUntilIdle();
  EXPECT_FALSE(first.has_value());
  EXPECT_EQ(machine->heldCount(), 1u);

  // Only one request is held, so this save passes it and takes the name A first.
  ASSERT_FALSE(itemCode(modify(db, {makeRecord("A", "new")}), "A").has_value());
  machine->releaseHeld();
  main.runUntilIdle();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(itemCode(*first, "A"), Code::serverRecordChanged);  // it arrived after the other save
  EXPECT_EQ(machine->requestCount(Request::modifyRecords), 2u);
}

TEST_F(FakeSyncServerTest, ChangeNotifiesOnlyTheUsersOtherMachines) {
  auto other = server.makeContainer("user", kKey, main);
  // Shares the key with the other two, so only the user name can keep it from being notified.
  auto stranger = server.makeContainer("someone else", kKey, main);
  int own = 0, others = 0, strangers = 0;
  auto s1 = machine->remoteNotifications().add([&](const auto& info) {
    EXPECT_EQ(info.at(kSyncNotificationSubscriptionKey), "Sub");
    ++own;
  });
  auto s2 = other->remoteNotifications().add([&](const auto& info) {
    EXPECT_EQ(info.at(kSyncNotificationSubscriptionKey), "Sub");
    ++others;
  });
  auto s3 = stranger->remoteNotifications().add([&](const auto&) { ++strangers; });
  makeZone(db);
  ASSERT_TRUE(await<SyncModifySubscriptionsResult>([&](auto done) {
                db.modifySubscriptions({SyncSubscription{"Sub", kZone}}, {}, std::move(done));
              }).ok());
  ASSERT_TRUE(modify(db, {makeRecord("A")}).ok());
  EXPECT_EQ(own, 0);
  // One save gives one notice; making the zone and adding the subscription add none to the count.
  EXPECT_EQ(others, 1);
  EXPECT_EQ(strangers, 0);
}

}  // namespace
}  // namespace lw
