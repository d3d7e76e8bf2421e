/*
 * Drives a SyncEngine through start, cycles, pushes, deletions, uploads, conflicts and errors
 * against a fake server, and judges it by its log, status, saved state, analytics, crash reports
 * and the records on the server. Two containers share one account and key: the engine talks
 * through one, and the other plays a second computer whose writes come back to the engine as
 * pushes. Posted work runs when a test drives the manual executor, so a test first arranges a
 * failure or a held request, then triggers the engine, then runs until idle before it looks. The
 * delegate tests reuse the fixture and add a recording shell.
 */
#include "sync/sync_engine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/settings.h"
#include "platform/cloud/fake_sync_server.h"
#include "platform/power/wake_notifier.h"
#include "support/store_service_fakes.h"
#include "support/sync_fakes.h"
#include "support/telemetry_fakes.h"
#include "sync/sync_app_delegate.h"
#include "sync/sync_guards.h"
#include "sync/sync_log_buffer.h"

namespace lw {
namespace {

using testing::FakeSyncProfileStore;
using testing::namedProfile;
using testing::recordFromOtherMachine;
using Code = SyncDatabaseError::Code;
using Request = FakeSyncContainer::Request;

// Both containers of the fixture get this key, so what the second computer seals can be opened
// here. One test makes a container with a different key to get records that cannot be opened.
const std::string kKey(32, 'k');
const SyncRecordZoneID kEngineZone{"ProfilesZone"};

// Holds the engine with its fakes and one temporary state directory. An engine made later in the
// same test shares that directory, so it meets the state file its predecessor left.
class SyncEngineTest : public ::testing::Test {
 protected:
  // The engine member is built before this body runs, so it is constructed while the switch is
  // still unset. That is harmless to the tests because nothing happens until start() is called.
  SyncEngineTest() { settings->setBool(SyncEngine::kEnabledKey, true); }

  // The callbacks capture the fixture, so an engine must not outlive it. The device callback
  // answers true only for the first insertion of a name, which is what lets a test count a second
  // computer once.
  std::unique_ptr<SyncEngine> makeEngine() {
    return std::make_unique<SyncEngine>(SyncEngine::Dependencies{
        *settings,
        clock,
        main,
        store,
        factory,
        log,
        analytics,
        [this](const std::string& name) { return seenDevices.insert(name).second; },
        crashes,
        dir.path(),
        "1.0",
        [this](std::function<void()> cb) { return wake.observeWake(std::move(cb)); },
        [this](std::function<void()> cb) { return activation.add(std::move(cb)); },
    });
  }

