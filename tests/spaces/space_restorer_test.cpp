/*
 * Drives the restorer with a mocked list of Desktops and checks which Desktop each display is
 * switched to. A restore takes a Desktop number, the captured layouts and the stored maps; for
 * each layout with that number it finds a live Desktop, asks the service to switch and logs the
 * outcome. A stored uuid or id is preferred to the position in the list, and the fallback that
 * renumbers the Desktops writes its result back into the maps. Switches run one after another, and
 * the callback comes after the last answer. Time is a fake clock and callbacks run on a manual
 * executor, so a test decides when anything proceeds.
 */
#include "spaces/space_restorer.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "spaces/mock_spaces_service.h"
#include "spaces/space_target_resolver.h"
#include "sync/sync_log_buffer.h"

namespace lw {
namespace {

// With the default application, Desktop 1 has the fingerprint "1:com.a", the string the binding
// test stores as its matching case.
SpaceLayout layout(const std::string& display, int index, std::vector<std::string> apps = {"com.a"}) {
  std::vector<WindowPlacementRef> placements;
  for (auto& app : apps) placements.push_back(WindowPlacementRef{app, ""});
  return SpaceLayout{display, index, SpaceType::user, placements};
}

// Uses the keys of the service's own dictionaries, because the code under test reads the Desktops
// from that raw form.
json::Json desktop(const std::string& uuid, SpaceID id, int type = 0) {
  return {{"uuid", uuid}, {"type", type}, {"ManagedSpaceID", id}};
}

json::Json display(const std::string& id, json::Json spaces) {
  return {{"Display Identifier", id}, {"Spaces", std::move(spaces)}};
}

// A window server that accepts switches but never performs them.
struct StuckSpaces : MockSpacesService {
  bool setCurrentSpace(const DisplayIdentifier& d, SpaceID s) override {
    // The attempt is recorded although it fails, so a test can tell a refused switch from one that
    // was not tried.
    recordedSpaceSwitches.push_back({d, s});
    return false;
  }
};

class SpaceRestorerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Numbers count from 1 within each display: number 2 is id 12 on D1 and id 22 on D2.
    mock.stubbedDisplaySpaces = ManagedDisplaySpaces{
        display("D1", {desktop("u1", 11), desktop("u2", 12), desktop("u3", 13)}),
        display("D2", {desktop("v1", 21), desktop("v2", 22)}),
    };
  }

  // Runs a restore: `done` comes once the switches are answered, with no time passing.
  void restore(int n, const std::vector<SpaceLayout>& layouts, SpacesService* service = nullptr) {
    // The restorer and the flag live on this stack frame while the callback refers to the flag, so
    // the executor is drained before returning; the pending count of 0 confirms that nothing is
    // left to fire later.
    SpaceRestorer restorer(service ? *service : mock, syncLog, clock, main);
    bool done = false;
    const auto before = clock.now();
    restorer.restoreSpaces(n, layouts, maps, [&] { done = true; });
    main.runUntilIdle();
    EXPECT_TRUE(done);
    // The clock moves only when a test moves it, so an equal time shows that no delay was waited
    // out.
    EXPECT_EQ(clock.now(), before);
    EXPECT_EQ(main.pendingCount(), 0u);
  }

  std::vector<std::string> messages(SyncLogEntry::Level level) const {
    std::vector<std::string> out;
    for (const auto& e : syncLog.entries())
      if (e.level == level) out.push_back(e.message);
    return out;
  }

  // The clock comes first because the executor and the log buffer are built on it.
  FakeClock clock;
  ManualExecutor main{clock};
  SyncLogBuffer syncLog{clock};
  MockSpacesService mock;
  std::map<DisplayIdentifier, DeviceSpaceMap> maps;
};

TEST_F(SpaceRestorerTest, SwitchesEveryDisplayOfTheOrdinalThenPausesOnce) {
  // The layout for Desktop 1 does not have the requested number and causes no switch.
  restore(2, {layout("D1", 1), layout("D1", 2), layout("D2", 2)});
  EXPECT_EQ(mock.recordedSpaceSwitches, (std::vector<RecordedSpaceSwitch>{{"D1", 12}, {"D2", 22}}));
  // One reading of the live list serves both displays.
  EXPECT_EQ(mock.copyManagedDisplaySpacesCallCount, 1);
  EXPECT_TRUE(maps.empty());  // resolved by position: nothing to write back
  EXPECT_EQ(messages(SyncLogEntry::Level::info),
            (std::vector<std::string>{"SpaceRestorer: switched display D1 \u2192 space index 2 (id 12)",
                                      "SpaceRestorer: switched display D2 \u2192 space index 2 (id 22)"}));
}

