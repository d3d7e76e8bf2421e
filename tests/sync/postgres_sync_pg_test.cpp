// The sync engine against a real PostgreSQL server: computers of one user, each a real workspace
// store with its own data folder and engine, and a second user beside them.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/json.h"
#include "base/settings.h"
#include "platform/cloud/postgres/postgres_sync_container.h"
#include "platform/cloud/sync_key_file.h"
#include "platform/cloud/sync_key_wrap.h"
#include "platform/cloud/sync_passphrase.h"
#include "store/profile_manager.h"
#include "support/pg_test_database.h"
#include "support/store_service_fakes.h"
#include "support/telemetry_fakes.h"
#include "sync/sync_engine.h"
#include "sync/sync_log_buffer.h"

namespace lw {
namespace {

using Code = SyncDatabaseError::Code;

// Computers of one user have to share this, because a later computer opens the server's sealed
// copy of the key with it. It is also long enough to pass the length check that refuses "x".
constexpr const char* kPassphrase = "correct horse battery staple";
// Sealing the key at the application's cost takes a second a computer; the tests seal cheaply.
constexpr SyncKeyWrap::Cost kTestKeyCost{1u << 10, 8, 1};

// Makes one shell word of any text by putting it in single quotes. A single quote inside closes
// the word, adds an escaped quote and opens the word again, so Tom's becomes 'Tom'\''s'.
std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The setup script as the package lays it out: cmake --install of the sync server's part, once.
std::filesystem::path installedSetupScript() {
  // Static, so the installed files stay in place until the process ends and the tests share one
  // copy.
  static files::TemporaryDirectory prefix;
  // The initialiser of a static runs once, so later calls reuse its result. If the installation
  // failed, the expectation below fails again in each test that asks for the script.
  static const bool installed = [] {
    std::string command = "cmake --install " + shellQuoted(LARCHWISE_BUILD_DIR) + " --component sync-server --prefix " +
                          shellQuoted(prefix.path().string()) + " >/dev/null";
    return std::system(command.c_str()) == 0;
  }();
  EXPECT_TRUE(installed);
  return prefix.path() / "share" / "larchwise" / "sync-server-setup";
}

// Prepares a database as its administrator would: with the installed setup script, as the superuser.
void runSetupScript(const testing::PgTestDatabase& database, const std::vector<std::string>& users) {
  // The script changes the database with the superuser's rights. The roles given to it afterwards
  // are the ones that will use the sync tables.
  SyncServerSettings admin = database.serverFor(database.superuser());
  std::string command = "bash " + shellQuoted(installedSetupScript().string()) + " -h " + shellQuoted(admin.host);
  // Port 0 stands for no port given, so the option is left out and the client's default applies.
  if (admin.port > 0) command += " -p " + std::to_string(admin.port);
  // The double dash ends the options, so a database or role name that begins with a dash is still
  // taken as a name.
  command += " -U " + shellQuoted(admin.user) + " -- " + shellQuoted(admin.database);
  for (const auto& user : users) command += " " + shellQuoted(user);
  // Only standard output is dropped; what the script writes to standard error still shows up in
  // the test's output.
  command += " >/dev/null";
  // A fatal assertion returns from this helper alone, not from the test that called it.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Waits on the main executor for an answer from the server's queue.
template <class T, class Call>
SyncResult<T> await(ManualExecutor& main, Call call) {
  // Stays empty until the callback has run, which happens while runUntil below drives the main
  // executor.
  std::optional<SyncResult<T>> answer;
  call([&](SyncResult<T> result) { answer.emplace(std::move(result)); });
  EXPECT_TRUE(main.runUntil([&] { return answer.has_value(); }));
  // A wait that runs out becomes an ordinary error result, so the caller's own check on the result
  // fails and no empty optional is read.
  if (!answer) return SyncDatabaseError(Code::other, "no answer");
  return std::move(*answer);
}

// One simulated installation: its own folder, settings, passphrase and log, with a real store and
// engine on top and recording fakes for the desktop services. The clock and the main executor come
// from outside and are shared, so one runUntil drives several computers at once.
struct Computer {
  // Only wires the parts together. The tests start the engine themselves, which leaves them room
  // to change the passphrase, the key file or the settings first.
  Computer(const SyncServerSettings& server, FakeClock& clock, ManualExecutor& main,
           std::chrono::milliseconds requestTimeLimit = std::chrono::seconds(30),
           SyncKeyWrap::Cost keyCost = kTestKeyCost)
      : log(clock),
        factory(PostgresSyncDependencies{*settings, clock, main, dir.path() / "config", dir.path() / "data",
                                         requestTimeLimit, &passphrase, keyCost}) {
    // The factory was given a pointer to this object, so a value set here, or replaced by a test
    // before the engine starts, is the one used at sign-in.
    passphrase.set(kPassphrase);
    settings->setBool("migration_envvars_to_environment_v1_completed", true);
    settings->setBool(SyncEngine::kEnabledKey, true);
    // The server is read from the settings, so a test can later point the same computer elsewhere
    // by writing other server settings over these.
    server.write(*settings);
    ProfileStorePaths paths{dir.path() / "data", std::nullopt};
    // The store needs a sync service and the engine needs the store. The forwarder breaks that
    // circle: the store gets it now, and it is given the engine once that exists.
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
    // The engine works on the same data folder as the store, and takes its connection to the
    // server from the factory.
    engine = std::make_unique<SyncEngine>(SyncEngine::Dependencies{*settings,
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
    // From here on, changes made in the store reach the engine. This has to come last, since the
    // engine does not exist before.
    forwarder.setTarget(engine.get());
  }

  // Returns nullptr for a workspace this computer does not have. The tests look it up anew for
  // each check rather than keep the pointer across a sync.
  const BrowserProfile* find(const Uuid& id) const { return store->profile(id); }
  bool logged(const std::string& part) const { return loggedLine(part).has_value(); }
  // Copies the log's texts so that a failed expectation can print them.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& entry : log.entries()) out.push_back(entry.message);
    return out;
  }
  // Gives the first entry that contains the part, or nullopt, so a caller can also check the rest
  // of the line.
  std::optional<std::string> loggedLine(const std::string& part) const {
    for (const auto& entry : log.entries())
      if (entry.message.find(part) != std::string::npos) return entry.message;
    return std::nullopt;
  }

  // Members are built in the order written and destroyed in reverse. The folder, settings,
  // passphrase and log come before the factory that uses them, and the folder outlives the store
  // and engine that write into it.
  files::TemporaryDirectory dir;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  SyncPassphrase passphrase;
  SyncLogBuffer log;
  testing::RecordingHotkeyService hotkeys;
  testing::RecordingLauncher launcher;
  testing::RecordingAnalytics analytics;
  testing::RecordingCrashReporter crashes;
  ForwardingSyncEngineService forwarder;
  PostgresSyncContainerFactory factory;
  std::unique_ptr<ProfileManager> store;
  // Declared last and so destroyed first, while the store, factory and log it refers to still
  // exist. Destroying a Computer is therefore how the tests act out quitting the application.
  std::unique_ptr<SyncEngine> engine;
};

// Each test gets a fresh database, clock and executor, plus two ordinary roles. Its helpers either
// act through a Computer or look at the tables as the superuser, past the row-level security that
// binds the roles.
class PostgresSyncTest : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from here, so without a server no role is created and the test body does
  // not run.
  void SetUp() override {
    if (!db.available()) GTEST_SKIP() << "LARCHWISE_TEST_PG not set: run through scripts/test";
    // The administrator prepares the database with the setup script; the users are ordinary roles,
    // bound by row-level security.
    alice = db.createRole("alice");
    bob = db.createRole("bob");
    // Both roles are named in one run of the script, so either can sign in without any further
    // preparation.
    runSetupScript(db, {alice, bob});
  }

  // Computers made here share the fixture's clock: advancing it moves time for each of them.
  std::unique_ptr<Computer> computer(const std::string& role,
                                     std::chrono::milliseconds requestTimeLimit = std::chrono::seconds(30),
                                     SyncKeyWrap::Cost keyCost = kTestKeyCost) {
    return std::make_unique<Computer>(db.serverFor(role), clock, main, requestTimeLimit, keyCost);
  }

  // The request connection of the role's computer (not its push connection), skipping `others`.
  int requestBackend(const std::string& role, const std::vector<int>& others) {
    // The server shows a connection's latest statement, so the push connection is recognised by
    // its LISTEN. Ordering by start time puts the oldest request connection first, which is that
    // of the computer started first.
    auto rows = db.exec(
        "SELECT pid FROM pg_stat_activity WHERE usename = $1 AND application_name = 'larchwise' "
        "AND query NOT LIKE 'LISTEN%' ORDER BY backend_start",
        {role});
    // Takes the oldest connection that is not in the list. The list matters when an earlier
    // computer's server process may still be around after that computer has quit.
    for (int i = 0; i < rows.rows(); ++i) {
      int pid = std::stoi(rows.text(i, 0));
      if (std::find(others.begin(), others.end(), pid) == others.end()) return pid;
    }
    // No match gives 0, which callers tell from a process id by testing for more than 0.
    return 0;
  }

  // Stops that connection's server process (it then answers nothing); 0 when there is none.
  int stopRequestBackend(const std::string& role, const std::vector<int>& others = {}) {
    // SIGSTOP freezes the process without closing its socket, so the client meets silence rather
    // than a lost connection. This needs a server on the same machine that the tests may signal,
    // and the caller has to send SIGCONT afterwards.
    int pid = requestBackend(role, others);
    if (pid > 0 && ::kill(pid, SIGSTOP) != 0) return 0;
    return pid;
  }

  // The workspace's record on the server, as the superuser reads it: (plain fields, tombstone).
  std::optional<std::pair<std::string, bool>> serverRow(const Uuid& id) {
    // The superuser is not bound by row-level security, so the record name alone finds the row. No
    // row means the workspace was not uploaded; a deleted workspace still has its row, marked as a
    // tombstone.
    auto row = db.exec("SELECT fields::text, tombstone FROM larchwise.records WHERE record_name = $1", {id.str()});
    if (row.rows() == 0) return std::nullopt;
    // PostgreSQL writes a boolean as t or f in its text form.
    return std::make_pair(row.text(0, 0), row.text(0, 1) == "t");
  }

  // Starts the engine and waits for its first cycle and for its push connection.
  void start(Computer& c, const std::string& role, int listeners) {
    // The listener count is the role's total over its computers, so the second computer to start
    // passes 2. Waiting for it matters: a change made before the other computer listens would send
    // a push that it misses, and with the clock standing still no poll would make up for it.
    c.engine->start();
    ASSERT_TRUE(main.runUntil([&] { return c.engine->status() == SyncStatus::idle(); }));
    ASSERT_TRUE(main.runUntil([&] {
      // Counts connections whose latest statement is a LISTEN, the same sign that requestBackend
      // uses to leave them out.
      auto n = db.exec("SELECT count(*) FROM pg_stat_activity WHERE usename = $1 AND query LIKE 'LISTEN%'", {role});
      return std::stoi(n.text(0, 0)) >= listeners;
    }));
  }

  // The record's change number on the server.
  std::string changeNumber(const Uuid& id) {
    // Comparing this number before and after a step shows whether a computer wrote the row in
    // between, even when the content would look the same.
    return db.exec("SELECT change_number::text FROM larchwise.records WHERE record_name = $1", {id.str()}).text(0, 0);
  }

  // As the superuser: the record's row takes these fields and sealed values as the zone's newest
  // change, so every computer fetches it.
  void putRow(const Uuid& id, const std::string& fields, const std::string& sealed) {
    // One statement raises the zone's counter and gives the row the new value: with the counter at
    // 7, both become 8. A token taken earlier therefore lies before the row, and the fresh change
    // tag no longer matches the tag a computer has kept.
    db.exec(
        "WITH n AS (UPDATE larchwise.zones SET change_counter = change_counter + 1 "
        "WHERE owner = (SELECT owner FROM larchwise.records WHERE record_name = $3) RETURNING change_counter) "
        "UPDATE larchwise.records SET fields = $1::jsonb, sealed_values = $2::jsonb, "
        "change_tag = gen_random_uuid()::text, change_number = (SELECT change_counter FROM n) WHERE record_name = $3",
        {fields, sealed, id.str()});
  }
  // Returns the two texts in the order putRow takes them, so a version saved now can be written
  // back later.
  std::pair<std::string, std::string> rowOf(const Uuid& id) {
    auto row =
        db.exec("SELECT fields::text, sealed_values::text FROM larchwise.records WHERE record_name = $1", {id.str()});
    return {row.text(0, 0), row.text(0, 1)};
  }

  // The notice that names the workspace, and the file it says the other version is in.
  static std::optional<std::filesystem::path> noticeFile(const Computer& c, const std::string& name) {
    // The whole opening of the notice is matched, including the workspace's name in quotes, so a
    // notice about another workspace does not count.
    const std::string start = "'" + name + "' was changed on two computers; the other version is kept in ";
    // A search that may only start at position 0 tests for a prefix, and what follows the prefix
    // is the path. No matching notice gives nullopt.
    for (const auto& line : c.engine->notices())
      if (line.rfind(start, 0) == 0) return std::filesystem::path(line.substr(start.size()));
    return std::nullopt;
  }

  // The store gets a copy, and the caller keeps the original with its id for later lookups.
  BrowserProfile add(Computer& c, const std::string& name) {
    BrowserProfile profile = ProfileManager::makeDefaultProfile();
    profile.name = name;
    c.store->addProfile(profile, WorkspaceCreationSource::manual);
    // Runs the queued main-thread work so that the engine has heard of the new workspace. The
    // upload may still be under way, so tests that need the row on the server wait for it
    // separately.
    main.runUntilIdle();
    return profile;
  }

  // Time stands still unless a test advances it, so the order of edits is exact and polls don't
  // run by themselves. The executor is built from this clock and so has to be declared after it.
  FakeClock clock{Date::fromUnixSeconds(1741356309)};
  ManualExecutor main{clock};
  testing::PgTestDatabase db;
  std::string alice;
  std::string bob;
};

// Takes one workspace through its whole life, from creation through a conflict to deletion, with
// pushes alone carrying each step to the other computer.
TEST_F(PostgresSyncTest, TwoComputersExchangeEditsConflictsAndDeletionsByPush) {
  auto one = computer(alice);
  auto two = computer(alice);
  start(*one, alice, 1);
  // The second computer waits for two listeners, its own and that of the first.
  start(*two, alice, 2);

  // Only a push can bring it over: no poll runs while the clock stands still.
  const std::string name = "Tom's \"work\" \\ desk";
  // The apostrophe, double quotes and backslash would show a layer that quotes the name wrongly on
  // its way to the server and back.
  BrowserProfile work = add(*one, name);
  ASSERT_TRUE(main.runUntil([&] { return two->find(work.id) != nullptr; }));
  EXPECT_EQ(two->find(work.id)->name, name);

  // Both edit the same version; the later edit wins on both computers. The record takes its time
  // when it is built, so the first is built before the clock moves on.
  one->store->renameProfile(work.id, "Edited on one");
  main.runUntilIdle();
  clock.advance(Seconds(60));
  two->store->renameProfile(work.id, "Edited on two");
  // Both names are checked in one condition, because the two computers settle on the result at
  // different moments.
  ASSERT_TRUE(main.runUntil(
      [&] { return one->find(work.id)->name == "Edited on two" && two->find(work.id)->name == "Edited on two"; }));
  auto resolved = [](const Computer& c) {
    for (const auto& event : c.analytics.events)
      if (event.name == "sync_conflict_resolved") return true;
    return false;
  };
  // Which computer meets the conflict depends on whose upload reaches the server first, so an
  // event on either one is enough.
  EXPECT_TRUE(resolved(*one) || resolved(*two));

  two->store->deleteProfile(*two->find(work.id));
  ASSERT_TRUE(main.runUntil([&] { return one->find(work.id) == nullptr; }));
  // The deletion has reached the other computer by now, so it must no longer be owed here.
  EXPECT_TRUE(two->engine->state().pendingDeletes.empty());
}

// Checks the separation first through Bob's own computer and then through a bare connection with
// his role, where only the database's rules stand in the way.
TEST_F(PostgresSyncTest, ARoleNeitherSeesNorWritesAnotherRolesRows) {
  auto mine = computer(alice);
  start(*mine, alice, 1);
  BrowserProfile work = add(*mine, "Alice's");
  // Waits until the engine counts the workspace as synced. Without that, the checks for Bob could
  // pass merely because there was no row yet.
  ASSERT_TRUE(main.runUntil([&] { return mine->engine->state().lastSyncedHashes.count(work.id) > 0; }));

  auto theirs = computer(bob);
  start(*theirs, bob, 1);
  EXPECT_EQ(theirs->find(work.id), nullptr);

  auto asBob = db.connect(bob);
  ASSERT_NE(asBob, nullptr);
  // The query itself has to succeed: row-level security hides foreign rows instead of raising an
  // error, so the count is 0.
  for (const char* table : {"zones", "records", "subscriptions", "sync_keys"}) {
    auto rows = asBob->exec(std::string("SELECT count(*) FROM larchwise.") + table + " WHERE owner <> current_user");
    ASSERT_TRUE(rows.ok()) << table;
    EXPECT_EQ(rows.text(0, 0), "0") << table;
  }
  // An UPDATE does not match rows the role can't see, so it succeeds and changes nothing.
  auto changed = asBob->exec("UPDATE larchwise.records SET record_type = 'taken' WHERE owner = $1", {alice});
  ASSERT_TRUE(changed.ok());
  EXPECT_EQ(changed.affectedRows(), 0);
  // An INSERT has no hidden row to skip. The new row breaks the policy for its owner, and the
  // server answers with 42501, insufficient privilege.
  auto planted = asBob->exec(
      "INSERT INTO larchwise.records (owner, zone_name, record_name, record_type, change_tag, change_number) "
      "VALUES ($1, 'ProfilesZone', 'planted', 'Profile', 'x', 1)",
      {alice});
  EXPECT_FALSE(planted.ok());
  EXPECT_EQ(planted.sqlState(), "42501");
  // The count tells both attempts apart: a successful update would have left 0 rows of type
  // Profile, and a successful insert would have made 2.
  auto stillAlices =
      db.exec("SELECT count(*) FROM larchwise.records WHERE owner = $1 AND record_type = 'Profile'", {alice});
  EXPECT_EQ(stillAlices.text(0, 0), "1");

  // Alice's pushes go on a channel only her computers can name: Bob, listening where a role's
  // channel could be guessed, hears nothing of her next change.
  auto oid = db.exec("SELECT oid::text FROM pg_roles WHERE rolname = $1", {alice}).text(0, 0);
  // The name is escaped as an identifier because LISTEN takes a name, not a string parameter.
  ASSERT_TRUE(asBob->execScript("LISTEN " + asBob->escapeIdentifier("larchwise_" + oid)).ok());
  ASSERT_TRUE(asBob->execScript("LISTEN larchwise").ok());
  auto channel = db.exec("SELECT channel FROM larchwise.subscriptions WHERE owner = $1", {alice});
  ASSERT_EQ(channel.rows(), 1);
  EXPECT_NE(channel.text(0, 0), "larchwise_" + oid);
  mine->store->renameProfile(work.id, "Alice's, renamed");
  // With no edit pending, the rename is on the server, so its notification has been sent before
  // Bob's side is checked.
  ASSERT_TRUE(main.runUntil([&] { return mine->engine->state().pendingEdits.empty(); }));
  // A round trip lets the server hand over notifications that are waiting for this session, so an
  // empty queue afterwards means that none came.
  ASSERT_TRUE(asBob->execScript("SELECT 1").ok());
  EXPECT_TRUE(asBob->consumeInput());
  EXPECT_FALSE(asBob->nextNotification());

  // A ping on her channel without the secret value wakes nothing.
  auto pushes = [&] {
    int n = 0;
    // Each comparison adds 0 or 1, so the sum is the number of log lines with exactly this text.
    for (const auto& entry : mine->log.entries()) n += entry.message == "Push received \u2014 fetching";
    return n;
  };
  int before = pushes();
  // The payload has the subscription's name but a made-up value after the colon, so only the check
  // of that value can turn it away.
  db.exec("SELECT pg_notify($1, 'ProfilesZoneSubscription:forged')", {channel.text(0, 0)});
  // This wait is expected to run out. It gives a wrongly accepted ping two seconds to show, and
  // the count is compared afterwards.
  main.runUntil([&] { return pushes() > before; }, std::chrono::seconds(2));
  EXPECT_EQ(pushes(), before);
}

// Two computers of the same user hold different keys. The one that can't open the record has to
// say so, leave its store alone and not move past the record.
TEST_F(PostgresSyncTest, ARecordSealedWithAnotherKeyIsLoggedNotAppliedAndTheTokenStays) {
  auto one = computer(alice);
  start(*one, alice, 1);
  BrowserProfile work = add(*one, "Sealed");
  ASSERT_TRUE(main.runUntil([&] { return one->engine->state().lastSyncedHashes.count(work.id) > 0; }));

  auto two = computer(alice);
  // The file has to be there before the engine starts, so that sign-in finds a key and uses it.
  // The passphrase is the usual one, so the key is the only difference.
  ASSERT_TRUE(SyncKeyFile::store(two->dir.path() / "data", std::string(32, 'w')));
  two->engine->start();
  ASSERT_TRUE(main.runUntil([&] { return two->logged("Failed to apply remote record " + work.id.str()); }));
  // Lets the cycle finish before the state is read; the checks below decide the outcome, not this
  // wait.
  main.runUntil([&] { return two->engine->status() != SyncStatus::syncing(); });
  EXPECT_EQ(two->find(work.id), nullptr);
  // Without a stored token the next fetch starts from the beginning, so the record is offered
  // again instead of being passed over.
  EXPECT_FALSE(two->engine->state().zoneChangeToken.has_value());
  // The file stays as it was: the key here is never replaced by the server's.
  EXPECT_EQ(SyncKeyFile::load(two->dir.path() / "data").value(), std::string(32, 'w'));
}

// Covers an edit whose upload timed out and that meanwhile became the older of two versions. It
// has to lose the conflict without being lost itself.
TEST_F(PostgresSyncTest, AnOfflineEditMeetsALaterRemoteEditAsAConflictAndIsKept) {
  // The first computer gets a two-second request limit so that it soon reports offline; the second
  // keeps the default.
  auto one = computer(alice, std::chrono::seconds(2));
  auto two = computer(alice);
  start(*one, alice, 1);
  start(*two, alice, 2);
  BrowserProfile work = add(*one, "Shared");
  ASSERT_TRUE(main.runUntil([&] { return two->find(work.id) != nullptr; }));

  // One renames while its server does not answer; the upload gives up and the edit stays owed.
  int stopped = stopRequestBackend(alice);
  // The first computer started first, so the oldest request connection of the role, the one now
  // frozen, is its own.
  ASSERT_GT(stopped, 0);
  one->store->renameProfile(work.id, "Renamed offline on one");
  ASSERT_TRUE(main.runUntil([&] { return one->engine->status() == SyncStatus::offline(); }));
  ::kill(stopped, SIGCONT);
  // The edit has to outlast the failed upload, since this entry is what makes the next cycle send
  // it.
  EXPECT_EQ(one->engine->state().pendingEdits.count(work.id), 1u);

  // Two renames later, with the server there.
  clock.advance(Seconds(60));
  // Made a minute after the first computer's edit, so this one is the later of the two.
  two->store->renameProfile(work.id, "Renamed later on two");
  ASSERT_TRUE(main.runUntil([&] { return two->engine->state().pendingEdits.empty(); }));

  // One's next cycle: the later edit wins, and one's edit is logged and kept in a file.
  one->engine->performSync();
  ASSERT_TRUE(main.runUntil([&] { return one->find(work.id)->name == "Renamed later on two"; }));
  auto line = one->loggedLine("the other version is saved in");
  ASSERT_TRUE(line.has_value());
  // The line names the workspace as the losing edit had called it, which lets the user recognise
  // what was put aside.
  EXPECT_EQ(line->rfind("Conflict on 'Renamed offline on one' \u2014 kept the edit from ", 0), 0u) << *line;
  std::string kept;
  // The kept file's name is not known here, so the whole folder is searched for a file that lies
  // directly in the conflict folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(one->dir.path()))
    if (entry.path().parent_path().filename() == SyncEngine::kConflictFolder)
      kept = files::readWholeFile(entry.path()).value();
  EXPECT_NE(kept.find("Renamed offline on one"), std::string::npos);
  ASSERT_TRUE(main.runUntil([&] { return one->engine->status() == SyncStatus::idle(); }));
  EXPECT_EQ(two->find(work.id)->name, "Renamed later on two");

  // With change tags kept, a plain edit afterwards is no conflict.
  auto conflicts = [](const Computer& c) {
    int n = 0;
    for (const auto& entry : c.log.entries()) n += entry.message.find("Conflict on") != std::string::npos;
    return n;
  };
  // The count so far covers both computers, as either of them could be the one to log a false
  // conflict.
  int before = conflicts(*one) + conflicts(*two);
  one->store->renameProfile(work.id, "Plain edit");
  ASSERT_TRUE(main.runUntil([&] { return two->find(work.id)->name == "Plain edit"; }));
  // An equal count shows that the change tag kept after the conflict was current. With a stale one
  // the upload would have been refused and logged as another conflict.
  EXPECT_EQ(conflicts(*one) + conflicts(*two), before)
      << ::testing::PrintToString(one->messages()) << ::testing::PrintToString(two->messages());
}

// A new workspace has no earlier version on the server, so the pending list alone has to carry it
// over the failed upload.
TEST_F(PostgresSyncTest, AWorkspaceAddedWhileTheServerIsDownGoesUpAtTheNextCycle) {
  auto one = computer(alice, std::chrono::seconds(2));
  start(*one, alice, 1);
  int stopped = stopRequestBackend(alice);
  ASSERT_GT(stopped, 0);
  BrowserProfile work = add(*one, "Made offline");
  ASSERT_TRUE(main.runUntil([&] { return one->engine->status() == SyncStatus::offline(); }));
  ::kill(stopped, SIGCONT);
  // Confirms that the upload given up above left no row, so the row found later comes from the
  // next cycle.
  EXPECT_FALSE(serverRow(work.id));

  one->engine->performSync();  // a poll, not a save
  ASSERT_TRUE(main.runUntil([&] { return serverRow(work.id).has_value(); }));
  // The row is visible on the server before the engine has dealt with the answer, so the pending
  // list is checked only once the engine is idle.
  ASSERT_TRUE(main.runUntil([&] { return one->engine->status() == SyncStatus::idle(); }));
  EXPECT_TRUE(one->engine->state().pendingEdits.empty());
}

// One unreadable row must not hold up the rest of the zone, and the user has to be told which
// record it is.
TEST_F(PostgresSyncTest, ADamagedRowIsSkippedAndNamedWhileTheOthersArrive) {
  auto one = computer(alice);
  start(*one, alice, 1);
  BrowserProfile first = add(*one, "First");
  BrowserProfile second = add(*one, "Second");
  ASSERT_TRUE(main.runUntil([&] { return one->engine->state().pendingEdits.empty() && serverRow(second.id); }));
  // Each entry replaces one plain field with a value of the right shape but unusable content. The
  // JSON column accepts 1e999, which exceeds what a double can hold; 1e300 fits a double but is
  // still no usable date.
  struct Damage {
    const char* what;
    const char* fields;
  } damages[] = {
      {"a number that is no number", R"({"schemaVersion": ["i", "abc"]})"},
      {"a date past every range", R"({"modifiedAt": ["d", 1e999]})"},
      {"a date far in the future", R"({"modifiedAt": ["d", 1e300]})"},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.what);
    // The merge replaces just the key it is given and keeps the other fields. It sets no new
    // change number, which is why a fresh computer that starts without a token does the reading.
    db.exec("UPDATE larchwise.records SET fields = fields || $2::jsonb WHERE record_name = $1",
            {first.id.str(), damage.fields});
    // A later workspace still arrives on a computer that reads everything from the start.
    one->store->renameProfile(second.id, std::string("Second after ") + damage.what);
    main.runUntilIdle();
    // A new computer for each kind of damage: it holds neither workspace and no token, so it has
    // to read both rows.
    auto two = computer(alice);
    two->engine->start();
    ASSERT_TRUE(main.runUntil([&] { return two->find(second.id) != nullptr; }));
    // The good workspace can arrive before the cycle ends, so this waits for the final status,
    // which the checks below examine.
    main.runUntil([&] { return two->engine->status().kind() == SyncStatus::Kind::error; });
    EXPECT_EQ(two->find(second.id)->name, std::string("Second after ") + damage.what);
    EXPECT_EQ(two->find(first.id), nullptr);
    EXPECT_TRUE(two->logged("Failed to apply remote record " + first.id.str()));
    // The status has to carry the record's id, since a row that could not be read offers no name
    // this computer could show.
    EXPECT_NE(two->engine->status().errorText().find(first.id.str()), std::string::npos)
        << two->engine->status().label();
  }
}

// Two sides of a server that has gone silent: a request ends at its own limit, and quitting does
// not wait even for that.
TEST_F(PostgresSyncTest, AStoppedServerBackendIsOfflineWithinTheBoundAndQuittingDoesNotWait) {
  auto one = computer(alice, std::chrono::seconds(2));
  start(*one, alice, 1);
  int pid = stopRequestBackend(alice);
  ASSERT_GT(pid, 0);
  // Adding a workspace starts an upload, which then hangs on the frozen connection.
  add(*one, "While stopped");
  EXPECT_TRUE(main.runUntil([&] { return one->engine->status() == SyncStatus::offline(); }));
  EXPECT_TRUE(one->logged("did not answer in time"));
  ::kill(pid, SIGCONT);
  one.reset();

  // A request stuck on a stopped backend with a long bound: quitting gives it up at once.
  auto patient = computer(alice, std::chrono::minutes(5));
  start(*patient, alice, 1);
  int second = 0;
  // The condition also stores the process id it finds. The first computer's process is left out
  // because it may still be listed after that computer has quit.
  ASSERT_TRUE(main.runUntil([&] { return (second = requestBackend(alice, {pid})) > 0; }));
  ASSERT_EQ(::kill(second, SIGSTOP), 0);
  // Starts a request that can't be answered, and the next line lets it get under way before the
  // quit is timed.
  patient->engine->performSync();
  main.runUntilIdle();
  // Real time is measured here, because the injected clock would stand still however long the
  // destructor blocked.
  auto before = std::chrono::steady_clock::now();
  patient.reset();
  auto quitting = std::chrono::steady_clock::now() - before;
  ::kill(second, SIGCONT);
  // Well short of the request's bound: the quit did not wait for the server.
  EXPECT_LT(quitting, std::chrono::seconds(30));
}

// The push connection works apart from the requests, so its blocked statement has to be given up
// on quitting as well.
TEST_F(PostgresSyncTest, QuittingDoesNotWaitForThePushConnectionStuckAfterAReconnect) {
  auto one = computer(alice, std::chrono::minutes(5));
  start(*one, alice, 1);
  // The superuser holds the subscriptions: the push connection's first statement after it
  // reconnects waits for them.
  auto holder = db.connect(db.superuser());
  ASSERT_NE(holder, nullptr);
  ASSERT_TRUE(holder->exec("BEGIN").ok());
  // ACCESS EXCLUSIVE conflicts even with a plain SELECT, and the lock lasts until the transaction
  // ends. The holder's connection therefore has to stay open until the quit has been timed.
  ASSERT_TRUE(holder->exec("LOCK TABLE larchwise.subscriptions IN ACCESS EXCLUSIVE MODE").ok());
  // Ends only the listening connection, which forces the push side to reconnect and run into the
  // lock.
  db.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = $1 AND query LIKE 'LISTEN%'",
          {alice});
  auto waitingOnTheLock = [&] {
    // A backend with this wait type is blocked on a lock, which shows that the connection really
    // is stuck before the quit begins.
    auto n = db.exec("SELECT count(*) FROM pg_stat_activity WHERE usename = $1 AND wait_event_type = 'Lock'", {alice});
    return std::stoi(n.text(0, 0)) > 0;
  };
  // The reconnection waits a second of the injected clock.
  ASSERT_TRUE(main.runUntil([&] {
    // The clock moves on at each check, since nothing else would let the delay before the
    // reconnection pass.
    clock.advance(Seconds(1));
    return waitingOnTheLock();
  }));
  auto before = std::chrono::steady_clock::now();
  one.reset();
  auto quitting = std::chrono::steady_clock::now() - before;
  // The lock is released only after the measurement, so it can't be what let the quit finish.
  holder.reset();
  // Far short of the statement's bound: the quit gave the statement up.
  EXPECT_LT(quitting, std::chrono::seconds(30));
}

// What one server has confirmed says nothing about another, so workspaces already synced have to
// be sent again after the move.
TEST_F(PostgresSyncTest, PointingAComputerAtAnotherServerSendsEveryWorkspaceThere) {
  auto one = computer(alice);
  start(*one, alice, 1);
  BrowserProfile a = add(*one, "A");
  BrowserProfile b = add(*one, "B");
  ASSERT_TRUE(main.runUntil([&] { return serverRow(a.id) && serverRow(b.id); }));

  testing::PgTestDatabase other;
  ASSERT_TRUE(other.available());
  std::string carol = other.createRole("carol");
  runSetupScript(other, {carol});
  // The engine is stopped while the settings change, and the new server is picked up when it
  // starts again.
  one->engine->stop();
  other.serverFor(carol).write(*one->settings);
  one->engine->start();
  ASSERT_TRUE(main.runUntil([&] {
    // The count is compared with the store's own, which also covers workspaces the store holds
    // besides A and B. Tombstones are left out because they are not workspaces.
    auto n = other.exec("SELECT count(*) FROM larchwise.records WHERE NOT tombstone");
    return std::stoul(n.text(0, 0)) == one->store->profiles().size();
  }));
}

// A deletion leaves nothing behind in the store, so it has to be recorded even while sync is off
// or it could not be sent later.
TEST_F(PostgresSyncTest, ADeletionWhileSyncIsOffIsSentWhenItIsOnAgain) {
  auto one = computer(alice);
  auto two = computer(alice);
  start(*one, alice, 1);
  start(*two, alice, 2);
  BrowserProfile work = add(*one, "Deleted while off");
  ASSERT_TRUE(main.runUntil([&] { return two->find(work.id) != nullptr; }));

  // Switching the setting off makes this more than a pause: the deletion happens while the user
  // has sync disabled, not just while the engine is stopped.
  one->settings->setBool(SyncEngine::kEnabledKey, false);
  one->engine->stop();
  one->store->deleteProfile(*one->find(work.id));
  main.runUntilIdle();
  EXPECT_EQ(one->engine->state().pendingDeletes.count(work.id), 1u);

  one->settings->setBool(SyncEngine::kEnabledKey, true);
  one->engine->start();
  // Checks that the row exists before its tombstone mark is read. The mark shows that the deletion
  // was sent and the row was kept.
  ASSERT_TRUE(main.runUntil([&] { return serverRow(work.id) && serverRow(work.id)->second; }));
  two->engine->performSync();
  ASSERT_TRUE(main.runUntil([&] { return two->find(work.id) == nullptr; }));
  EXPECT_TRUE(one->engine->state().pendingDeletes.empty());
}

// Looks at the same data as a superuser who has the whole database and then as a computer that has
// only a passphrase. Neither may get at the workspace without the right one.
TEST_F(PostgresSyncTest, TheDatabaseAloneOpensNothingAndAWrongPassphraseMakesNoNewKey) {
  auto one = computer(alice);
  start(*one, alice, 1);
  // Built by hand rather than with add(), so that the credential is already in the version that is
  // uploaded first.
  BrowserProfile work = ProfileManager::makeDefaultProfile();
  work.name = "Secret-Workspace-Name-5501";
  AppOption secret;
  secret.name = "API_TOKEN";
  secret.value = "ENV-SECRET-VALUE-7731";
  work.environmentCredentials.push_back(secret);
  one->store->addProfile(work, WorkspaceCreationSource::manual);
  // Waits for the row and for an empty pending list, so the dump below is taken after the upload
  // is complete.
  ASSERT_TRUE(
      main.runUntil([&] { return serverRow(work.id).has_value() && one->engine->state().pendingEdits.empty(); }));

  // Everything the superuser can read of the sync tables.
  auto everything = db.exec(
      "SELECT concat_ws(' ', (SELECT string_agg(t::text, ' ') FROM larchwise.records t), "
      "(SELECT string_agg(t::text, ' ') FROM larchwise.zones t), "
      "(SELECT string_agg(t::text, ' ') FROM larchwise.subscriptions t), "
      "(SELECT string_agg(t::text, ' ') FROM larchwise.sync_keys t))");
  // Whole rows are turned into text, so the search covers each column of the four tables without
  // naming them.
  std::string dump = everything.text(0, 0);
  // The outer result says whether the file could be read, and the inner optional whether a key was
  // in it.
  std::string key = SyncKeyFile::load(one->dir.path() / "data").value().value();
  for (const char* plain : {"Secret-Workspace-Name-5501", "ENV-SECRET-VALUE-7731", "API_TOKEN"})
    EXPECT_EQ(dump.find(plain), std::string::npos) << plain;
  std::string keyHex;
  // Spells the key in the lower-case hex in which PostgreSQL prints binary columns by default: the
  // byte 0xAF becomes "af". The unsigned type keeps the shift from giving a negative index for
  // bytes from 0x80 up.
  for (unsigned char c : key) keyHex += "0123456789abcdef"[c >> 4], keyHex += "0123456789abcdef"[c & 15];
  EXPECT_EQ(dump.find(keyHex), std::string::npos);
  // Only ids, times and numbers stay plain: no name, no device, no hash that confirms a guess.
  for (const char* field : {"\"name\"", "deviceName", "payloadHash", "appVersion"})
    EXPECT_EQ(serverRow(work.id)->first.find(field), std::string::npos) << field;

  // The server's copy of the key opens only with the passphrase.
  auto stored = db.exec("SELECT convert_from(key, 'UTF8') FROM larchwise.sync_keys WHERE owner = $1", {alice});
  ASSERT_EQ(stored.rows(), 1);
  EXPECT_FALSE(SyncKeyWrap::unwrap(stored.text(0, 0), "guess"));
  // The right passphrase gives exactly the key in the first computer's file, so the failed guess
  // above was not due to a damaged copy.
  EXPECT_EQ(SyncKeyWrap::unwrap(stored.text(0, 0), kPassphrase), key);

  // A computer without the key file: no passphrase, a wrong one or one too short to be safe is a
  // clear message and no new key.
  struct Typed {
    // Each row pairs what the user typed with the message expected for it, since the three
    // mistakes need different advice.
    const char* passphrase;
    const char* refusal;
  } typedOnes[] = {{"", PostgresSyncContainer::kPassphraseNeededText},
                   {"wrong passphrase", PostgresSyncContainer::kWrongPassphraseText},
                   {"x", SyncKeyWrap::kShortPassphraseText}};
  for (const auto& [typed, refusal] : typedOnes) {
    // A fresh computer each time, so that no key file left by the previous attempt can take part.
    auto two = computer(alice);
    two->passphrase.set(typed);
    two->engine->start();
    ASSERT_TRUE(main.runUntil([&] { return two->engine->status().kind() == SyncStatus::Kind::error; })) << typed;
    EXPECT_EQ(two->engine->status().errorText(), refusal);
    EXPECT_EQ(two->find(work.id), nullptr);
    // No key may be made up here. A new one in the file or on the server would split the user's
    // computers between two keys that can't open each other's records.
    EXPECT_FALSE(SyncKeyFile::load(two->dir.path() / "data").value().has_value());
    EXPECT_EQ(db.exec("SELECT convert_from(key, 'UTF8') FROM larchwise.sync_keys WHERE owner = $1", {alice}).text(0, 0),
              stored.text(0, 0));
  }
  // The right one opens it, and the workspace arrives whole.
  auto three = computer(alice);
  // Two listeners: the first computer is still running, and this is the other one.
  start(*three, alice, 2);
  ASSERT_TRUE(main.runUntil([&] { return three->find(work.id) != nullptr; }));
  EXPECT_EQ(three->find(work.id)->name, work.name);
  EXPECT_EQ(three->find(work.id)->environmentCredentials.at(0).value, "ENV-SECRET-VALUE-7731");
}

// Covers both ways to a weak key on the server: one sealed with a passphrase that is too short,
// and one the administrator put there unsealed.
TEST_F(PostgresSyncTest, TheServerNeverGetsAKeyThatAGuessOrItsAdministratorCouldOpen) {
  // A one-character passphrase is refused before anything is sealed with it.
  auto bobs = computer(bob);
  bobs->passphrase.set("x");
  bobs->engine->start();
  ASSERT_TRUE(main.runUntil([&] { return bobs->engine->status().kind() == SyncStatus::Kind::error; }));
  EXPECT_EQ(bobs->engine->status().errorText(), SyncKeyWrap::kShortPassphraseText);
  // The refusal has to come before anything is sent, so Bob has no key row at all, not even a
  // badly sealed one.
  EXPECT_EQ(db.exec("SELECT count(*) FROM larchwise.sync_keys WHERE owner = $1", {bob}).text(0, 0), "0");

  // The superuser plants a key of 32 raw bytes for Alice before her first computer signs in.
  const std::string planted = std::string(64, 'a');
  // The 64 hex digits decode to 32 bytes, each of them 0xaa.
  db.exec("INSERT INTO larchwise.sync_keys (owner, key) VALUES ($1, decode($2, 'hex'))", {alice, planted});
  auto one = computer(alice);
  one->engine->start();
  ASSERT_TRUE(main.runUntil([&] { return one->engine->status().kind() == SyncStatus::Kind::error; }));
  EXPECT_EQ(one->engine->status().errorText(), PostgresSyncContainer::kUnsealedKeyText);
  // Sync is in error now, and a new workspace must not get around that by being uploaded with the
  // planted key.
  add(*one, "Never sealed with a planted key");
  main.runUntilIdle();
  EXPECT_FALSE(SyncKeyFile::load(one->dir.path() / "data").value().has_value());
  EXPECT_EQ(db.exec("SELECT count(*) FROM larchwise.records WHERE owner = $1", {alice}).text(0, 0), "0");
  // The planted row is left as it was. The encoded form is lower-case hex and so can be compared
  // directly with the text that was planted.
  EXPECT_EQ(db.exec("SELECT encode(key, 'hex') FROM larchwise.sync_keys WHERE owner = $1", {alice}).text(0, 0),
            planted);
}

TEST_F(PostgresSyncTest, AKeySealedAtAnOlderCostStillOpensAndIsSealedAgainAtTheNextSignIn) {
  // Half of kTestKeyCost in its first number, 512 against 1024, and equal in the others.
  constexpr SyncKeyWrap::Cost older{1u << 9, 8, 1};
  auto first = computer(alice, std::chrono::seconds(30), older);
  start(*first, alice, 1);
  BrowserProfile work = add(*first, "Kept across the new cost");
  ASSERT_TRUE(main.runUntil([&] { return serverRow(work.id).has_value(); }));
  auto storedKey = [&] {
    return db.exec("SELECT convert_from(key, 'UTF8') FROM larchwise.sync_keys WHERE owner = $1", {alice}).text(0, 0);
  };
  // The cost can be read from the sealed text without the passphrase, which is how a later sign-in
  // can tell that the copy is out of date.
  EXPECT_EQ(SyncKeyWrap::costOf(storedKey()), older);

  auto second = computer(alice);
  start(*second, alice, 2);
  ASSERT_TRUE(main.runUntil([&] { return second->find(work.id) != nullptr; }));
  // The second computer opened the old seal and wrote a new one at its own cost while signing in.
  EXPECT_EQ(SyncKeyWrap::costOf(storedKey()), kTestKeyCost);
  // Only the seal is new. The key inside still equals the first computer's, so records uploaded
  // earlier stay readable on both.
  EXPECT_EQ(SyncKeyWrap::unwrap(storedKey(), kPassphrase), SyncKeyFile::load(first->dir.path() / "data").value());
}

// Both forgeries use pieces that were genuinely sealed by the user's own computers, so being able
// to decrypt them is not enough to accept them.
TEST_F(PostgresSyncTest, AReplayedOldRowAndASwappedVersionAreRefusedAndNamedOnBothComputers) {
  auto one = computer(alice);
  auto two = computer(alice);
  start(*one, alice, 1);
  start(*two, alice, 2);
  BrowserProfile falcon = add(*one, "Falcon");
  ASSERT_TRUE(main.runUntil([&] { return two->find(falcon.id) != nullptr; }));
  // Kept from before the rename, so that a genuine but outdated version is at hand for the replay.
  auto old = rowOf(falcon.id);
  clock.advance(Seconds(60));
  one->store->renameProfile(falcon.id, "Falcon, renamed");
  ASSERT_TRUE(main.runUntil([&] { return two->find(falcon.id)->name == "Falcon, renamed"; }));
  auto current = rowOf(falcon.id);

  // The superuser puts the old row back; then the newest version's seal beside the old payload.
  json::Json swapped = json::parse(current.second);
  // Everything else in the sealed values stays from the newest version, so only the link between
  // the payload and the rest is broken.
  swapped["encryptedPayload"] = json::parse(old.second)["encryptedPayload"];
  // The last column is the part of the message that tells which check refused the row, so each
  // forgery has to be caught for its own reason.
  struct Forgery {
    const char* what;
    std::string fields;
    std::string sealed;
    const char* why;
  } forgeries[] = {{"a replayed old row", old.first, old.second, "an older version than this computer has seen"},
                   {"a swapped version", current.first, swapped.dump(), "does not belong to it (another payload)"}};
  for (const auto& forgery : forgeries) {
    SCOPED_TRACE(forgery.what);
    // putRow gives the row a new change number, so both computers fetch the forgery as an ordinary
    // change.
    putRow(falcon.id, forgery.fields, forgery.sealed);
    for (Computer* c : {one.get(), two.get()}) {
      c->engine->performSync();
      // Waits for this forgery's own reason, not just for an error: in the second round the status
      // may still show the refusal from the first.
      ASSERT_TRUE(main.runUntil([&] { return c->engine->status().errorText().find(forgery.why) != std::string::npos; }))
          << c->engine->status().label();
      // The message uses the name this computer already has for the workspace, not something taken
      // from the refused row.
      EXPECT_NE(c->engine->status().errorText().find("'Falcon, renamed'"), std::string::npos);
      EXPECT_TRUE(c->logged("Refused what the sync server sent for 'Falcon, renamed': "));
      // The refused row must not have touched the local copy.
      EXPECT_EQ(c->find(falcon.id)->name, "Falcon, renamed");
    }
  }

  // The next real edit replaces the forgery everywhere, and the status lets go of it.
  one->store->renameProfile(falcon.id, "Falcon, third");
  ASSERT_TRUE(main.runUntil([&] { return two->find(falcon.id)->name == "Falcon, third"; }));
  // Reaching idle shows that the refusal no longer stands in the status once a good version has
  // arrived.
  EXPECT_TRUE(main.runUntil([&] {
    return one->engine->status() == SyncStatus::idle() && two->engine->status() == SyncStatus::idle();
  })) << one->engine->status().label()
      << " / " << two->engine->status().label();
}

// The plain modification time can be changed on the server, so a date far ahead must not decide a
// conflict in its row's favour.
TEST_F(PostgresSyncTest, AYear2999TimeFromTheServerDoesNotWinAConflict) {
  auto one = computer(alice);
  auto two = computer(alice);
  start(*one, alice, 1);
  start(*two, alice, 2);
  BrowserProfile work = add(*one, "Work");
  ASSERT_TRUE(main.runUntil([&] { return two->find(work.id) != nullptr; }));

  two->engine->stop();  // sync stays on: its edit keeps the time it is made
  clock.advance(Seconds(60));
  // Made at 60 seconds and the other computer's edit at 120, so by the true times the second
  // computer wins. The forged date would turn that round if it counted.
  one->store->renameProfile(work.id, "Renamed on one");
  // The row has to hold this edit before its date is altered, or the upload would overwrite the
  // forgery.
  ASSERT_TRUE(main.runUntil([&] { return one->engine->state().pendingEdits.empty(); }));
  // The superuser dates one's version in the year 2999.
  db.exec(
      "UPDATE larchwise.records SET fields = jsonb_set(fields, '{modifiedAt}', '[\"d\", 31494484800]') "
      "WHERE record_name = $1",
      {work.id.str()});
  clock.advance(Seconds(60));
  two->store->renameProfile(work.id, "Renamed later on two");
  main.runUntilIdle();
  // Only now does the second computer see the altered row, with its own edit still waiting to go
  // up.
  two->engine->start();
  ASSERT_TRUE(main.runUntil([&] {
    return one->find(work.id)->name == "Renamed later on two" && two->find(work.id)->name == "Renamed later on two";
  }));
}

// The edit made while sync is off has to be judged by when it was made, not by when sync came
// back.
TEST_F(PostgresSyncTest, AnEditMadeWhileSyncIsOffKeepsItsTimeAndItsComputerKeepsItWhenItLoses) {
  auto one = computer(alice);
  auto two = computer(alice);
  start(*one, alice, 1);
  start(*two, alice, 2);
  BrowserProfile work = add(*one, "Work");
  ASSERT_TRUE(main.runUntil([&] { return two->find(work.id) != nullptr; }));

  two->settings->setBool(SyncEngine::kEnabledKey, false);
  two->engine->stop();
  clock.advance(Seconds(60));
  // In seconds from the start, this edit is made at 60, the other computer's at 120, and sync
  // returns at 180. Judged by 180 it would win; judged by 60 it loses, as expected here.
  two->store->renameProfile(work.id, "Edited while off on two");
  main.runUntilIdle();
  clock.advance(Seconds(60));
  one->store->renameProfile(work.id, "Edited later on one");
  ASSERT_TRUE(main.runUntil([&] { return one->engine->state().pendingEdits.empty(); }));

  // Switched on later still, two's edit counts from when it was made: it loses, and two keeps it.
  clock.advance(Seconds(60));
  two->settings->setBool(SyncEngine::kEnabledKey, true);
  two->engine->start();
  ASSERT_TRUE(main.runUntil([&] { return two->find(work.id)->name == "Edited later on one"; }));
  main.runUntilIdle();
  EXPECT_EQ(one->find(work.id)->name, "Edited later on one");
  // The notice has to appear on the computer where the losing edit was made, and under the name
  // that edit gave the workspace.
  auto kept = noticeFile(*two, "Edited while off on two");
  ASSERT_TRUE(kept) << ::testing::PrintToString(two->engine->notices());
  EXPECT_NE(files::readWholeFile(*kept).value().find("Edited while off on two"), std::string::npos);
}

// The first computer's upload succeeds without a conflict, so it learns that its edit lost only
// when it fetches the winner. It still has to keep its own version.
TEST_F(PostgresSyncTest, AnEditThatLostOnAnotherComputerIsKeptAndNamedOnItsOwn) {
  auto one = computer(alice);
  auto two = computer(alice);
  start(*one, alice, 1);
  start(*two, alice, 2);
  BrowserProfile falcon = add(*one, "Falcon");
  ASSERT_TRUE(main.runUntil([&] { return two->find(falcon.id) != nullptr; }));

  // One's edit reaches the server; two's later edit, made before two saw it, wins there.
  two->engine->stop();
  clock.advance(Seconds(60));
  // This edit is on the server before the second computer makes its own at 120 seconds, without
  // having seen it.
  one->store->renameProfile(falcon.id, "Falcon by one");
  ASSERT_TRUE(main.runUntil([&] { return one->engine->state().pendingEdits.empty(); }));
  clock.advance(Seconds(60));
  two->store->renameProfile(falcon.id, "Falcon by two");
  main.runUntilIdle();
  two->engine->start();
  ASSERT_TRUE(main.runUntil([&] { return one->find(falcon.id)->name == "Falcon by two"; }));

  // Both say so; the computer whose edit lost holds it.
  auto kept = noticeFile(*one, "Falcon by one");
  ASSERT_TRUE(kept) << ::testing::PrintToString(one->engine->notices());
  EXPECT_NE(files::readWholeFile(*kept).value().find("Falcon by one"), std::string::npos);
  // The winner's side reports the conflict too, under the name its own edit gave the workspace.
  ASSERT_TRUE(noticeFile(*two, "Falcon by two")) << ::testing::PrintToString(two->engine->notices());
  EXPECT_EQ(two->find(falcon.id)->name, "Falcon by two");
}

// A changed address looks like a new server, for which everything would be sent. Since it is the
// same database, that must not overwrite newer edits or bring deleted workspaces back.
TEST_F(PostgresSyncTest, AnAddressChangeRevertsNoEditAndBringsBackNoDeletion) {
  auto one = computer(alice);
  auto two = computer(alice);
  start(*one, alice, 1);
  start(*two, alice, 2);
  BrowserProfile a = add(*one, "A");
  BrowserProfile b = add(*one, "B");
  BrowserProfile c = add(*one, "C");
  BrowserProfile d = add(*one, "D");
  // D was added last, so its arrival is used as the sign that the earlier ones are there as well.
  ASSERT_TRUE(main.runUntil([&] { return two->find(d.id) != nullptr; }));

  // While one is paused, two edits A and deletes B; then one edits C.
  one->engine->stop();
  clock.advance(Seconds(60));
  two->store->renameProfile(a.id, "A by two");
  two->store->deleteProfile(*two->find(b.id));
  // Waits for both the engine's list and the tombstone, so B is deleted on the server before the
  // first computer returns.
  ASSERT_TRUE(main.runUntil([&] { return two->engine->state().pendingDeletes.empty() && serverRow(b.id)->second; }));
  clock.advance(Seconds(60));
  one->store->renameProfile(c.id, "C by one");
  main.runUntilIdle();
  // Both numbers are taken while the first computer is still paused. A needless upload after it
  // starts would raise them.
  const std::string aNumber = changeNumber(a.id);
  const std::string dNumber = changeNumber(d.id);

  // One reaches the same server under another name.
  SyncServerSettings alias = db.serverFor(alice);
  // The host is the directory of the server's socket, so a symbolic link to it is a second address
  // for the very same server.
  std::filesystem::create_directory_symlink(alias.host, one->dir.path() / "alias");
  alias.host = (one->dir.path() / "alias").string();
  alias.write(*one->settings);
  one->engine->start();
  ASSERT_TRUE(main.runUntil([&] { return two->find(c.id)->name == "C by one"; }));
  main.runUntil([&] { return one->engine->status() == SyncStatus::idle(); });
  // Checked separately from the wait, so that a failure prints the status the engine was left in.
  EXPECT_EQ(one->engine->status(), SyncStatus::idle()) << one->engine->status().label();
  EXPECT_EQ(one->find(a.id)->name, "A by two");
  EXPECT_EQ(one->find(b.id), nullptr);
  EXPECT_TRUE(serverRow(b.id)->second) << "the deletion stays";
  EXPECT_EQ(changeNumber(a.id), aNumber) << "nothing went up over two's edit";
  EXPECT_EQ(changeNumber(d.id), dNumber) << "nothing unchanged went up again";
  EXPECT_EQ(two->find(a.id)->name, "A by two");
  // Only C was changed here and no one else touched it, so no conflict should have been found.
  EXPECT_TRUE(one->engine->notices().empty()) << ::testing::PrintToString(one->engine->notices());
}

// The database alone, below the engine.
class PostgresDatabaseTest : public PostgresSyncTest {
 protected:
  // A skip in the base class only returns from its own SetUp, so it has to be checked here before
  // the database is used.
  void SetUp() override {
    PostgresSyncTest::SetUp();
    if (IsSkipped()) return;
    settings = Settings::inMemory();
    // The container takes its server from these settings, so they are written before it is built.
    db.serverFor(alice).write(*settings);
    passphrase.set(kPassphrase);
    container = std::make_shared<PostgresSyncContainer>(PostgresSyncDependencies{
        *settings, clock, main, dir.path(), dir.path(), std::chrono::seconds(30), &passphrase, kTestKeyCost});
    database = container->privateDatabase();
  }

