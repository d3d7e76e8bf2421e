// The sync engine against a real PostgreSQL server: computers of one user, each a real workspace
// store with its own data folder and engine, and a second user beside them.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/settings.h"
#include "platform/cloud/postgres/postgres_sync_container.h"
#include "platform/cloud/sync_key_file.h"
#include "store/profile_manager.h"
#include "support/pg_test_database.h"
#include "support/store_service_fakes.h"
#include "support/telemetry_fakes.h"
#include "sync/cloudkit_sync_engine.h"
#include "sync/sync_log_buffer.h"

namespace lw {
namespace {

using Code = SyncDatabaseError::Code;

// Waits on the main executor for an answer from the server's queue.
template <class T, class Call>
SyncResult<T> await(ManualExecutor& main, Call call) {
  std::optional<SyncResult<T>> answer;
  call([&](SyncResult<T> result) { answer.emplace(std::move(result)); });
  EXPECT_TRUE(main.runUntil([&] { return answer.has_value(); }));
  if (!answer) return SyncDatabaseError(Code::other, "no answer");
  return std::move(*answer);
}

struct Computer {
  Computer(const SyncServerSettings& server, FakeClock& clock, ManualExecutor& main)
      : log(clock),
        factory(PostgresSyncDependencies{*settings, clock, main, dir.path() / "config", dir.path() / "data"}) {
    settings->setBool("migration_envvars_to_environment_v1_completed", true);
    settings->setBool(CloudKitSyncEngine::kEnabledKey, true);
    server.write(*settings);
    ProfileStorePaths paths{dir.path() / "data", std::nullopt};
    store = std::make_unique<ProfileManager>(ProfileManager::Dependencies{paths,
                                                                          *settings,
                                                                          clock,
                                                                          main,
                                                                          hotkeys,
                                                                          forwarder,
                                                                          launcher,
                                                                          analytics,
                                                                          {},
                                                                          [] { return std::vector<std::string>{}; },
                                                                          {}});
    engine =
        std::make_unique<CloudKitSyncEngine>(CloudKitSyncEngine::Dependencies{*settings,
                                                                              clock,
                                                                              main,
                                                                              *store,
                                                                              factory,
                                                                              log,
                                                                              analytics,
                                                                              [](const std::string&) { return false; },
                                                                              crashes,
                                                                              paths.appDataDirectory(),
                                                                              "1.0",
                                                                              {},
                                                                              {}});
    forwarder.setTarget(engine.get());
  }

  const BrowserProfile* find(const Uuid& id) const { return store->profile(id); }
  bool logged(const std::string& part) const {
    for (const auto& entry : log.entries())
      if (entry.message.find(part) != std::string::npos) return true;
    return false;
  }

  files::TemporaryDirectory dir;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  SyncLogBuffer log;
  testing::RecordingHotkeyService hotkeys;
  testing::RecordingLauncher launcher;
  testing::RecordingAnalytics analytics;
  testing::RecordingCrashReporter crashes;
  ForwardingSyncEngineService forwarder;
  PostgresSyncContainerFactory factory;
  std::unique_ptr<ProfileManager> store;
  std::unique_ptr<CloudKitSyncEngine> engine;
};

class PostgresSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!db.available()) GTEST_SKIP() << "LARCHWISE_TEST_PG not set: run through scripts/test";
    // The superuser prepares the schema through the adapter; row-level security does not bind it,
    // so the users below are ordinary roles.
    auto settings = Settings::inMemory();
    db.serverFor(db.superuser()).write(*settings);
    files::TemporaryDirectory dir;
    PostgresSyncContainer admin({*settings, clock, main, dir.path(), dir.path()});
    auto status = await<SyncAccountStatus>(main, [&](auto done) { admin.accountStatus(done); });
    ASSERT_TRUE(status.ok()) << status.error().fullText();
    ASSERT_EQ(status.value(), SyncAccountStatus::available);
    alice = db.createRole("alice");
    bob = db.createRole("bob");
  }

  std::unique_ptr<Computer> computer(const std::string& role) {
    return std::make_unique<Computer>(db.serverFor(role), clock, main);
  }

  // Starts the engine and waits for its first cycle and for its push connection.
  void start(Computer& c, const std::string& role, int listeners) {
    c.engine->start();
    ASSERT_TRUE(main.runUntil([&] { return c.engine->status() == SyncStatus::idle(); }));
    ASSERT_TRUE(main.runUntil([&] {
      auto n = db.exec("SELECT count(*) FROM pg_stat_activity WHERE usename = $1 AND query LIKE 'LISTEN%'", {role});
      return std::stoi(n.text(0, 0)) >= listeners;
    }));
  }

  BrowserProfile add(Computer& c, const std::string& name) {
    BrowserProfile profile = ProfileManager::makeDefaultProfile();
    profile.name = name;
    c.store->addProfile(profile, WorkspaceCreationSource::manual);
    main.runUntilIdle();
    return profile;
  }

  FakeClock clock{Date::fromUnixSeconds(1741356309)};
  ManualExecutor main{clock};
  testing::PgTestDatabase db;
  std::string alice;
  std::string bob;
};

