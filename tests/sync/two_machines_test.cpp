// Two machines of one user, each a real workspace store in its own data folder with its own sync
// engine, meeting on one in-memory sync server.

#include <gtest/gtest.h>

#include <memory>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/settings.h"
#include "platform/cloud/fake_sync_server.h"
#include "store/profile_manager.h"
#include "support/store_service_fakes.h"
#include "support/telemetry_fakes.h"
#include "sync/sync_engine.h"
#include "sync/sync_log_buffer.h"

namespace lw {
namespace {

// Both machines pass this key and the same user name to the server, which makes them two devices
// of one account.
const std::string kUserKey(32, 'u');

// The store and the engine need each other, so they are joined in three steps: the store is built
// with the forwarder, the engine is built with the store, and the forwarder is then pointed at the
// engine.
struct Machine {
  Machine(const std::string& name, FakeSyncServer& server, FakeClock& clock, ManualExecutor& main)
      : clock(clock), log(clock), container(server.makeContainer("user", kUserKey, main)), factory(container) {
    // Both flags go into the settings before the store and the engine are built, because both
    // receive this object in their constructors.
    settings->setBool("migration_envvars_to_environment_v1_completed", true);
    settings->setBool(SyncEngine::kEnabledKey, true);
    ProfileStorePaths paths{dir.path() / name, std::nullopt};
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
    // From here on, what the store reports to its sync service reaches the engine. This has to
    // come after the engine is built, as there is no target before.
    forwarder.setTarget(engine.get());
  }

  const BrowserProfile* find(const Uuid& id) const { return store->profile(id); }

  // Only a reference: both machines run on the fixture's clock, so their time stamps can be
  // compared directly. The store and engine are declared last, so they are destroyed before the
  // services they use, the engine before the store.
  FakeClock& clock;
  files::TemporaryDirectory dir;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  SyncLogBuffer log;
  testing::RecordingHotkeyService hotkeys;
  testing::RecordingLauncher launcher;
  testing::RecordingAnalytics analytics;
  testing::RecordingCrashReporter crashes;
  ForwardingSyncEngineService forwarder;
  std::shared_ptr<FakeSyncContainer> container;
  FakeSyncContainerFactory factory;
  std::unique_ptr<ProfileManager> store;
  std::unique_ptr<SyncEngine> engine;
};

class TwoMachinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both engines are started before the executor runs, so their first syncs share one run. The
    // assertions then make sure that each test begins with two settled machines, not with start-up
    // work still queued.
    a.engine->start();
    b.engine->start();
    main.runUntilIdle();
    ASSERT_EQ(a.engine->status(), SyncStatus::idle());
    ASSERT_EQ(b.engine->status(), SyncStatus::idle());
  }

  // Adds a profile on one machine and runs the shared executor until nothing is left, which covers
  // the upload and the other machine's download. The returned copy serves mainly for its id; later
  // edits in the store do not change it.
  BrowserProfile addOn(Machine& machine, const std::string& name) {
    BrowserProfile profile = ProfileManager::makeDefaultProfile();
    profile.name = name;
    machine.store->addProfile(profile, WorkspaceCreationSource::manual);
    main.runUntilIdle();
    return profile;
  }

  // Declared before the machines because their constructors take references to all three. One
  // executor serves both, so a single runUntilIdle moves both sides forward.
  FakeClock clock{Date::fromUnixSeconds(1741356309)};
  ManualExecutor main{clock};
  FakeSyncServer server;
  Machine a{"a", server, clock, main};
  Machine b{"b", server, clock, main};
};

TEST_F(TwoMachinesTest, EditsAndDeletionsTravelBothWays) {
  BrowserProfile work = addOn(a, "Work");
  ASSERT_NE(b.find(work.id), nullptr);  // pushed to B, fetched and applied there
  EXPECT_EQ(b.find(work.id)->name, "Work");

  clock.advance(Seconds(5));
  a.store->renameProfile(work.id, "Work, renamed");
  main.runUntilIdle();
  EXPECT_EQ(b.find(work.id)->name, "Work, renamed");
  // Applying on B asked for no upload of its own.
  EXPECT_EQ(b.container->requestCount(FakeSyncContainer::Request::modifyRecords), 0u);

  // The other direction: B deletes a profile that was created on A, and it has to disappear there
  // too.
  b.store->deleteProfile(*b.find(work.id));
  main.runUntilIdle();
  EXPECT_EQ(a.find(work.id), nullptr);
  // B keeps a deletion in this list while it is still to be sent, so an empty list shows that
  // nothing is left waiting.
  EXPECT_TRUE(b.engine->state().pendingDeletes.empty());
}

TEST_F(TwoMachinesTest, ConflictingEditsResolveByTheLaterBuild) {
  BrowserProfile shared = addOn(a, "Shared");
  ASSERT_NE(b.find(shared.id), nullptr);

  // A's edit is built first but reaches the server last.
  a.container->holdNext(FakeSyncContainer::Request::modifyRecords);
  // A's rename carries the starting time, but its upload is held. B's rename 60 seconds later goes
  // through, so the server already has the newer record when A's upload is released.
  a.store->renameProfile(shared.id, "Edited on A");
  main.runUntilIdle();
  clock.advance(Seconds(60));
  b.store->renameProfile(shared.id, "Edited on B");
  main.runUntilIdle();
  a.container->releaseHeld();
  main.runUntilIdle();

  // A has to give up its own edit and take over B's name; checking only B would not show that.
  EXPECT_EQ(a.find(shared.id)->name, "Edited on B");
  EXPECT_EQ(b.find(shared.id)->name, "Edited on B");
  // The conflict shows up on A, whose upload arrived second, so A's events are the ones to search.
  auto resolved = std::find_if(a.analytics.events.begin(), a.analytics.events.end(),
                               [](const auto& e) { return e.name == "sync_conflict_resolved"; });
  // Stops the test when the event is missing, since the next line reads through the iterator.
  ASSERT_NE(resolved, a.analytics.events.end());
  // The server's copy is B's edit, 60 seconds later than A's, hence this resolution.
  EXPECT_EQ(resolved->properties.at("resolution"), AnalyticsValue(std::string("server_won")));
}

TEST_F(TwoMachinesTest, ResetOnOneMachineTurnsTheOtherOff) {
  addOn(a, "Work");
  a.engine->resetSyncData();
  // This one run carries out the reset on A and also lets B learn of it.
  main.runUntilIdle();
  EXPECT_EQ(a.engine->status(), SyncStatus::disabled());
  // B's stored setting is turned off as well, not just its engine, so a later start that goes by
  // the setting would leave sync off.
  EXPECT_FALSE(b.settings->boolValue(SyncEngine::kEnabledKey));
  EXPECT_EQ(b.engine->status(), SyncStatus::disabled());
  EXPECT_FALSE(b.engine->isStarted());
}

}  // namespace
}  // namespace lw