TEST_F(SpaceRestorerTest, NoLayoutForTheOrdinalReturnsAtOnce) {
  SpaceRestorer restorer(mock, syncLog, clock, main);
  bool done = false;
  restorer.restoreSpaces(3, {layout("D1", 1)}, maps, [&] { done = true; });
  // The executor has not run: with nothing to restore the callback is called directly, before the
  // live list is even read.
  EXPECT_TRUE(done);
  EXPECT_EQ(mock.copyManagedDisplaySpacesCallCount, 0);
  EXPECT_TRUE(syncLog.entries().empty());
}

TEST_F(SpaceRestorerTest, BindingFindsItsDesktopByUUIDWhetherOrNotTheLayoutChanged) {
  std::vector<SpaceLayout> layouts{layout("D1", 1, {"com.a"})};
  // A matching fingerprint, a different one and none must all lead to the same Desktop.
  for (auto fingerprint : {std::optional<std::string>("1:com.a"), std::optional<std::string>("1:com.other"),
                           std::optional<std::string>()}) {
    SCOPED_TRACE(fingerprint.value_or("none"));
    DeviceSpaceMap stored;
    stored.displayUUID = "D1";
    stored.spaceIDsByIndex = {{1, 11}};
    // The sources disagree on purpose. Id 500 exists nowhere, and both the stored id 11 and
    // position 1 mean u1; only the uuid u3 leads to id 13, which is the switch expected.
    stored.bindings = {{1, SpaceBinding{"u3", 500, SpaceBindingSource::capture, Date()}}};
    stored.layoutFingerprint = fingerprint;
    maps = {{"D1", stored}};
    // The mock is shared by the three rounds, so the switches of the round before are cleared.
    mock.recordedSpaceSwitches.clear();
    restore(1, layouts);
    EXPECT_EQ(mock.recordedSpaceSwitches, (std::vector<RecordedSpaceSwitch>{{"D1", 13}}));
    EXPECT_EQ(maps.at("D1"), stored);  // the stored binding itself is never rewritten
  }
}

// A window manager that answers a switch only when the test says so.
struct LateSpaces : MockSpacesService {
  std::vector<std::function<void()>> answers;
  void setCurrentSpaceAsync(const DisplayIdentifier& d, SpaceID s, Executor& on,
                            std::function<void(bool)> done) override {
    // Holds the switch back until the test calls the stored function. The reply is posted instead
    // of called here because it starts the next switch, which appends to this same vector and
    // could move the function while it is still running.
    answers.push_back([this, d, s, &on, done] {
      setCurrentSpace(d, s);
      on.post([done] { done(true); });
    });
  }
};

TEST_F(SpaceRestorerTest, SwitchesOneAfterTheOtherWithoutWaitingAndPausesAfterTheLastAnswer) {
  LateSpaces late;
  late.stubbedDisplaySpaces = mock.stubbedDisplaySpaces;
  SpaceRestorer restorer(late, syncLog, clock, main);
  bool done = false;
  restorer.restoreSpaces(2, {layout("D1", 2), layout("D2", 2)}, maps, [&] { done = true; });
  ASSERT_EQ(late.answers.size(), 1u) << "the restore returned while the first switch is out";
  // A second without an answer must not count as one: no report, no callback and no second switch.
  main.advanceBy(Seconds(1));
  EXPECT_FALSE(done);
  EXPECT_TRUE(syncLog.entries().empty()) << "nothing is reported before the manager answers";

  late.answers[0]();
  // Calling the answer only posts the reply; the executor has to run before the second switch is
  // requested.
  main.advanceBy(Seconds(1));
  ASSERT_EQ(late.answers.size(), 2u) << "the second display switches after the first answer";
  EXPECT_FALSE(done) << "one display is still switching";
  late.answers[1]();
  main.runUntilIdle();
  EXPECT_EQ(messages(SyncLogEntry::Level::info).size(), 2u);
  EXPECT_TRUE(done) << "done waits for the last answer and nothing more";
}

TEST_F(SpaceRestorerTest, StoredIdentifierWinsOverPosition) {
  DeviceSpaceMap stored;
  stored.displayUUID = "D2";
  // Position 1 on D2 would be id 21. The stored id 22 is still live and wins.
  stored.spaceIDsByIndex = {{1, 22}};
  maps = {{"D2", stored}};
  restore(1, {layout("D2", 1)});
  EXPECT_EQ(mock.recordedSpaceSwitches, (std::vector<RecordedSpaceSwitch>{{"D2", 22}}));
}