TEST_F(PostgresSyncTest, TwoComputersExchangeEditsConflictsAndDeletionsByPush) {
  auto one = computer(alice);
  auto two = computer(alice);
  start(*one, alice, 1);
  start(*two, alice, 2);

  // Only a push can bring it over: no poll runs while the clock stands still.
  const std::string name = "Tom's \"work\" \\ desk";
  BrowserProfile work = add(*one, name);
  ASSERT_TRUE(main.runUntil([&] { return two->find(work.id) != nullptr; }));
  EXPECT_EQ(two->find(work.id)->name, name);

  // Both edit the same version; the later edit wins on both computers. The record takes its time
  // when it is built, so the first is built before the clock moves on.
  one->store->renameProfile(work.id, "Edited on one");
  main.runUntilIdle();
  clock.advance(Seconds(60));
  two->store->renameProfile(work.id, "Edited on two");
  ASSERT_TRUE(main.runUntil(
      [&] { return one->find(work.id)->name == "Edited on two" && two->find(work.id)->name == "Edited on two"; }));
  auto resolved = [](const Computer& c) {
    for (const auto& event : c.analytics.events)
      if (event.name == "sync_conflict_resolved") return true;
    return false;
  };
  EXPECT_TRUE(resolved(*one) || resolved(*two));

  two->store->deleteProfile(*two->find(work.id));
  ASSERT_TRUE(main.runUntil([&] { return one->find(work.id) == nullptr; }));
  EXPECT_TRUE(two->engine->state().pendingDeletes.empty());
}

TEST_F(PostgresSyncTest, ARoleNeitherSeesNorWritesAnotherRolesRows) {
  auto mine = computer(alice);
  start(*mine, alice, 1);
  BrowserProfile work = add(*mine, "Alice's");
  ASSERT_TRUE(main.runUntil([&] { return mine->engine->state().lastSyncedHashes.count(work.id) > 0; }));

  auto theirs = computer(bob);
  start(*theirs, bob, 1);
  EXPECT_EQ(theirs->find(work.id), nullptr);

  auto asBob = db.connect(bob);
  ASSERT_NE(asBob, nullptr);
  for (const char* table : {"zones", "records", "subscriptions", "sync_keys"}) {
    auto rows = asBob->exec(std::string("SELECT count(*) FROM larchwise.") + table + " WHERE owner <> current_user");
    ASSERT_TRUE(rows.ok()) << table;
    EXPECT_EQ(rows.text(0, 0), "0") << table;
  }
  auto changed = asBob->exec("UPDATE larchwise.records SET record_type = 'taken' WHERE owner = $1", {alice});
  ASSERT_TRUE(changed.ok());
  EXPECT_EQ(changed.affectedRows(), 0);
  auto planted = asBob->exec(
      "INSERT INTO larchwise.records (owner, zone_name, record_name, record_type, change_tag, change_number) "
      "VALUES ($1, 'ProfilesZone', 'planted', 'Profile', 'x', 1)",
      {alice});
  EXPECT_FALSE(planted.ok());
  EXPECT_EQ(planted.sqlState(), "42501");
  auto stillAlices =
      db.exec("SELECT count(*) FROM larchwise.records WHERE owner = $1 AND record_type = 'Profile'", {alice});
  EXPECT_EQ(stillAlices.text(0, 0), "1");
}