  // Like the two helpers after it, this turns a callback request into a plain return value by
  // driving the main executor through await.
  SyncResult<SyncModifyZonesResult> saveZone() {
    return await<SyncModifyZonesResult>(main, [&](auto done) { database->modifyRecordZones({zone}, {}, done); });
  }
  // The result has two levels: the request as a whole, and inside it one result for each record
  // saved or deleted.
  SyncResult<SyncModifyRecordsResult> modify(std::vector<SyncRecord> save, std::vector<SyncRecordID> remove) {
    return await<SyncModifyRecordsResult>(main, [&](auto done) { database->modifyRecords(save, remove, done); });
  }
  // Without a token the fetch starts from the beginning; with one it returns what changed since.
  SyncResult<SyncZoneChanges> fetch(std::optional<std::string> token) {
    return await<SyncZoneChanges>(main, [&](auto done) { database->fetchZoneChanges(zone, token, done); });
  }
  // Builds a record with three plain fields of different types and one sealed value. It has no
  // change tag yet, so the server treats it as new.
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
  SyncPassphrase passphrase;
  SyncRecordZoneID zone{"ProfilesZone"};
  std::shared_ptr<PostgresSyncContainer> container;
  std::shared_ptr<SyncDatabase> database;
};

// An application that finds no tables has to point to the setup script and not try to create them
// with the user's own role.
TEST_F(PostgresDatabaseTest, AnOrdinaryAccountNeverPreparesTheDatabaseItself) {
  testing::PgTestDatabase bare;
  ASSERT_TRUE(bare.available());
  std::string eve = bare.createRole("eve");
  auto own = Settings::inMemory();
  bare.serverFor(eve).write(*own);
  // The remaining dependencies keep their defaults, as the account's status is all that is asked
  // for.
  PostgresSyncContainer probe({*own, clock, main, dir.path(), dir.path()});
  auto status = await<SyncAccountStatus>(main, [&](auto done) { probe.accountStatus(done); });
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().localizedDescription(),
            PostgresSyncContainer::notPreparedText("/usr/share/larchwise/sync-server-setup"));
  // Shows that asking for the status created nothing, not even the schema.
  EXPECT_EQ(bare.exec("SELECT count(*) FROM pg_namespace WHERE nspname = 'larchwise'").text(0, 0), "0");
}