TEST_F(SpaceRestorerTest, FallbackRebuildsTheMapAndKeepsOldBindings) {
  // Desktops without "uuid" are no candidates, but the fallback numbers them by the service's types.
  mock.stubbedDisplaySpaces = ManagedDisplaySpaces{display("D1", {
                                                                     {{"ManagedSpaceID", 40}},
                                                                     {{"id64", 41}},
                                                                     {{"ManagedSpaceID", 0}},
                                                                     {{"ManagedSpaceID", 42}},
                                                                     {{"ManagedSpaceID", 43}},
                                                                 })};
  // Numbering runs over what is left: 40 becomes 1, 41 is skipped for its type, the id 0 is
  // skipped, 42 becomes 2 and 43 becomes 3. So Desktop 3 resolves to id 43.
  mock.stubbedSpaceTypes[41] = 4;  // full screen: not counted
  DeviceSpaceMap stored;
  stored.displayUUID = "D1";
  // Neither this id 7 nor the uuid "gone" below exists in the live list, which is what forces the
  // fallback.
  stored.spaceIDsByIndex = {{3, 7}};
  stored.lastSeenSpaceCount = 9;
  stored.bindings = {{3, SpaceBinding{"gone", 7, SpaceBindingSource::capture, Date()}}};
  stored.layoutFingerprint = "3:com.a";
  maps = {{"D1", stored}};

  // Read before the restore; the clock stands still meanwhile, so the validation time must match
  // exactly.
  const Date restoredAt = clock.now();
  restore(3, {layout("D1", 3)});

  EXPECT_EQ(mock.recordedSpaceSwitches, (std::vector<RecordedSpaceSwitch>{{"D1", 43}}));
  const auto& m = maps.at("D1");
  EXPECT_EQ(m.spaceIDsByIndex, (decltype(m.spaceIDsByIndex){{1, 40}, {2, 42}, {3, 43}}));
  EXPECT_EQ(m.lastSeenSpaceCount, 3);
  EXPECT_EQ(m.lastValidatedAt, restoredAt);
  // The ids, the count and the validation time are renewed, while bindings and fingerprint come
  // from the capture and must survive.
  EXPECT_EQ(m.bindings, stored.bindings);
  EXPECT_EQ(m.layoutFingerprint, stored.layoutFingerprint);
  EXPECT_EQ(messages(SyncLogEntry::Level::info),
            std::vector<std::string>{"SpaceRestorer: switched display D1 \u2192 space index 3 (id 43)"});
}

TEST_F(SpaceRestorerTest, UnresolvableOrdinalWarnsLeavesTheMapAndStillPauses) {
  DeviceSpaceMap stored;
  stored.displayUUID = "D2";
  // Id 99 is not live and neither display has a fifth Desktop, so both the stored id and the
  // numbering fail.
  stored.spaceIDsByIndex = {{5, 99}};
  maps = {{"D2", stored}};
  restore(5, {layout("D2", 5), layout("D1", 5)});
  EXPECT_TRUE(mock.recordedSpaceSwitches.empty());
  EXPECT_EQ(maps.at("D2"), stored);
  // A failed lookup must not leave an empty map behind for a display that had none.
  EXPECT_FALSE(maps.contains("D1"));
  EXPECT_EQ(messages(SyncLogEntry::Level::warning),
            (std::vector<std::string>{"SpaceRestorer: could not resolve spaceIndex 5 on display D2 \u2014 skipping",
                                      "SpaceRestorer: could not resolve spaceIndex 5 on display D1 \u2014 skipping"}));
}

TEST_F(SpaceRestorerTest, NoLiveListWarnsOncePerLayout) {
  // Takes away the whole list rather than emptying it, so neither stored ids nor positions have
  // anything to match.
  mock.stubbedDisplaySpaces.reset();
  restore(1, {layout("D1", 1), layout("D2", 1)});
  EXPECT_TRUE(mock.recordedSpaceSwitches.empty());
  EXPECT_EQ(messages(SyncLogEntry::Level::warning).size(), 2u);
}

TEST_F(SpaceRestorerTest, SwitchThatDoesNotReadBackIsNotReportedAsDone) {
  StuckSpaces stuck;
  stuck.stubbedDisplaySpaces = mock.stubbedDisplaySpaces;
  // The value read back after the switch. It differs from the wanted 12, so a warning naming 11
  // replaces the usual success line.
  stuck.stubbedCurrentSpace["D1"] = 11;
  restore(2, {layout("D1", 2)}, &stuck);
  EXPECT_EQ(stuck.recordedSpaceSwitches, (std::vector<RecordedSpaceSwitch>{{"D1", 12}}));
  EXPECT_TRUE(messages(SyncLogEntry::Level::info).empty());
  EXPECT_EQ(
      messages(SyncLogEntry::Level::warning),
      std::vector<std::string>{
          "SpaceRestorer: switch of display D1 \u2192 space index 2 (id 12) did not happen (current space id 11)"});
}

}  // namespace
}  // namespace lw