TEST_F(PostgresSyncTest, ARecordSealedWithAnotherKeyIsLoggedNotAppliedAndTheTokenStays) {
  auto one = computer(alice);
  start(*one, alice, 1);
  BrowserProfile work = add(*one, "Sealed");
  ASSERT_TRUE(main.runUntil([&] { return one->engine->state().lastSyncedHashes.count(work.id) > 0; }));

  auto two = computer(alice);
  ASSERT_TRUE(SyncKeyFile::store(two->dir.path() / "data", std::string(32, 'w')));
  two->engine->start();
  ASSERT_TRUE(main.runUntil([&] { return two->logged("Failed to apply remote record " + work.id.str()); }));
  main.runUntil([&] { return two->engine->status() != SyncStatus::syncing(); });
  EXPECT_EQ(two->find(work.id), nullptr);
  EXPECT_FALSE(two->engine->state().zoneChangeToken.has_value());
  // The file stays as it was: the key here is never replaced by the server's.
  EXPECT_EQ(SyncKeyFile::load(two->dir.path() / "data").value(), std::string(32, 'w'));
}

// The database alone, below the engine.
class PostgresDatabaseTest : public PostgresSyncTest {
 protected:
  void SetUp() override {
    PostgresSyncTest::SetUp();
    if (IsSkipped()) return;
    settings = Settings::inMemory();
    db.serverFor(alice).write(*settings);
    container = std::make_shared<PostgresSyncContainer>(
        PostgresSyncDependencies{*settings, clock, main, dir.path(), dir.path()});
    database = container->privateDatabase();
  }

  SyncResult<SyncModifyZonesResult> saveZone() {
    return await<SyncModifyZonesResult>(main, [&](auto done) { database->modifyRecordZones({zone}, {}, done); });
  }
  SyncResult<SyncModifyRecordsResult> modify(std::vector<SyncRecord> save, std::vector<SyncRecordID> remove) {
    return await<SyncModifyRecordsResult>(main, [&](auto done) { database->modifyRecords(save, remove, done); });
  }
  SyncResult<SyncZoneChanges> fetch(std::optional<std::string> token) {
    return await<SyncZoneChanges>(main, [&](auto done) { database->fetchZoneChanges(zone, token, done); });
  }
  SyncRecord record(const std::string& name, const std::string& payload) {
    SyncRecord r("Profile", SyncRecordID{name, zone});
    r.setField("name", name);
    r.setField("modifiedAt", clock.now());
    r.setField("schemaVersion", std::int64_t{3});
    r.setEncryptedValue("payload", payload);
    return r;
  }

  files::TemporaryDirectory dir;
  std::unique_ptr<Settings> settings;
  SyncRecordZoneID zone{"ProfilesZone"};
  std::shared_ptr<PostgresSyncContainer> container;
  std::shared_ptr<SyncDatabase> database;
};

