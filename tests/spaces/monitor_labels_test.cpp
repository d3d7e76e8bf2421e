/*
 * Tests how monitor labels become displays and Desktop numbers, and how the count of Desktops per
 * display is kept current. A label gives a monitor number, the number picks a connected display,
 * and the display's identifier finds its entry in the Desktop list. When that list has a single
 * entry, every monitor uses it, which is the shape a new LabelWorld starts with: four Desktops
 * filed under monitor A. The snapshot tests change the stubbed list, fire a trigger and then run
 * the main executor, since a trigger only posts its refresh.
 */
#include "spaces/monitor_labels.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "platform/desktops/desktop_system.h"
#include "spaces/space_count_snapshot.h"
#include "support/label_world.h"

namespace lw {
namespace {

using testing::displayEntry;
using testing::kMonitorA;
using testing::kMonitorB;
using testing::LabelWorld;

TEST(MonitorLabels, LabelToDisplayIdentifier) {
  LabelWorld w;
  struct Case {
    const char* label;
    std::optional<std::string> display;
  };
  // The prefix is matched exactly, case included, and the rest must be a whole positive number. A
  // plus sign is accepted, but trailing text, a missing number or one too large to hold gives no
  // display.
  std::vector<Case> cases{
      {"Monitor 1", kMonitorA},
      {"Monitor 2", kMonitorB},
      {"Monitor +2", kMonitorB},
      {"Monitor 3", {}},
      {"Monitor 0", {}},
      {"Monitor -1", {}},
      {"Monitor ", {}},
      {"Monitor two", {}},
      {"monitor 1", {}},
      {"Display 1", {}},
      {"Any Monitor", {}},
      {"Monitor 2 (Main)", {}},
      {"Monitor 99999999999999999999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(w.labels->displayUUIDForMonitorLabel(c.label), c.display) << c.label;

  // This label names no display of its own, so it has to be resolved to the primary monitor's
  // label before a lookup. Other labels pass through unchanged, even for a monitor that is not
  // connected.
  EXPECT_EQ(w.labels->resolveMonitorLabel("Any Monitor"), "Monitor 1");
  EXPECT_EQ(w.labels->displayUUIDForMonitorLabel(w.labels->resolveMonitorLabel("Any Monitor")), kMonitorA);
  EXPECT_EQ(w.labels->resolveMonitorLabel("Monitor 7"), "Monitor 7");

  // A display without a number has no identifier, so no Desktop count either.
  auto list = w.displays.displays();
  list[1].displayID = 0;
  w.displays.setDisplays(list);
  // The changed display list reaches the monitor manager only when the main executor runs.
  w.main.runUntilIdle();
  ASSERT_TRUE(w.monitors->connectedDisplays()[1].id.starts_with("unknown-"));
  EXPECT_EQ(w.labels->displayUUIDForMonitorLabel("Monitor 2"), std::nullopt);
  w.separateLists({1, 2}, {1, 2, 3});
  // Monitor B has three Desktops in the list, but without an identifier its entry cannot be found.
  EXPECT_FALSE(w.labels->spaceExists(1, "Monitor 2"));
}

TEST(MonitorLabels, AvailabilityAndLabelInFront) {
  LabelWorld w;
  struct Case {
    const char* label;
    bool available;
  };
  for (auto c : std::vector<Case>{{"Any Monitor", true},
                                  {"Monitor 1", true},
                                  {"Monitor 2", true},
                                  {"Monitor 3", false},
                                  {"Monitor 0", false},
                                  {"Monitor x", false},
                                  {"Elsewhere", false}})
    EXPECT_EQ(w.labels->isMonitorAvailable(c.label), c.available) << c.label;

  EXPECT_EQ(w.labels->currentMonitorLabel(), "Monitor 1") << "no screen at all";
  // The label in front is found by comparing the key screen's frame with those of the connected
  // displays.
  w.keyScreen.frame = w.monitors->connectedDisplays()[1].frame;
  EXPECT_EQ(w.labels->currentMonitorLabel(), "Monitor 2");
  // A frame matching no display: the primary one, which the focused window makes B here.
  w.windows.addWindow({.number = 9, .pid = 9, .frame = {2000, 100, 300, 300}});
  // Activating a window on monitor B makes B primary, but only once the displays are refreshed.
  w.windows.activate(9);
  w.monitors->refreshConnectedDisplays();
  ASSERT_TRUE(w.monitors->connectedDisplays()[1].isPrimary);
  w.keyScreen.frame = Rect(5, 5, 10, 10);
  EXPECT_EQ(w.labels->currentMonitorLabel(), "Monitor 2");
  // The label follows the primary display and not the first in the list.
  EXPECT_EQ(w.labels->resolveMonitorLabel("Any Monitor"), "Monitor 2");

  w.setMonitors(1);
  EXPECT_FALSE(w.labels->isMonitorAvailable("Monitor 2"));
  // With no display at all, the general label still counts as available but resolves to itself and
  // leads to no identifier. The current label falls back to "Monitor 1".
  w.setMonitors(0);
  EXPECT_TRUE(w.labels->isMonitorAvailable("Any Monitor"));
  EXPECT_EQ(w.labels->resolveMonitorLabel("Any Monitor"), "Any Monitor");
  EXPECT_EQ(w.labels->displayUUIDForMonitorLabel(w.labels->resolveMonitorLabel("Any Monitor")), std::nullopt);
  EXPECT_EQ(w.labels->currentMonitorLabel(), "Monitor 1");
}

TEST(MonitorLabels, CountsFromTheDesktopList) {
  ManagedDisplaySpaces list{
      displayEntry("D", {1, 2, 3}),
      displayEntry("D", {1}),                                           // a second entry of one display: the first wins
      json::parse(R"({"Display Identifier": "E", "Spaces": [1, 2]})"),  // not dictionaries
      json::parse(R"({"Display Identifier": 7, "Spaces": []})"),
      json::parse(R"({"Spaces": [{}]})"),
      json::parse(R"({"Display Identifier": "F", "Spaces": [{}, {}]})"),
  };
  // D keeps the 3 of its first entry and F counts two empty dictionaries. E is left out because
  // its Desktops are plain numbers, and the last two kinds lack a usable text identifier.
  EXPECT_EQ(SpaceCountSnapshot::countsFromManagedSpaces(list), (SpaceCountSnapshot::Counts{{"D", 3}, {"F", 2}}));
  using C = SpaceCountSnapshot::Counts;
  EXPECT_EQ(SpaceCountSnapshot::countFor(C{{"D", 3}}, "D"), 3);
  EXPECT_EQ(SpaceCountSnapshot::countFor(C{{"D", 3}}, "E"), 3) << "the one shared entry serves every display";
  // With two entries the list is no longer shared, so a display it does not name has no count.
  EXPECT_EQ(SpaceCountSnapshot::countFor(C{{"D", 3}, {"F", 2}}, "E"), std::nullopt);
  // An unknown display gets no count even from a shared list.
  EXPECT_EQ(SpaceCountSnapshot::countFor(C{{"D", 3}}, std::nullopt), std::nullopt);
}

TEST(MonitorLabels, SpaceExists) {
  LabelWorld w;
  w.separateLists({1, 2, 3}, {1, 2});
  struct Case {
    std::optional<int> number;
    const char* label;
    bool exists;
  };
  // No number means no particular Desktop is asked for, so it passes even for a monitor that does
  // not exist. Otherwise the number runs from 1 to the display's own count: 3 exists on monitor A
  // and not on B, which has two.
  for (auto c : std::vector<Case>{{std::nullopt, "Monitor 9", true},
                                  {0, "Monitor 1", false},
                                  {-1, "Monitor 1", false},
                                  {3, "Monitor 1", true},
                                  {4, "Monitor 1", false},
                                  {3, "Any Monitor", true},
                                  {2, "Monitor 2", true},
                                  {3, "Monitor 2", false},
                                  {1, "Monitor 3", false}})
    EXPECT_EQ(w.labels->spaceExists(c.number, c.label), c.exists) << c.label << " " << c.number.value_or(-99);

  // The shared list: "Monitor 2" has the same four Desktops as "Monitor 1".
  LabelWorld shared;
  EXPECT_TRUE(shared.labels->spaceExists(4, "Monitor 2"));
  EXPECT_FALSE(shared.labels->spaceExists(5, "Monitor 2"));
  shared.service.stubbedDisplaySpaces.reset();
  EXPECT_FALSE(shared.labels->spaceExists(1, "Monitor 1")) << "an unreadable list counts no Desktop";
  // Without a number the list is not needed, so its absence does no harm.
  EXPECT_TRUE(shared.labels->spaceExists(std::nullopt, "Monitor 1"));
}

TEST(MonitorLabels, CurrentSpaceNumber) {
  LabelWorld w;
  // The first entry has a numeric identifier and must be passed over. Two entries for monitor A
  // follow, and the Desktops of the earlier one are replaced below.
  w.service.stubbedDisplaySpaces =
      ManagedDisplaySpaces{json::parse(R"({"Display Identifier": 3, "Spaces": []})"), displayEntry(kMonitorA, {0}),
                           displayEntry(kMonitorA, {41, 42, 43})};
  // The first usable entry of the display; a Desktop without an identifier keeps its place.
  w.service.stubbedDisplaySpaces->at(1)["Spaces"] =
      json::parse(R"([{"type": 0}, {"id64": 42}, {"ManagedSpaceID": 43}])");
  // Desktop 42 is second in the first entry for A: the Desktop without an identifier still takes
  // place 1, and the id is read from either key.
  w.service.stubbedCurrentSpace[kMonitorA] = 42;
  EXPECT_EQ(w.labels->currentSpaceNumberForMonitorLabel("Monitor 1"), 2);
  EXPECT_EQ(w.labels->currentSpaceNumberForMonitorLabel("Any Monitor"), 2);
  EXPECT_EQ(w.labels->currentSpaceNumberForMonitorLabel("Monitor 2"), 2) << "asked with the shared entry's identifier";
  // The current Desktop is not in the list, so it has no number.
  w.service.stubbedCurrentSpace[kMonitorA] = 99;
  EXPECT_EQ(w.labels->currentSpaceNumberForMonitorLabel("Monitor 1"), std::nullopt);
  EXPECT_EQ(w.labels->currentSpaceNumberForMonitorLabel("Monitor 3"), std::nullopt);

  w.separateLists({11, 12}, {21, 22, 23});
  w.service.stubbedCurrentSpace[kMonitorB] = 23;
  // Desktop 23 is third in monitor B's own list of 21, 22 and 23.
  EXPECT_EQ(w.labels->currentSpaceNumberForMonitorLabel("Monitor 2"), 3);
  w.service.stubbedDisplaySpaces.reset();
  EXPECT_EQ(w.labels->currentSpaceNumberForMonitorLabel("Monitor 2"), std::nullopt);
}

TEST(MonitorLabels, AutoDetectedSpace) {
  LabelWorld w;
  // The wanted application is the second placement, so a search that looks only at the first would
  // miss it.
  auto layout = [](const std::string& display, int index, std::string app) {
    return SpaceLayout{display, index, SpaceType::user, {{"other", ""}, {std::move(app), ""}}};
  };
  // The numbers are out of order on purpose: x is met on Desktop 3 first, but 1 is the answer.
  std::vector<SpaceLayout> onA{layout(kMonitorA, 3, "x"), layout(kMonitorA, 1, "x"), layout(kMonitorA, 2, "y")};
  EXPECT_EQ(w.labels->autoDetectedSpace("x", "Monitor 1", onA), 1) << "smallest number first";
  EXPECT_EQ(w.labels->autoDetectedSpace("y", "Any Monitor", onA), 2);
  EXPECT_EQ(w.labels->autoDetectedSpace("X", "Monitor 1", onA), std::nullopt) << "exact identifier";
  EXPECT_EQ(w.labels->autoDetectedSpace("x", "Monitor 1", std::nullopt), std::nullopt);
  EXPECT_EQ(w.labels->autoDetectedSpace("x", "Monitor 1", std::vector<SpaceLayout>{}), std::nullopt);
  // Captured from the one shared list: every monitor sees it.
  EXPECT_EQ(w.labels->autoDetectedSpace("x", "Monitor 2", onA), 1);

  // Layouts for two displays mean that the lists are separate, so each monitor sees only its own.
  std::vector<SpaceLayout> apart{layout(kMonitorA, 1, "x"), layout(kMonitorB, 4, "z")};
  EXPECT_EQ(w.labels->autoDetectedSpace("x", "Monitor 2", apart), std::nullopt);
  EXPECT_EQ(w.labels->autoDetectedSpace("z", "Monitor 2", apart), 4);
  // A label naming no display searches every display's layouts.
  EXPECT_EQ(w.labels->autoDetectedSpace("z", "Monitor 5", apart), 4);
  // The search over all displays finds x on Desktop 1 of monitor A.
  EXPECT_EQ(w.labels->autoDetectedSpace("x", "Nowhere", apart), 1);
}

TEST(MonitorLabels, FullscreenSpace) {
  LabelWorld w;
  // The table is keyed by Desktop id. In the starting list the id equals the number, so Desktop 3
  // is the fullscreen one.
  w.service.stubbedSpaceTypes[3] = 4;
  w.service.stubbedSpaceTypes[2] = 2;
  EXPECT_TRUE(w.labels->isFullscreenSpace(3, "Monitor 1"));
  EXPECT_TRUE(w.labels->isFullscreenSpace(3, "Monitor 2")) << "the shared list";
  EXPECT_FALSE(w.labels->isFullscreenSpace(2, "Monitor 1")) << "only type 4";
  EXPECT_FALSE(w.labels->isFullscreenSpace(1, "Monitor 1"));
  EXPECT_FALSE(w.labels->isFullscreenSpace(5, "Monitor 1")) << "beyond the list";
  EXPECT_FALSE(w.labels->isFullscreenSpace(3, "Monitor 3"));
  w.service.stubbedDisplaySpaces.reset();
  // The type table still holds 4 for this id, but without the list the number cannot be turned
  // into an id.
  EXPECT_FALSE(w.labels->isFullscreenSpace(3, "Monitor 1"));
}

// ---- the snapshot ----

struct SnapshotRig {
  // Members are destroyed in reverse order, so the subscription and the snapshot go before the
  // sources they observe.
  LabelWorld w;
  platform::FakeDesktopSystem desktops;
  ObserverList<> activations;
  int published = 0;
  std::unique_ptr<SpaceCountSnapshot> snapshot;
  Subscription subscription;

  SnapshotRig() {
    snapshot = std::make_unique<SpaceCountSnapshot>(
        [this]() -> SpacesService& { return w.service; },
        SpaceCountSnapshot::Triggers{w.main, &desktops, w.monitors.get(),
                                     [this](std::function<void()> f) { return activations.add(std::move(f)); }});
    // Observing starts after the first refresh, so published counts later changes only.
    subscription = snapshot->observe([this] { ++published; });
  }
};

TEST(SpaceCountSnapshotTest, PublishesOnlyChanges) {
  SnapshotRig r;
  EXPECT_EQ(r.snapshot->countsByDisplay(), (SpaceCountSnapshot::Counts{{kMonitorA, 4}})) << "refreshed when made";
  r.snapshot->refresh();
  // The callback depends on the counts being different, not on a refresh having run.
  EXPECT_EQ(r.published, 0) << "unchanged counts publish nothing";

  r.w.separateLists({1}, {1, 2});
  r.snapshot->refresh();
  EXPECT_EQ(r.published, 1);
  EXPECT_EQ(r.snapshot->countsByDisplay(), (SpaceCountSnapshot::Counts{{kMonitorA, 1}, {kMonitorB, 2}}));

  log::Capture lines;
  r.w.service.stubbedDisplaySpaces.reset();
  r.snapshot->refresh();
  // The second failure finds the map already empty, so it neither publishes nor logs again.
  r.snapshot->refresh();
  EXPECT_EQ(r.published, 2) << "a failure after success publishes the empty map once";
  EXPECT_TRUE(r.snapshot->countsByDisplay().empty());
  EXPECT_EQ(lines.count("Desktop list unavailable"), 1u);
}

TEST(SpaceCountSnapshotTest, EachTriggerRefreshesOnTheMainExecutor) {
  SnapshotRig r;
  // Taken after construction, which has already read the list once.
  int calls = r.w.service.copyManagedDisplaySpacesCallCount;
  // Replaces the list with one entry of that many empty dictionaries, which is enough to be
  // counted. It notifies nobody, so the count moves only when a trigger fires.
  auto change = [&](int count) {
    r.w.service.stubbedDisplaySpaces = ManagedDisplaySpaces{displayEntry(kMonitorA, {})};
    for (int i = 0; i < count; ++i) r.w.service.stubbedDisplaySpaces->at(0)["Spaces"].push_back(json::Json::object());
  };

  change(5);
  r.desktops.notifyChanges();
  EXPECT_EQ(r.w.service.copyManagedDisplaySpacesCallCount, calls) << "nothing runs before the main thread does";
  r.w.main.runUntilIdle();
  EXPECT_EQ(r.snapshot->countsByDisplay().at(kMonitorA), 5);

  change(6);
  // This needs no runUntilIdle() of its own, as the new count is there when the call returns.
  r.w.setMonitors(1);  // a display change
  EXPECT_EQ(r.snapshot->countsByDisplay().at(kMonitorA), 6);

  change(7);
  r.activations.notify();
  r.w.main.runUntilIdle();
  EXPECT_EQ(r.snapshot->countsByDisplay().at(kMonitorA), 7);
  // One for each trigger, with counts of 5, 6 and 7.
  EXPECT_EQ(r.published, 3);

  // A trigger already posted when the snapshot goes finds nothing to refresh.
  r.desktops.notifyChanges();
  // The refresh posted just above is still waiting, so it runs after its snapshot is gone and must
  // not touch it.
  r.snapshot.reset();
  r.w.main.runUntilIdle();
  r.desktops.notifyChanges();
  // With the snapshot released, a further notification does not even post a task.
  EXPECT_EQ(r.w.main.pendingCount(), 0u) << "released snapshots stop observing";
}

}  // namespace
}  // namespace lw