  // Runs what start() posted, down to the end of the first cycle, but leaves the clock alone. The
  // poll timer therefore stays pending until a test calls advanceBy().
  void startAndSettle() {
    engine->start();
    main.runUntilIdle();
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& entry : log.entries()) out.push_back(entry.message);
    return out;
  }
  // Needs the whole message to match. For lines with an error text or a date at the end, use
  // loggedStartingWith(), which also gives a count.
  bool logged(const std::string& text) const {
    auto all = messages();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  std::size_t loggedStartingWith(const std::string& prefix) const {
    auto all = messages();
    // rfind() with position 0 can match at the very start only, so this is a prefix test that does
    // not search the rest of a long message.
    return std::count_if(all.begin(), all.end(), [&](const auto& m) { return m.rfind(prefix, 0) == 0; });
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> out;
    for (const auto& e : analytics.events) out.push_back(e.name);
    return out;
  }
  std::size_t count(const std::vector<std::string>& list, const std::string& item) const {
    return std::count(list.begin(), list.end(), item);
  }
  // Counts what the engine's own container sent. Writes made through the remote container do not
  // show up here, so a test may mix both and still compare exact numbers.
  std::size_t requests(Request kind) const { return container->requestCount(kind); }

  // Writes the workspaces into the server in one request, as another machine would; its push
  // makes this machine cycle.
  void writeRemotely(const std::vector<BrowserProfile>& profiles, const std::string& device = "other-desk") {
    std::vector<SyncRecord> records;
    for (const auto& profile : profiles) {
      SyncRecordID id{profile.id.str(), kEngineZone};
      // The version is one above the stored one, so the write follows the copy on the server
      // instead of looking like a replay of it.
      records.push_back(recordFromOtherMachine(profile, device, clock, kEngineZone,
                                               testing::storedVersion(server, "user", kKey, id, clock) + 1));
      // Takes over the tag of the stored copy, so the save counts as an update of that copy and
      // not as a conflicting write. A record that is new to the server has no tag to carry.
      if (auto stored = server.storedRecord("user", id)) records.back().setChangeTag(stored->changeTag());
    }
    remote->privateDatabase()->modifyRecords(records, {}, [](auto r) { ASSERT_TRUE(r.ok()); });
    // Delivers the save, the push it causes and the cycle that the push starts. On return the
    // engine has already dealt with the change, provided it is started and no request is held.
    main.runUntilIdle();
  }
  void writeRemotely(const BrowserProfile& profile, const std::string& device = "other-desk") {
    writeRemotely(std::vector<BrowserProfile>{profile}, device);
  }
  // Ignores the result of the request. Like writeRemotely(), it returns after the resulting push
  // has been handled.
  void deleteRemotely(const Uuid& id) {
    remote->privateDatabase()->modifyRecords({}, {{id.str(), kEngineZone}}, [](auto) {});
    main.runUntilIdle();
  }
  // Reads the file again instead of asking the engine, so a check on it proves that the state
  // reached the disk and not just memory.
  SyncState savedState() const { return SyncState::load(engine->stateURL()); }

  // The order of the members matters. The executor needs the clock, the containers need the server
  // and the executor, and the engine needs nearly all of them, so it comes last; it is also
  // destroyed first, while what it refers to still exists.
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  FakeSyncServer server;
  std::shared_ptr<FakeSyncContainer> container = server.makeContainer("user", kKey, main);
  std::shared_ptr<FakeSyncContainer> remote = server.makeContainer("user", kKey, main);
  // Hands the engine the container above, the same object on which the tests set failures, hold
  // requests and count.
  FakeSyncContainerFactory factory{container};
  SyncLogBuffer log{clock};
  testing::RecordingAnalytics analytics;
  testing::RecordingCrashReporter crashes;
  FakeWakeNotifier wake;
  ObserverList<> activation;
  std::set<std::string> seenDevices;
  files::TemporaryDirectory dir;
  FakeSyncProfileStore store;
  std::unique_ptr<SyncEngine> engine = makeEngine();
};

// ---- start, stop and the container ----

TEST_F(SyncEngineTest, StartSetsUpZoneAndSubscriptionThenCyclesUploadsAndPolls) {
  // Put in the store before the start, so the first cycle has something to send: one workspace
  // gives "Uploaded 1 profile" and one record name in the zone.
  store.list = {namedProfile("Work")};
  startAndSettle();
  EXPECT_TRUE(engine->isStarted());
  EXPECT_EQ(engine->status(), SyncStatus::idle());
  EXPECT_TRUE(server.zoneExists("user", kEngineZone));
  ASSERT_EQ(server.subscriptions("user").size(), 1u);
  EXPECT_EQ(server.subscriptions("user")[0].subscriptionID, "ProfilesZoneSubscription");
  for (const char* line : {"Sync engine starting", "Sync server connection created successfully", "ProfilesZone ready",
                           "Push subscription ready", "Uploaded 1 profile"})
    EXPECT_TRUE(logged(line)) << line;
  EXPECT_EQ(server.recordNames("user", kEngineZone).size(), 1u);
  EXPECT_EQ(factory.lastIdentifier, "iCloud.com.quenbydastrel.larchwise");
  // The guard brackets the creation only: a quit during the first cycle is no crash.
  EXPECT_FALSE(SyncCrashGuard::didCrashOnPreviousAttempt(*settings));

  // A second start changes nothing: one timer, one observer each.
  engine->start();
  main.runUntilIdle();
  EXPECT_EQ(wake.observerCount(), 1u);
  EXPECT_EQ(activation.size(), 1u);
  EXPECT_EQ(factory.creations, 1);
  // Baseline for the exact counts below: one fetch from the poll gives +1, then one from the wake
  // and one from the activation give +3.
  std::size_t fetches = requests(Request::fetchZoneChanges);
  // One poll period. Had the second start added another timer, two fetches would be due here, or
  // two requests would at least run into each other.
  main.advanceBy(Seconds(300));
  EXPECT_EQ(requests(Request::fetchZoneChanges), fetches + 1);

  wake.wake();
  // The wake's cycle is finished before the activation is signalled. Triggers that arrive during a
  // running cycle are merged, as CyclesDoNotOverlap shows, and the count would then be hard to
  // predict.
  main.runUntilIdle();
  activation.notify();
  main.runUntilIdle();
  EXPECT_EQ(requests(Request::fetchZoneChanges), fetches + 3);

  // Stopping drops the timer and the observers.
  engine->stop();
  EXPECT_EQ(engine->status(), SyncStatus::paused(PauseReason::userDisabled));
  EXPECT_TRUE(logged("Sync engine stopped"));
  EXPECT_EQ(wake.observerCount(), 0u);
  // Three poll periods pass without a fetch, so the timer is really gone and did not just skip one
  // turn.
  main.advanceBy(Seconds(900));
  EXPECT_EQ(requests(Request::fetchZoneChanges), fetches + 3);
  // The status after stop() depends on the switch. With it still on the engine reports a pause by
  // the user, as above; with it off it reports disabled, even when the engine was already stopped.
  settings->setBool(SyncEngine::kEnabledKey, false);
  engine->stop();
  EXPECT_EQ(engine->status(), SyncStatus::disabled());
}

// Two gates stand before the start. An unset switch counts as off and leaves no trace in the log,
// while local data that failed to load is reported as a pause with a log line. In both cases the
// engine does not count as started.
TEST_F(SyncEngineTest, StartRefusals) {
  settings->remove(SyncEngine::kEnabledKey);
  startAndSettle();
  EXPECT_EQ(engine->status(), SyncStatus::disabled());
  EXPECT_TRUE(log.entries().empty());
  EXPECT_FALSE(engine->isStarted());

  settings->setBool(SyncEngine::kEnabledKey, true);
  store.loadStatus = ProfileLoadStatus::failed(Date(), "bad file");
  startAndSettle();
  EXPECT_EQ(engine->status(), SyncStatus::paused(PauseReason::unsafeLocalState));
  EXPECT_TRUE(logged("Sync blocked: local profile data failed to load \u2014 resolve the data error first"));
  EXPECT_FALSE(engine->isStarted());
}

// Four ways to end up without a container must look alike from outside: one line with the cause,
// one common line, the same error status and an engine that is not started.
TEST_F(SyncEngineTest, ContainerThatCannotBeMadeLeavesTheEngineStoppedWithAnError) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string firstLine;
  };
  const Case cases[] = {
      {"preflight", [&] { factory.preflightAnswer = SyncContainerFactory::Preflight::notConfigured; },
       "Sync server preflight failed \u2014 no sync server configured"},
      {"raised crash guard", [&] { settings->setBool(SyncCrashGuard::kActiveKey, true); },
       "Previous sync server access crashed \u2014 skipping initialization until user retries"},
      {"creation throws", [&] { factory.creation = FakeSyncContainerFactory::Creation::throwsStandardException; },
       "Sync server connection threw exception: container set-up failed"},
      {"creation gives nothing", [&] { factory.creation = FakeSyncContainerFactory::Creation::returnsNone; },
       "Sync server connection creation returned nothing"},
  };
  for (const auto& c : cases) {
    // Replaces the factory's contents in place, which clears the answers set by the previous case
    // and its creation count.
    factory = FakeSyncContainerFactory(container);
    // The guard lives in the settings, which outlast the engine, so a flag left by one case would
    // otherwise decide the next one.
    settings->remove(SyncCrashGuard::kActiveKey);
    engine = makeEngine();
    // Arranged after the engine is built and before it starts, so the case also shows that these
    // conditions are looked at during start() and not in the constructor.
    c.arrange();
    std::size_t before = log.entries().size();
    int creations = factory.creations;
    startAndSettle();
    auto all = messages();
    // The log runs on through all cases, so the slice begins at this case's first entry. The extra
    // 1 steps over "Sync engine starting", which precedes the cause.
    std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(before) + 1,
                                   all.end());  // after "starting"
    EXPECT_EQ(lines,
              (std::vector<std::string>{c.firstLine, "Sync server unavailable \u2014 connection failed to initialize"}))
        << c.what;
    EXPECT_EQ(engine->status(), SyncStatus::error("Sync server unavailable on this system")) << c.what;
    EXPECT_FALSE(engine->isStarted()) << c.what;
    // A raised guard must prevent the attempt itself. The same error status after another try at
    // creation would not be enough, so the factory's count has to stay where it was.
    if (std::string(c.what) == "raised crash guard") {
      EXPECT_EQ(factory.creations, creations);
    }
  }
}

// An unusable account ends set-up before the first zone request, yet the engine counts as started.
// Its observers stay live, which the wake below relies on.
TEST_F(SyncEngineTest, UnavailableAccountPausesWithoutSetUp) {
  container->setAccountStatus(SyncAccountStatus::temporarilyUnavailable);
  startAndSettle();
  EXPECT_TRUE(logged("Sync account unavailable: 4"));
  EXPECT_EQ(engine->status(), SyncStatus::paused(PauseReason::noAccount));
  EXPECT_TRUE(engine->isStarted());
  EXPECT_EQ(requests(Request::modifyRecordZones), 0u);

  // A wake still cycles: the zone is set up first, and the pause outlives the successful cycle.
  wake.wake();
  main.runUntilIdle();
  EXPECT_TRUE(server.zoneExists("user", kEngineZone));
  EXPECT_EQ(requests(Request::fetchZoneChanges), 1u);
  EXPECT_EQ(engine->status(), SyncStatus::paused(PauseReason::noAccount));
}