// The change tag a record carries says which version it was built from. A save goes through only
// if that is still the server's version, and one refusal does not affect the rest of the batch.
TEST_F(PostgresDatabaseTest, WritesFollowChangeTagsOneRecordAtATime) {
  auto noZone = modify({record("a", "1")}, {});
  // A missing zone fails the request as a whole, not record by record.
  ASSERT_FALSE(noZone.ok());
  EXPECT_EQ(noZone.error().code(), Code::zoneNotFound);

  ASSERT_TRUE(saveZone().ok());
  ASSERT_TRUE(saveZone().ok());  // saving it again is fine
  auto first = modify({record("a", "1"), record("b", "1")}, {});
  ASSERT_TRUE(first.ok());
  // The returned records carry the tags the server gave them, and later saves have to start from
  // these copies.
  SyncRecord a = first.value().saveResults.at(SyncRecordID{"a", zone}).value();
  SyncRecord b = first.value().saveResults.at(SyncRecordID{"b", zone}).value();
  ASSERT_TRUE(a.changeTag());

  // "a" changes on the server; a save over the old version fails alone.
  SyncRecord newer = a;
  newer.setEncryptedValue("payload", "2");
  // The copy still has the current tag, so it is accepted, and the server's version moves on from
  // the one held in a.
  ASSERT_TRUE(modify({newer}, {}).value().saveResults.at(a.recordID()).ok());
  // Copied from the first version, whose tag is out of date after the save above.
  SyncRecord stale = a;
  stale.setEncryptedValue("payload", "stale");
  b.setEncryptedValue("payload", "plain-words-of-b");
  // One batch holds a save that conflicts, a save that fits and a deletion of an unknown record.
  // The request as a whole still succeeds.
  auto second = modify({stale, b}, {SyncRecordID{"missing", zone}});
  ASSERT_TRUE(second.ok());
  const auto& conflict = second.value().saveResults.at(a.recordID());
  ASSERT_FALSE(conflict.ok());
  EXPECT_EQ(conflict.error().code(), Code::serverRecordChanged);
  ASSERT_NE(conflict.error().serverRecord(), nullptr);
  // The error brings the server's version along already decrypted, so the caller can compare the
  // two without another fetch.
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
  // Changes come in the order they were made: a was last written before b, so b is second.
  EXPECT_EQ(all.value().changedRecords[1].encryptedValue("payload"), "plain-words-of-b");
  EXPECT_EQ(all.value().changedRecords[0].dateField("modifiedAt"), clock.now());
  EXPECT_EQ(all.value().changedRecords[0].intField("schemaVersion"), 3);
}