TEST_F(PostgresDatabaseTest, WritesFollowChangeTagsOneRecordAtATime) {
  auto noZone = modify({record("a", "1")}, {});
  ASSERT_FALSE(noZone.ok());
  EXPECT_EQ(noZone.error().code(), Code::zoneNotFound);

  ASSERT_TRUE(saveZone().ok());
  ASSERT_TRUE(saveZone().ok());  // saving it again is fine
  auto first = modify({record("a", "1"), record("b", "1")}, {});
  ASSERT_TRUE(first.ok());
  SyncRecord a = first.value().saveResults.at(SyncRecordID{"a", zone}).value();
  SyncRecord b = first.value().saveResults.at(SyncRecordID{"b", zone}).value();
  ASSERT_TRUE(a.changeTag());

  // "a" changes on the server; a save over the old version fails alone.
  SyncRecord newer = a;
  newer.setEncryptedValue("payload", "2");
  ASSERT_TRUE(modify({newer}, {}).value().saveResults.at(a.recordID()).ok());
  SyncRecord stale = a;
  stale.setEncryptedValue("payload", "stale");
  b.setEncryptedValue("payload", "plain-words-of-b");
  auto second = modify({stale, b}, {SyncRecordID{"missing", zone}});
  ASSERT_TRUE(second.ok());
  const auto& conflict = second.value().saveResults.at(a.recordID());
  ASSERT_FALSE(conflict.ok());
  EXPECT_EQ(conflict.error().code(), Code::serverRecordChanged);
  ASSERT_NE(conflict.error().serverRecord(), nullptr);
  EXPECT_EQ(conflict.error().serverRecord()->encryptedValue("payload"), "2");
  EXPECT_EQ(conflict.error().serverRecord()->stringField("name"), "a");
  EXPECT_TRUE(second.value().saveResults.at(b.recordID()).ok());
  EXPECT_EQ(second.value().deleteResults.at(SyncRecordID{"missing", zone}).error().code(), Code::unknownItem);

  // The server holds only ciphertext (a marker that hex digits can't spell by chance).
  auto stored = db.exec("SELECT sealed_values::text FROM larchwise.records WHERE record_name = 'b'");
  EXPECT_EQ(stored.text(0, 0).find("plain-words-of-b"), std::string::npos);
  auto all = fetch(std::nullopt);
  ASSERT_TRUE(all.ok());
  ASSERT_EQ(all.value().changedRecords.size(), 2u);
  EXPECT_EQ(all.value().changedRecords[1].encryptedValue("payload"), "plain-words-of-b");
  EXPECT_EQ(all.value().changedRecords[0].dateField("modifiedAt"), clock.now());
  EXPECT_EQ(all.value().changedRecords[0].intField("schemaVersion"), 3);
}

TEST_F(PostgresDatabaseTest, APrunedTokenExpiresAndAFetchFromTheStartFollows) {
  ASSERT_TRUE(saveZone().ok());
  ASSERT_TRUE(modify({record("kept", "1"), record("gone", "1")}, {}).ok());
  auto before = fetch(std::nullopt).value().newToken;
  ASSERT_TRUE(modify({}, {SyncRecordID{"gone", zone}}).ok());
  auto sinceBefore = fetch(before);
  ASSERT_TRUE(sinceBefore.ok());
  ASSERT_EQ(sinceBefore.value().deletedRecordIDs.size(), 1u);
  auto after = sinceBefore.value().newToken;

  clock.advance(Seconds(91 * 86400.0));
  auto expired = fetch(before);
  ASSERT_FALSE(expired.ok());
  EXPECT_EQ(expired.error().code(), Code::changeTokenExpired);
  EXPECT_TRUE(fetch(after).ok());  // it saw the deletion already
  auto full = fetch(std::nullopt);
  ASSERT_TRUE(full.ok());
  ASSERT_EQ(full.value().changedRecords.size(), 1u);
  EXPECT_EQ(full.value().changedRecords[0].recordID().recordName, "kept");
  EXPECT_TRUE(full.value().deletedRecordIDs.empty());
}

TEST_F(PostgresDatabaseTest, LoginProblemsAnswerAsAccountStatuses) {
  struct Case {
    const char* what;
    std::function<void(SyncServerSettings&)> change;
    SyncAccountStatus status;
  } cases[] = {
      {"works", [](SyncServerSettings&) {}, SyncAccountStatus::available},
      {"no such role", [](SyncServerSettings& s) { s.user = "nobody_here"; }, SyncAccountStatus::noAccount},
      {"no such database", [](SyncServerSettings& s) { s.database = "no_such_db"; }, SyncAccountStatus::noAccount},
      {"no server there", [&](SyncServerSettings& s) { s.host = (dir.path() / "nowhere").string(); },
       SyncAccountStatus::couldNotDetermine},
      {"not set up", [](SyncServerSettings& s) { s.host.clear(); }, SyncAccountStatus::noAccount},
  };
  for (const auto& c : cases) {
    SyncServerSettings server = db.serverFor(alice);
    c.change(server);
    auto own = Settings::inMemory();
    server.write(*own);
    PostgresSyncContainer probe({*own, clock, main, dir.path(), dir.path()});
    auto status = await<SyncAccountStatus>(main, [&](auto done) { probe.accountStatus(done); });
    ASSERT_TRUE(status.ok()) << c.what;
    EXPECT_EQ(status.value(), c.status) << c.what;
  }
}

}  // namespace
}  // namespace lw