TEST_F(SyncEngineTest, ExistingZoneAndSubscriptionAreTolerated) {
  remote->privateDatabase()->modifyRecordZones({kEngineZone}, {}, [](auto) {});
  // The engine reads these codes as "already there": serverRecordChanged for the zone and
  // serverRejectedRequest for the subscription. Set-up has to go on after both, or the status
  // would not reach idle.
  container->failNextRequest(Request::modifyRecordZones, {Code::serverRecordChanged, "exists"});
  container->failNextRequest(Request::modifySubscriptions, {Code::serverRejectedRequest, "exists"});
  startAndSettle();
  EXPECT_TRUE(logged("ProfilesZone already exists"));
  EXPECT_TRUE(logged("Subscription already exists"));
  EXPECT_EQ(engine->status(), SyncStatus::idle());
}

// A network failure during set-up must not stop the engine for good. The timer keeps running, and
// the poll repeats set-up before it fetches.
TEST_F(SyncEngineTest, FailedSetUpIsOfflineAndTheNextPollSetsUpAgain) {
  container->failNextRequest(Request::modifyRecordZones, {Code::networkFailure, "down"});
  startAndSettle();
  EXPECT_EQ(engine->status(), SyncStatus::offline());
  EXPECT_EQ(requests(Request::fetchZoneChanges), 0u);

  main.advanceBy(Seconds(300));
  // The failed request is counted too: one from the start and one from the poll make 2. The single
  // fetch shows that no cycle ran while the zone was not ready.
  EXPECT_EQ(requests(Request::modifyRecordZones), 2u);
  EXPECT_EQ(requests(Request::fetchZoneChanges), 1u);
  EXPECT_EQ(engine->status(), SyncStatus::idle());
}

// ---- deletions ----

TEST_F(SyncEngineTest, DeletionWhileOffWaitsInTheStateAndIsFlushedAfterStart) {
  BrowserProfile a = namedProfile("A"), b = namedProfile("B");
  // The engine runs first so that both workspaces are pulled and known as synced. After the
  // restart B then needs no upload, and the deletion of A is what remains to be sent.
  startAndSettle();
  writeRemotely({a, b});
  engine->stop();

  // As the store does: the workspace goes, then its deletion is recorded.
  std::erase_if(store.list, [&](const BrowserProfile& p) { return p.id == a.id; });
  engine->recordLocalDeletion(a.id);
  main.runUntilIdle();
  // Read from disk, because a deletion made while sync is off has to survive until a later start,
  // possibly in a new process.
  EXPECT_EQ(savedState().pendingDeletes, std::set<Uuid>{a.id});
  EXPECT_EQ(requests(Request::modifyRecords), 0u);

  engine->start();
  main.runUntilIdle();
  EXPECT_TRUE(logged("Flushed 1 pending delete"));
  EXPECT_TRUE(savedState().pendingDeletes.empty());
  EXPECT_EQ(server.recordNames("user", kEngineZone), std::vector<std::string>{b.id.str()});

  // While started a deletion flushes at once, without a whole cycle.
  BrowserProfile c = namedProfile("C");
  writeRemotely(c);
  // Taken after the write of C, whose push caused a fetch of its own. Equal counts at the end then
  // show that the flush ran without a cycle.
  std::size_t fetches = requests(Request::fetchZoneChanges);
  engine->recordLocalDeletion(b.id);
  // Both deletions are recorded before the executor runs, so a single flush carries them, and the
  // log line says 2.
  engine->recordLocalDeletion(c.id);
  main.runUntilIdle();
  EXPECT_TRUE(logged("Flushed 2 pending deletes"));
  EXPECT_EQ(requests(Request::fetchZoneChanges), fetches);
}

// A flush settles each deletion by itself. An item the server does not know is as good as deleted
// and leaves the pending set, while one refused for another reason stays and goes out with a later
// flush.
TEST_F(SyncEngineTest, FlushKeepsOnlyUnconfirmedDeletions) {
  startAndSettle();
  Uuid gone = Uuid::random(), failing = Uuid::random();
  container->failNextRequest(
      Request::modifyRecords,
      SyncDatabaseError(Code::partialFailure, "partial")
          .withPartialErrors({{{gone.str(), kEngineZone}, {Code::unknownItem, "gone"}},
                              {{failing.str(), kEngineZone}, {Code::serverRejectedRequest, "no"}}}));
  engine->recordLocalDeletion(gone);
  // Recorded before the executor runs, so the flush that meets the prepared partial failure
  // contains both ids and each gets its own error.
  engine->recordLocalDeletion(failing);
  main.runUntilIdle();
  EXPECT_EQ(savedState().pendingDeletes, std::set<Uuid>{failing});

  // A plain failure keeps everything and says so.
  container->failNextRequest(Request::modifyRecords, {Code::networkFailure, "down"});
  // A cycle flushes as well, so the deletion left over from above is tried again without a new
  // recordLocalDeletion().
  engine->performSync();
  main.runUntilIdle();
  EXPECT_EQ(loggedStartingWith("Failed to flush pending deletes: "), 1u);
  EXPECT_EQ(savedState().pendingDeletes, std::set<Uuid>{failing});
}

// A completed flush may remove from the pending set just the ids it had sent. If it cleared the
// whole set, a deletion recorded while the request was out would be lost, and the workspace would
// stay on the server.
TEST_F(SyncEngineTest, DeletionRecordedDuringAFlushStaysPending) {
  startAndSettle();
  Uuid first = Uuid::random(), second = Uuid::random();
  container->holdNext(Request::modifyRecords);
  engine->recordLocalDeletion(first);
  main.runUntilIdle();
  engine->recordLocalDeletion(second);  // while the first flush is out
  main.runUntilIdle();
  container->releaseHeld();
  main.runUntilIdle();
  // The first flush confirmed `first` (as already gone); the second then flushed `second`.
  EXPECT_TRUE(savedState().pendingDeletes.empty());
  // The held flush and the one that follows it. The second deletion neither joined the request
  // already under way nor started another beside it.
  EXPECT_EQ(requests(Request::modifyRecords), 2u);

  Uuid third = Uuid::random();
  container->holdNext(Request::modifyRecords);
  engine->recordLocalDeletion(third);
  main.runUntilIdle();
  // Stopped while the flush is out. The late answer still settles the third deletion, but no new
  // flush may follow it, so the fourth waits in the file for the next start.
  engine->stop();
  Uuid fourth = Uuid::random();
  engine->recordLocalDeletion(fourth);
  container->releaseHeld();
  main.runUntilIdle();
  EXPECT_EQ(savedState().pendingDeletes, std::set<Uuid>{fourth});
}

// ---- the cycle ----

TEST_F(SyncEngineTest, QuietCycleOnlyMarksTheTime) {
  // After the first cycle there is nothing left to send or fetch, so the next one must leave no
  // log line and no event. A line for each idle poll would crowd out the useful entries.
  startAndSettle();
  std::size_t lines = log.entries().size();
  std::size_t events = analytics.events.size();
  // 42 seconds lie within the 300-second poll period, so the one cycle measured is the one
  // requested below. The new time also differs from that of the first cycle, which makes the two
  // checks on lastSyncedAt meaningful.
  clock.advance(Seconds(42));
  engine->performSync();
  main.runUntilIdle();
  EXPECT_EQ(log.entries().size(), lines);
  EXPECT_EQ(analytics.events.size(), events);
  EXPECT_EQ(engine->lastSyncedAt(), clock.now());
  EXPECT_EQ(savedState().lastSyncedAt, clock.now());
}