// A token can be followed only while the deletions made after it are still on record. Once they
// are pruned, the answer has to be an error, or the caller would keep the deleted record without
// knowing.
TEST_F(PostgresDatabaseTest, APrunedTokenExpiresAndAFetchFromTheStartFollows) {
  ASSERT_TRUE(saveZone().ok());
  ASSERT_TRUE(modify({record("kept", "1"), record("gone", "1")}, {}).ok());
  // Taken before the deletion, so this is the token that will lack it later.
  auto before = fetch(std::nullopt).value().newToken;
  ASSERT_TRUE(modify({}, {SyncRecordID{"gone", zone}}).ok());
  auto sinceBefore = fetch(before);
  ASSERT_TRUE(sinceBefore.ok());
  ASSERT_EQ(sinceBefore.value().deletedRecordIDs.size(), 1u);
  // Taken after the deletion, so pruning that deletion costs this token nothing.
  auto after = sinceBefore.value().newToken;

  // 91 days at 86400 seconds each are 7862400 seconds, long enough for the deletion to be pruned.
  clock.advance(Seconds(91 * 86400.0));
  auto expired = fetch(before);
  ASSERT_FALSE(expired.ok());
  EXPECT_EQ(expired.error().code(), Code::changeTokenExpired);
  EXPECT_TRUE(fetch(after).ok());  // it saw the deletion already
  auto full = fetch(std::nullopt);
  ASSERT_TRUE(full.ok());
  // A fetch from the start lists just what still exists. The deleted record shows up neither as a
  // change nor as a deletion.
  ASSERT_EQ(full.value().changedRecords.size(), 1u);
  EXPECT_EQ(full.value().changedRecords[0].recordID().recordName, "kept");
  EXPECT_TRUE(full.value().deletedRecordIDs.empty());
}