TEST_F(SyncEngineTest, RemoteChangesAreAppliedAndCounted) {
  startAndSettle();
  BrowserProfile a = namedProfile("A"), b = namedProfile("B");
  // One request gives one push and one cycle, hence a single line with 2 changes. Two separate
  // writes would give two lines with 1 each.
  writeRemotely({a, b});
  EXPECT_TRUE(logged("Pulled 2 changes, 0 deletes"));
  ASSERT_EQ(store.list.size(), 2u);
  ASSERT_FALSE(analytics.events.empty());
  EXPECT_EQ(analytics.events.back().name, "sync_completed");
  EXPECT_EQ(analytics.events.back().properties.at("direction"), AnalyticsValue(std::string("fetch")));
  EXPECT_EQ(analytics.events.back().properties.at("changed_count"), AnalyticsValue(std::int64_t{2}));
  EXPECT_EQ(analytics.events.back().properties.at("profile_count"), AnalyticsValue(std::int64_t{2}));
  // A pulled workspace is noted with its hash, so the engine sees it as already synced and does
  // not send it straight back.
  EXPECT_EQ(engine->state().lastSyncedHashes.size(), 2u);

  // The same content again is applied but not counted; a deletion is.
  writeRemotely(a);
  EXPECT_EQ(loggedStartingWith("Pulled"), 1u);
  deleteRemotely(b.id);
  EXPECT_TRUE(logged("Pulled 0 changes, 1 deletes"));
  EXPECT_EQ(std::count(store.applied.begin(), store.applied.end(), a.id), 2);
  EXPECT_EQ(store.deleted, std::vector<Uuid>{b.id});
  // The hash goes with the workspace. Left behind, it would describe something that no longer
  // exists locally.
  EXPECT_FALSE(engine->state().lastSyncedHashes.count(b.id));
}

// A remote change counts as synced once the store has written it, not when it was fetched. Until
// then its hash stays at the old value, the status tells the user, and the change is fetched
// again.
TEST_F(SyncEngineTest, ChangesThatCannotBeWrittenAreNotSyncedAreToldAndComeAgain) {
  startAndSettle();
  BrowserProfile a = namedProfile("A");
  BrowserProfile b = namedProfile("B");
  writeRemotely(a);
  writeRemotely(b);
  ASSERT_EQ(store.list.size(), 2u);
  // The hash of the content that was saved. It must stay the same through the refused write and
  // change after the successful one.
  const auto syncedHash = engine->state().lastSyncedHashes.at(a.id);

  const SaveResult refused = SaveResult::failed("/data", "Read-only file system");
  const SyncStatus told = SyncStatus::error("Changes from other computers were not saved. " + refused.message());
  store.refusedWrite = refused;
  a.name = "A renamed";
  writeRemotely(a);
  EXPECT_EQ(engine->state().lastSyncedHashes.at(a.id), syncedHash) << "not marked synced";
  EXPECT_EQ(engine->status(), told);
  EXPECT_EQ(loggedStartingWith("Failed to apply remote record " + a.id.str() + ": Could not write to /data"), 1u);
  // Deletions follow the same rule: while the store refuses to write, the workspace stays in the
  // list and the deletion is not dropped.
  deleteRemotely(b.id);
  EXPECT_EQ(store.applied.size(), 2u);
  EXPECT_TRUE(store.deleted.empty());
  EXPECT_EQ(store.list.size(), 2u);

  store.refusedWrite.reset();
  // One ordinary cycle, with no new write on the server, brings both the rename and the deletion.
  // That works because the engine did not move past the changes it could not save.
  engine->performSync();
  main.runUntilIdle();
  EXPECT_EQ(store.list.size(), 1u);
  EXPECT_EQ(store.list.front().name, "A renamed") << "fetched again once it can be written";
  EXPECT_NE(engine->state().lastSyncedHashes.at(a.id), syncedHash);
  EXPECT_EQ(store.deleted, std::vector<Uuid>{b.id});
  EXPECT_NE(engine->status(), told);
}

// Two kinds of unusable record are treated differently. One from a newer schema is stepped over
// for good, because fetching it again would not help this version; one that cannot be opened holds
// the change token back, so it is seen again in each later cycle.
TEST_F(SyncEngineTest, RecordsThatCannotBeAppliedAreSkippedOrFetchedAgain) {
  startAndSettle();
  // A newer schema: warned, skipped and not fetched again.
  SyncRecord newer = recordFromOtherMachine(namedProfile("Future"), "other-desk", clock);
  newer.setField("schemaVersion", std::int64_t{4});
  SyncRecordConverter::setVersion(newer, {1, 0, clock.now(), "other-desk"});  // sealed with its schema
  remote->privateDatabase()->modifyRecords({newer}, {}, [](auto) {});
  main.runUntilIdle();
  engine->performSync();
  main.runUntilIdle();
  EXPECT_TRUE(logged("Skipped record with schema v4 \u2014 please update Larchwise"));
  EXPECT_TRUE(store.applied.empty());
  engine->performSync();
  main.runUntilIdle();
  // Still one line after two more cycles, so the token did move past the skipped record.
  EXPECT_EQ(loggedStartingWith("Skipped record"), 1u);

  // Without a sealed payload, or sealed with another key: logged, and fetched again by every cycle
  // because the token stays before them.
  SyncRecord empty("Profile", SyncRecordID{Uuid::random().str(), kEngineZone});
  // Same account but another key, so its records land in the zone the engine reads, sealed in a
  // way the engine cannot open.
  auto stranger = server.makeContainer("user", std::string(32, 'x'), main);
  stranger->privateDatabase()->modifyRecords({recordFromOtherMachine(namedProfile("X"), "x", clock), empty}, {},
                                             [](auto) {});
  main.runUntilIdle();
  EXPECT_EQ(loggedStartingWith("Failed to apply remote record " + empty.recordID().recordName + ": CKRecord is"), 1u);
  EXPECT_EQ(loggedStartingWith("Failed to apply remote record "), 2u);
  auto tokenBefore = engine->state().zoneChangeToken;
  engine->performSync();
  main.runUntilIdle();
  // Two unreadable records logged in the first cycle and again in the second: 2 + 2 = 4. The
  // skipped record from above adds nothing.
  EXPECT_EQ(loggedStartingWith("Failed to apply remote record "), 4u);
  EXPECT_EQ(engine->state().zoneChangeToken, tokenBefore);
  EXPECT_EQ(loggedStartingWith("Skipped record"), 1u);
}

TEST_F(SyncEngineTest, AnotherMachineIsCountedOncePerName) {
  // The first launch lies 3 days and 5 seconds back, that is 259205 seconds. Whole days are
  // reported, so the event must say 3; the extra seconds keep the value clear of the day boundary.
  settings->setDouble("firstLaunchDate", clock.now().adding(-3 * 86400 - 5).referenceSeconds());
  startAndSettle();
  writeRemotely({namedProfile("A"), namedProfile("B")}, "other-desk");
  writeRemotely(namedProfile("C"), "other-desk");
  // A record that bears this computer's own host name is no second machine. A, B and C share one
  // foreign name, so the total stays at one event.
  writeRemotely(namedProfile("D"), localHostName());
  ASSERT_EQ(count(eventNames(), "second_mac_connected"), 1u);
  auto it = std::find_if(analytics.events.begin(), analytics.events.end(),
                         [](const auto& e) { return e.name == "second_mac_connected"; });
  EXPECT_EQ(it->properties.at("days_since_first_device"), AnalyticsValue(std::int64_t{3}));
}

// Requests made while a cycle is out are remembered as a single follow-up. Dropping them could
// miss a change that came after the fetch began, and queueing each would repeat the same work.
TEST_F(SyncEngineTest, CyclesDoNotOverlap) {
  startAndSettle();
  std::size_t fetches = requests(Request::fetchZoneChanges);
  // Keeps the answer back, so the cycle is certainly still running when the next two requests
  // arrive.
  container->holdNext(Request::fetchZoneChanges);
  engine->performSync();
  main.runUntilIdle();
  engine->performSync();
  engine->performSync();
  main.runUntilIdle();
  EXPECT_EQ(requests(Request::fetchZoneChanges), fetches + 1);
  container->releaseHeld();
  main.runUntilIdle();
  EXPECT_EQ(requests(Request::fetchZoneChanges), fetches + 2);  // one more after it, not two
}

// A push leads to a fetch under two conditions: it names the engine's own subscription, and the
// engine is started. A foreign id, an empty notification or a stopped engine leaves the count
// unchanged.
TEST_F(SyncEngineTest, PushesForOurSubscriptionFetch) {
  startAndSettle();
  std::size_t fetches = requests(Request::fetchZoneChanges);
  engine->handleRemoteNotification({{"subscriptionID", "SomethingElse"}});
  engine->handleRemoteNotification({});
  main.runUntilIdle();
  EXPECT_EQ(requests(Request::fetchZoneChanges), fetches);

  writeRemotely(namedProfile("Pushed"));  // the server notifies this machine
  EXPECT_TRUE(logged("Push received \u2014 fetching"));
  EXPECT_EQ(requests(Request::fetchZoneChanges), fetches + 1);
  EXPECT_EQ(store.list.size(), 1u);

  engine->stop();
  engine->handleRemoteNotification({{"subscriptionID", "ProfilesZoneSubscription"}});
  main.runUntilIdle();
  EXPECT_EQ(requests(Request::fetchZoneChanges), fetches + 1);
}

// ---- the upload ----

TEST_F(SyncEngineTest, UploadSendsOnlyChangedWorkspaces) {
  startAndSettle();
  // Baseline for an upload with an empty workspace list, which must end without a request and not
  // send an empty one.
  std::size_t saves = requests(Request::modifyRecords);
  engine->requestSync(store.list);
  main.runUntilIdle();
  EXPECT_EQ(requests(Request::modifyRecords), saves);  // nothing changed: no request

  // The long name makes this workspace too large to prepare. The failure must stay with it: the
  // small one beside it is still uploaded, and it is the one record on the server.
  BrowserProfile big = namedProfile(std::string(900001, 'x'));
  BrowserProfile small = namedProfile("Small");
  store.list = {big, small};
  engine->requestSync(store.list);
  main.runUntilIdle();
  EXPECT_EQ(loggedStartingWith("Failed to prepare upload for '" + big.name + "': Payload too large"), 1u);
  EXPECT_TRUE(logged("Uploaded 1 profile"));
  EXPECT_EQ(server.recordNames("user", kEngineZone), std::vector<std::string>{small.id.str()});
  // The one that could not go up is still owed, and the status says so.
  EXPECT_EQ(engine->status(), SyncStatus::waiting(1));
  EXPECT_EQ(engine->status().label(), "Not synced yet: 1 change waiting");
  EXPECT_EQ(analytics.events.back().properties.at("direction"), AnalyticsValue(std::string("upload")));

  // While the store applies a remote change no upload is asked for.
  store.applying = true;
  // A real change that would go up if asked for normally. The record count could not reveal that,
  // since the id stays the same, so the number of "Uploaded" lines is checked as well.
  store.list[1].name = "Renamed";
  engine->requestSync(store.list);
  main.runUntilIdle();
  EXPECT_EQ(server.recordNames("user", kEngineZone).size(), 1u);
  EXPECT_EQ(loggedStartingWith("Uploaded"), 1u);
}

// The server may accept one record of a request and refuse another. The accepted one gets its
// synced hash; the refused one gets none, which is what makes it count as changed next time.
TEST_F(SyncEngineTest, OnlyAcceptedRecordsCountAsSynced) {
  startAndSettle();
  BrowserProfile a = namedProfile("A"), b = namedProfile("B");
  store.list = {a, b};
  container->failNextItem(a.id.str(), {Code::quotaExceeded, "full"});
  engine->requestSync(store.list);
  main.runUntilIdle();
  EXPECT_EQ(loggedStartingWith("Upload error for " + a.id.str() + ": "), 1u);
  EXPECT_TRUE(logged("Uploaded 1 profile"));
  EXPECT_EQ(engine->status(), SyncStatus::paused(PauseReason::quotaExceeded));
  EXPECT_FALSE(engine->state().lastSyncedHashes.count(a.id));
  EXPECT_TRUE(engine->state().lastSyncedHashes.count(b.id));

  // The failed one is sent with the next upload.
  engine->requestSync(store.list);
  main.runUntilIdle();
  EXPECT_EQ(server.recordNames("user", kEngineZone).size(), 2u);
  EXPECT_EQ(engine->status(), SyncStatus::idle());
}

// Limits how long one upload fights over a record. The local version is sent again after the first
// and second conflict; the third ends the upload with an error status and no "Uploaded" line, so
// the edit is still owed.
TEST_F(SyncEngineTest, RecordStillConflictingAfterTheThirdRequestStaysPending) {
  startAndSettle();
  BrowserProfile a = namedProfile("A");
  writeRemotely(a);
  store.list = {a};
  store.list[0].name = "A, edited here";
  // Gives the local edit a later time than the pulled version, yet stays below the 300-second
  // poll, so no other cycle mixes in.
  main.advanceBy(Seconds(60));
  // Each retry meets a record that changed again.
  for (int i = 0; i < 3; ++i)
    container->failNextItem(a.id.str(),
                            SyncDatabaseError(Code::serverRecordChanged, "changed")
                                .withServerRecord(recordFromOtherMachine(a, "other-desk", FakeClock(Date()))));
  engine->requestSync(store.list);
  main.runUntilIdle();
  EXPECT_EQ(requests(Request::modifyRecords), 3u);
  EXPECT_NE(engine->state().lastSyncedHashes.at(a.id),
            SyncRecordConverter::contentHash(store.list[0].splitForSync().first));
  EXPECT_EQ(engine->status().kind(), SyncStatus::Kind::error);
  EXPECT_EQ(loggedStartingWith("Uploaded"), 0u);

  // Three conflict reports and one error report, none of them with the payload's content.
  ASSERT_EQ(crashes.messages.size(), 4u);
  for (const auto& message : crashes.messages)
    for (const auto& [name, context] : message.scope.contexts)
      for (const auto& [key, value] : context) {
        // Context values can hold several types. A value that is not text gives a null pointer,
        // which stops the test before the searches below would read through it.
        const std::string* text = std::get_if<std::string>(&value);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->find("browsers"), std::string::npos) << message.text << " " << key;
        EXPECT_EQ(text->find("A, edited here"), std::string::npos) << message.text << " " << key;
      }
  // The log is held to the same rule as the crash reports. The quotes are part of the search,
  // because that is how the key stands in the JSON payload.
  for (const auto& entry : log.entries()) EXPECT_EQ(entry.message.find("\"browsers\""), std::string::npos);
}