// A login that is refused or not set up is an answer about the account, so it comes back as a
// status. A server that can't be reached says nothing about the account and comes back as an
// error.
TEST_F(PostgresDatabaseTest, LoginProblemsAnswerAsAccountStatusesAndUnreachableServersSayWhy) {
  struct Case {
    const char* what;
    // Changes one thing about settings that otherwise work, so that change is what causes the
    // outcome.
    std::function<void(SyncServerSettings&)> change;
    std::optional<SyncAccountStatus> status;  // none: an error that names the reason
    const char* reason;
  } cases[] = {
      {"works", [](SyncServerSettings&) {}, SyncAccountStatus::available, ""},
      {"no such role", [](SyncServerSettings& s) { s.user = "nobody_here"; }, SyncAccountStatus::noAccount, ""},
      {"no such database", [](SyncServerSettings& s) { s.database = "no_such_db"; }, SyncAccountStatus::noAccount, ""},
      {"no server there", [&](SyncServerSettings& s) { s.host = (dir.path() / "nowhere").string(); }, std::nullopt,
       "no server listens there"},
      {"refused port",
       [](SyncServerSettings& s) {
         s.host = "127.0.0.1";
         s.port = 9;
       },
       std::nullopt, "the connection was refused"},
      {"unknown host", [](SyncServerSettings& s) { s.host = "no-such-host.invalid"; }, std::nullopt,
       "the host name is unknown"},
      {"not set up", [](SyncServerSettings& s) { s.host.clear(); }, SyncAccountStatus::noAccount, ""},
  };
  for (const auto& c : cases) {
    // Starts again from the working settings, so changes don't carry over from one case to the
    // next.
    SyncServerSettings server = db.serverFor(alice);
    c.change(server);
    auto own = Settings::inMemory();
    server.write(*own);
    PostgresSyncContainer probe({*own, clock, main, dir.path(), dir.path()});
    auto status = await<SyncAccountStatus>(main, [&](auto done) { probe.accountStatus(done); });
    if (c.status) {
      ASSERT_TRUE(status.ok()) << c.what << ": " << status.error().fullText();
      EXPECT_EQ(status.value(), *c.status) << c.what;
    } else {
      ASSERT_FALSE(status.ok()) << c.what;
      // The unreachable cases share this code, so the reason in the text is what tells the user
      // which one it is.
      EXPECT_EQ(status.error().code(), Code::networkUnavailable) << c.what;
      EXPECT_NE(status.error().localizedDescription().find(c.reason), std::string::npos)
          << c.what << ": " << status.error().localizedDescription();
    }
  }
}

}  // namespace
}  // namespace lw