// A workspace edited on two computers must end the same on both. The later edit wins and a tie
// goes to the server; in each case one event and one crash message are sent, and the loser is kept
// in a file.
TEST_F(SyncEngineTest, ConflictsGoToTheNewerRecord) {
  struct Case {
    const char* what;
    double serverOffset;  // server record's time relative to the local build
    const char* resolution;
    bool localOnServer;
  };
  const Case cases[] = {
      {"local newer", -60, "local_won", true},
      {"server newer", +60, "server_won", false},
      {"equal times", 0, "server_won", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    analytics.events.clear();
    crashes.messages.clear();
    // The log is not cleared between the rounds, unlike the events and crash messages, so each
    // round compares with the counts it started from.
    std::size_t conflictLines = loggedStartingWith("Conflict on 'Mine' \u2014 local=");
    std::size_t uploadLines = loggedStartingWith("Uploaded 1 profile");
    startAndSettle();
    // The local edit is made first, and its upload fails: it goes up with the time it was made.
    BrowserProfile shared = namedProfile("Shared");
    BrowserProfile mine = shared;
    mine.name = "Mine";
    store.list = {mine};
    // Keeps the local edit off the server, so the other version can arrive there first. The edit
    // stays pending with the time at which it was made, not the time of the later retry.
    container->failNextRequest(Request::modifyRecords, {Code::networkFailure, "down"});
    engine->requestSync(store.list);
    main.runUntilIdle();
    ASSERT_EQ(engine->status(), SyncStatus::offline());
    // The failed upload has reported itself by now. Without this second clearing the checks for
    // exactly one crash message would count that failure too.
    analytics.events.clear();
    crashes.messages.clear();

    // The other computer's version reaches the server meanwhile; its push starts a cycle here.
    BrowserProfile theirs = shared;
    theirs.name = "Theirs";
    // With -60 the other edit is a minute older than the local one, with 0 both carry the same
    // time. The local clock stands still meanwhile, so the offset alone decides.
    FakeClock otherClock(clock.now().adding(c.serverOffset));
    // Needs no change tag: the local upload failed, so the server has no copy of this record yet.
    remote->privateDatabase()->modifyRecords({recordFromOtherMachine(theirs, "other-desk", otherClock)}, {},
                                             [](auto) {});
    main.runUntilIdle();

    EXPECT_EQ(count(eventNames(), "sync_conflict_resolved"), 1u) << ::testing::PrintToString(eventNames());
    auto resolved = std::find_if(analytics.events.begin(), analytics.events.end(),
                                 [](const auto& e) { return e.name == "sync_conflict_resolved"; });
    EXPECT_EQ(resolved->properties.at("resolution"), AnalyticsValue(std::string(c.resolution)));
    ASSERT_EQ(crashes.messages.size(), 1u);
    EXPECT_EQ(crashes.messages[0].text, "cloudkit_sync_conflict");
    const CrashContext& context = crashes.messages[0].scope.contexts.at("cloudkit_sync");
    EXPECT_EQ(context.at("record"), CrashContextValue(shared.id.str()));
    EXPECT_EQ(context.size(), 3u);  // record name and two dates; never the payload
    EXPECT_EQ(loggedStartingWith("Conflict on 'Mine' \u2014 local="), conflictLines + 1);

    auto stored = server.storedRecord("user", {shared.id.str(), kEngineZone});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->stringField("name"), c.localOnServer ? "Mine" : "Theirs");
    EXPECT_EQ(store.list[0].name, c.localOnServer ? "Mine" : "Theirs");
    EXPECT_EQ(engine->status(), SyncStatus::idle());
    // A local win has to be sent up, which gives one more line. When the server wins, its version
    // is taken over and nothing is uploaded.
    EXPECT_EQ(loggedStartingWith("Uploaded 1 profile"), uploadLines + (c.localOnServer ? 1 : 0));
    // The losing version is logged and kept.
    auto kept = std::find_if(log.entries().rbegin(), log.entries().rend(), [](const SyncLogEntry& entry) {
      return entry.message.find("the other version is saved in ") != std::string::npos;
    });
    ASSERT_NE(kept, log.entries().rend());
    // The text " saved in " is 10 characters long, and the path runs from there to the end of the
    // message. New words after the path in that log line would end up in the file name.
    std::filesystem::path file = kept->message.substr(kept->message.find(" saved in ") + 10);
    EXPECT_NE(files::readWholeFile(file).value().find(c.localOnServer ? "Theirs" : "Mine"), std::string::npos);
    // Compares the whole set of permission bits, so the file must be readable and writable by its
    // owner and closed to everyone else; it contains a full workspace.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The old engine gives up its timer and observers before the new one is built, since
    // makeEngine() finishes before the assignment destroys the old one. Clearing the list keeps
    // this round's workspace out of the next.
    engine->stop();
    engine = makeEngine();
    store.list.clear();
  }
}

// A record carries its edit time twice, sealed and as a plain field. Conflicts are decided by the
// sealed one, and a sealed time ahead of the local clock is cut back to now, so a wrong clock
// elsewhere cannot win every later conflict.
TEST_F(SyncEngineTest, TheSealedEditTimeDecidesAndOneInTheFutureCountsAsNow) {
  startAndSettle();
  BrowserProfile shared = namedProfile("Shared");
  writeRemotely(shared);
  const SyncRecordID id{shared.id.str(), kEngineZone};
  // Writes a new version of the shared workspace with a free choice of both times. The workspace
  // must already be on the server, because the stored copy is read for its change tag.
  auto writeVersion = [&](const std::string& name, Date sealedTime, std::optional<Date> plainTime) {
    BrowserProfile theirs = shared;
    theirs.name = name;
    SyncRecord record = recordFromOtherMachine(theirs, "other-desk", FakeClock(sealedTime), kEngineZone,
                                               testing::storedVersion(server, "user", kKey, id, clock) + 1);
    if (plainTime) record.setField("modifiedAt", *plainTime);
    record.setChangeTag(server.storedRecord("user", id)->changeTag());
    remote->privateDatabase()->modifyRecords({record}, {}, [](auto r) { ASSERT_TRUE(r.ok()); });
    main.runUntilIdle();
  };

  // Edited here while the server does not answer; the other computer's version was made before it,
  // though its plain time says the year 2200.
  main.advanceBy(Seconds(60));
  store.list = {shared};
  store.list[0].name = "Mine";
  container->failNextRequest(Request::modifyRecords, {Code::networkFailure, "down"});
  engine->requestSync(store.list);
  main.runUntilIdle();
  const Date farAhead = Date::fromUnixSeconds(7258118400);  // 2200-01-01
  writeVersion("Theirs", clock.now().adding(-30), farAhead);
  EXPECT_EQ(store.list[0].name, "Mine");
  EXPECT_EQ(server.storedRecord("user", id)->stringField("name"), "Mine");

  // A version sealed in the year 2200 counts as made now, and the log says so.
  writeVersion("Far ahead", farAhead, std::nullopt);
  EXPECT_EQ(store.list[0].name, "Far ahead");
  EXPECT_EQ(loggedStartingWith("The edit of 'Mine' claims a time in the future (2200-01-01 00:00:00 +0000)"), 1u)
      << ::testing::PrintToString(messages());
  // The state keeps the corrected time, not the year 2200. Otherwise local edits made later would
  // still look older than this version.
  EXPECT_EQ(engine->state().versions.at(shared.id).editedAt, clock.now());
}

TEST_F(SyncEngineTest, TheStateFileKeepsContentHashesOnlyKeyed) {
  BrowserProfile a = namedProfile("A");
  store.list = {a};
  startAndSettle();
  const std::string plain = SyncRecordConverter::contentHash(a.splitForSync().first);
  // Reads the file anew on each call, so the same check can be used again after the second engine
  // has rewritten it.
  auto stateText = [&] { return files::readWholeFile(engine->stateURL()).value(); };
  ASSERT_EQ(engine->state().lastSyncedHashes.count(a.id), 1u);
  EXPECT_EQ(stateText().find(plain), std::string::npos);
  const auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
  // The key that protects the hashes lies next to the state file, so no permission bit may be set
  // for the group or for others.
  EXPECT_EQ(std::filesystem::status(dir.path() / SyncEngine::kStateKeyFile).permissions() & others,
            std::filesystem::perms::none);

  // A state an older version wrote with plain hashes is keyed when read, and sends nothing again.
  engine.reset();
  SyncState older = SyncState::load(dir.path() / SyncState::kFileName);
  older.hashesKeyed = false;
  older.lastSyncedHashes[a.id] = plain;
  older.save(dir.path() / SyncState::kFileName);
  // If the plain hash were compared with a keyed one without conversion, the workspace would look
  // changed and be uploaded again. An unchanged count shows that it was recognised.
  const auto uploads = requests(Request::modifyRecords);
  engine = makeEngine();
  startAndSettle();
  EXPECT_EQ(requests(Request::modifyRecords), uploads);
  EXPECT_EQ(stateText().find(plain), std::string::npos);
}

// ---- errors ----

TEST_F(SyncEngineTest, ErrorMappingAndReportCooldown) {
  startAndSettle();
  // Makes one fetch fail and runs the cycle that meets the error. The failure is used up by that
  // cycle, so polls that follow succeed.
  auto failFetch = [&](SyncDatabaseError error) {
    container->failNextRequest(Request::fetchZoneChanges, std::move(error));
    engine->performSync();
    main.runUntilIdle();
  };
  failFetch({Code::networkFailure, "offline"});
  main.advanceBy(Seconds(600));
  failFetch({Code::networkUnavailable, "offline"});
  EXPECT_EQ(loggedStartingWith("Sync error: offline"), 2u);
  EXPECT_EQ(engine->status(), SyncStatus::offline());
  // The log shows both failures, but the second came 600 seconds after the first, within the
  // cooldown, so the crash reporter and analytics hear of it once. The two network codes share one
  // cooldown.
  EXPECT_EQ(crashes.messages.size(), 1u);
  EXPECT_EQ(count(eventNames(), "sync_failed"), 1u);
  // The error's type code, never its text.
  EXPECT_EQ(crashes.messages[0].scope.contexts.at("cloudkit_sync"),
            (CrashContext{{"error_type", std::string("networkUnavailable")}}));

  // 31 minutes are 1860 seconds, so the first report is now 600 + 1860 = 2460 seconds old and the
  // failure is reported again.
  main.advanceBy(Seconds(31 * 60));
  failFetch({Code::networkFailure, "offline"});
  EXPECT_EQ(crashes.messages.size(), 2u);

  // A successful upload resets the cooldown.
  store.list = {namedProfile("New")};
  engine->requestSync(store.list);
  main.runUntilIdle();
  // One minute would be far too short for another report under the cooldown. The third message
  // therefore shows that the upload before it started the count afresh.
  main.advanceBy(Seconds(60));
  failFetch({Code::networkFailure, "offline"});
  EXPECT_EQ(crashes.messages.size(), 3u);

  const std::pair<SyncDatabaseError, SyncStatus> mapping[] = {
      {{Code::notAuthenticated, "a"}, SyncStatus::paused(PauseReason::noAccount)},
      {{Code::accountTemporarilyUnavailable, "b"}, SyncStatus::paused(PauseReason::noAccount)},
      {{Code::quotaExceeded, "c"}, SyncStatus::paused(PauseReason::quotaExceeded)},
      {{Code::partialFailure, "d"}, SyncStatus::error("d")},
      {{Code::serverRejectedRequest, "e"}, SyncStatus::error("e")},
  };
  // The cases run on one engine without a good cycle between them, so each status must also
  // replace the one before it.
  for (const auto& [error, status] : mapping) {
    failFetch(error);
    EXPECT_EQ(engine->status(), status) << error.fullText();
  }
  // Searched from the back, because the network failures above left older sync_failed events in
  // the list.
  auto failed = std::find_if(analytics.events.rbegin(), analytics.events.rend(),
                             [](const auto& e) { return e.name == "sync_failed"; });
  EXPECT_EQ(failed->properties.at("error_type"), AnalyticsValue(std::string("other")));

  // A quota pause outlives a successful cycle.
  failFetch({Code::quotaExceeded, "full"});
  engine->performSync();
  main.runUntilIdle();
  EXPECT_EQ(engine->status(), SyncStatus::paused(PauseReason::quotaExceeded));
}

TEST_F(SyncEngineTest, ExpiredTokenFetchesTheWholeZoneAgain) {
  startAndSettle();
  BrowserProfile a = namedProfile("A"), b = namedProfile("B");
  writeRemotely({a, b});
  b.name = "B2";
  // Makes the engine's token too old for the server. The next fetch is refused, and the engine
  // drops the token and reads the zone from the beginning within the same run.
  server.pruneTombstones("user", kEngineZone);
  writeRemotely(b);
  EXPECT_EQ(loggedStartingWith("Sync error: Change token expired"), 1u);
  EXPECT_TRUE(logged("Pulled 1 changes, 0 deletes"));
  // Applied once at first and once more by the full fetch. Its content is unchanged, so it is not
  // counted, and the line above speaks of 1 change, the renamed B.
  EXPECT_EQ(std::count(store.applied.begin(), store.applied.end(), a.id), 2);
  EXPECT_TRUE(savedState().zoneChangeToken.has_value());
  auto failed = std::find_if(analytics.events.begin(), analytics.events.end(),
                             [](const auto& e) { return e.name == "sync_failed"; });
  EXPECT_EQ(failed->properties.at("error_type"), AnalyticsValue(std::string("changeTokenExpired")));
}

TEST_F(SyncEngineTest, ZoneGoneElsewhereTurnsSyncOffButAnUnseenZoneIsSetUpAgain) {
  // Never seen in this run and no token: set-up runs again instead of turning sync off.
  container->failNextRequest(Request::modifyRecordZones, {Code::zoneNotFound, "no zone"});
  startAndSettle();
  EXPECT_TRUE(settings->boolValue(SyncEngine::kEnabledKey));
  engine->performSync();
  main.runUntilIdle();
  EXPECT_EQ(engine->status(), SyncStatus::idle());

  // By now the zone has been seen in this run, so its absence means that it was deleted on purpose
  // elsewhere. Setting it up again here would bring the data back, so sync switches itself off.
  remote->privateDatabase()->modifyRecordZones({}, {kEngineZone}, [](auto) {});
  main.runUntilIdle();  // the deletion pushes to this machine, whose cycle finds the zone gone
  EXPECT_FALSE(settings->boolValue(SyncEngine::kEnabledKey));
  EXPECT_EQ(engine->status(), SyncStatus::disabled());
  // messages() returns a fresh vector each time. One copy is kept so that begin(), end() and the
  // iterator found belong to the same list.
  auto all = messages();
  auto warning = std::find(all.begin(), all.end(), "Sync zone was reset \u2014 disabling on this computer");
  ASSERT_NE(warning, all.end());
  // The neighbouring entry fixes the order: first the reason, then the stop. The user can then see
  // in the log why sync went off.
  EXPECT_EQ(*(warning + 1), "Sync engine stopped");
}

// A reset takes effect when the server has deleted the zone. If that request fails, the failure is
// logged, the zone remains and the reset can be asked for again.
TEST_F(SyncEngineTest, ResetDeletesTheZoneAndStartsFresh) {
  store.list = {namedProfile("A")};
  startAndSettle();
  engine->recordLocalDeletion(Uuid::random());
  container->failNextRequest(Request::modifyRecordZones, {Code::networkFailure, "down"});
  engine->resetSyncData();
  main.runUntilIdle();
  EXPECT_EQ(loggedStartingWith("Failed to reset sync data: SyncDatabaseError(code: 4"), 1u);
  EXPECT_TRUE(server.zoneExists("user", kEngineZone));

  engine->resetSyncData();
  main.runUntilIdle();
  EXPECT_FALSE(server.zoneExists("user", kEngineZone));
  EXPECT_FALSE(settings->boolValue(SyncEngine::kEnabledKey));
  EXPECT_EQ(engine->status(), SyncStatus::disabled());
  EXPECT_TRUE(logged("Sync data reset successfully"));
  auto written = files::readWholeFile(engine->stateURL());
  ASSERT_TRUE(written.ok());
  // Reset writes a fresh state instead of removing the file: no token, no hashes, no deletions and
  // no sync time. The text is compared exactly, so a new field or another order of fields in the
  // saved state has to be followed here.
  EXPECT_EQ(written.value(), R"({"lastSyncedHashes":[],"pendingDeletes":[],"schemaVersion":3,"hashesKeyed":true})");
}

// The engine is destroyed while its fetch is still out. The held answer and two more poll periods
// then arrive with no engine left; the test passes if neither of them touches the destroyed
// object.
TEST_F(SyncEngineTest, LateCompletionsDoNothingOnceTheEngineIsGone) {
  startAndSettle();
  container->holdNext(Request::fetchZoneChanges);
  engine->performSync();
  main.runUntilIdle();
  engine.reset();
  container->releaseHeld();
  main.advanceBy(Seconds(600));
  SUCCEED();
}

// ---- the application delegate ----

class RecordingShell final : public AppShellHooks {
 public:
  bool anyWindowVisible() const override { return visible; }
  void orderOutWindows(const std::string& title) override { calls.push_back("orderOut:" + title); }
  void routeURL(const std::string& url) override { calls.push_back("route:" + url); }
  bool visible = false;
  // Both kinds of call go into one list, so a test can check their order relative to each other
  // and not just that they happened.
  std::vector<std::string> calls;
};

// Adds the application delegate to the engine fixture. The delegate is given the engine the base
// class built, so these tests keep that one and do not put a new one in its place.
class SyncAppDelegateTest : public SyncEngineTest {
 protected:
  RecordingShell shell;
  int startupSchedules = 0;
  // Comes after the shell and the counter, both of which it uses.
  SyncAppDelegate delegate{{*settings, main, shell, log, [this] { ++startupSchedules; }, *engine}};
};

// The startup workspace is scheduled whether sync is on or off, and so is the note about remote
// notifications. The switch decides about the engine alone; when it is off, not even a container
// is created.
TEST_F(SyncAppDelegateTest, LaunchSchedulesTheStartupWorkspaceAndStartsSyncOnlyWhenSwitchedOn) {
  settings->remove(SyncEngine::kEnabledKey);
  delegate.applicationDidFinishLaunching();
  main.runUntilIdle();
  EXPECT_EQ(startupSchedules, 1);
  EXPECT_TRUE(
      logged("Failed to register for remote notifications: not available on this platform; the sync "
             "server's notifications are used"));
  EXPECT_FALSE(engine->isStarted());
  EXPECT_EQ(factory.creations, 0);

  settings->setBool(SyncEngine::kEnabledKey, true);
  delegate.applicationDidFinishLaunching();
  EXPECT_FALSE(engine->isStarted());  // one posted task starts it
  main.runUntilIdle();
  EXPECT_TRUE(engine->isStarted());
  EXPECT_EQ(engine->status(), SyncStatus::idle());
}

// Ordering out the welcome window happens during the call, while the routes are posted and run
// later in the order in which the addresses were given. The check before runUntilIdle() catches a
// route that comes too early.
TEST_F(SyncAppDelegateTest, OpenedURLsAreRoutedInOrderAfterTheWelcomeWindowIsOrderedOut) {
  delegate.openURLs({"larchwise://activate?id=1", "larchwise://edit?profileId=2"});
  EXPECT_EQ(shell.calls, std::vector<std::string>{"orderOut:Welcome to Larchwise"});
  main.runUntilIdle();
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"orderOut:Welcome to Larchwise", "route:larchwise://activate?id=1",
                                                   "route:larchwise://edit?profileId=2"}));
  shell.visible = true;
  delegate.applicationWillBecomeActive();
  EXPECT_TRUE(delegate.windowsVisibleBeforeActivation());
}

TEST_F(SyncAppDelegateTest, PushesReachTheEngine) {
  startAndSettle();
  std::size_t fetches = requests(Request::fetchZoneChanges);
  // The delegate passes the notification on with its subscription id intact, since the engine
  // ignores one that names no subscription or a foreign one.
  delegate.didReceiveRemoteNotification({{"subscriptionID", "ProfilesZoneSubscription"}});
  main.runUntilIdle();
  EXPECT_EQ(requests(Request::fetchZoneChanges), fetches + 1);
}

TEST(SyncDateText, PlatformDefaultForm) {
  // 1714521600 is midnight UTC on that day, and the remaining 34200 seconds are nine and a half
  // hours, which gives 09:30:00. The text is in UTC whatever the local time zone is.
  EXPECT_EQ(syncDateText(Date::fromUnixSeconds(1714555800)), "2024-05-01 09:30:00 +0000");
  // A missing date gives the first moment of the year 1 and not an empty text, so a line that
  // contains it keeps its form.
  EXPECT_EQ(syncDateText(std::nullopt), "0001-01-01 00:00:00 +0000");
}

}  // namespace
}  // namespace lw
