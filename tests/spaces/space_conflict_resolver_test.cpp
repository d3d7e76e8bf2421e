/*
 * Exercises the conflict resolver from its pure rules up to its work across threads. Static
 * functions that split conflicts, pick a binding or sort window evidence are called with hand-made
 * values. The probes run on a ConflictWorld, whose fake windows, displays and processes a test
 * edits before it asks the resolver. Evidence is the shared currency: it is computed per process
 * from the windows and their Desktops, then read by later questions such as which display an
 * application is on. Where displays change or evidence is gathered, the main executor has to run
 * before the result can be read.
 */
#include "spaces/space_conflict_resolver.h"

#include <gtest/gtest.h>

#include <thread>

#include "conflict_fixture.h"
#include "model/browser_profile.h"

namespace lw {
namespace {

using namespace lw::testing;
using R = SpaceConflictResolver;

// Each call draws a fresh id, so two conflicts with the same flags still compare unequal and the
// order checks below can tell them apart.
SpaceConflict conflict(UnsavedIndicator indicator, bool failed = false, bool mayClose = false, bool pinned = false) {
  SpaceConflict c;
  c.id = Uuid::random();
  c.unsavedIndicator = indicator;
  c.previouslyFailedToMove = failed;
  c.quitMayCloseAnotherWindow = mayClose;
  c.isUserPinned = pinned;
  return c;
}

// ---- the model ----

TEST(SpaceConflictModel, SplitsIntoSafeAndNeedingConfirmationKeepingOrder) {
  EXPECT_TRUE(R::conflictsSafeToMove({}).empty());
  EXPECT_TRUE(R::conflictsNeedingConfirmation({}).empty());

  auto clean = conflict(UnsavedIndicator::clean);
  auto pinned = conflict(UnsavedIndicator::clean, false, false, true);  // pinning alone asks nothing
  auto maybe = conflict(UnsavedIndicator::maybeUnsaved);
  auto edited = conflict(UnsavedIndicator::definitelyUnsaved);
  auto failed = conflict(UnsavedIndicator::clean, true);
  auto mayClose = conflict(UnsavedIndicator::clean, false, true);
  // The two groups are interleaved on purpose: each result must list its members in this order, so
  // clean comes before pinned and maybe before failed.
  std::vector<SpaceConflict> all{maybe, clean, failed, pinned, mayClose, edited};

  EXPECT_EQ(R::conflictsSafeToMove(all), (std::vector<SpaceConflict>{clean, pinned}));
  EXPECT_EQ(R::conflictsNeedingConfirmation(all), (std::vector<SpaceConflict>{maybe, failed, mayClose, edited}));
}

TEST(SpaceConflictModel, IdentityLabelsAndWhatChanges) {
  auto a = conflict(UnsavedIndicator::clean);
  auto b = a;
  b.id = Uuid::random();
  EXPECT_NE(a, b);  // same application and Desktop, different conflicts
  b = a;
  // Equality follows the id; a different name does not make it another conflict.
  b.appName = "renamed";
  EXPECT_EQ(a, b);

  EXPECT_EQ(label(UnsavedIndicator::clean), "");
  EXPECT_EQ(label(UnsavedIndicator::maybeUnsaved), "May have running processes or unsaved state");
  EXPECT_EQ(label(UnsavedIndicator::definitelyUnsaved), "Has unsaved changes");
  EXPECT_EQ(RelaunchResult::relaunchFailed("x"), RelaunchResult::relaunchFailed("x"));
  EXPECT_NE(RelaunchResult::relaunchFailed("x"), RelaunchResult::relaunchFailed("y"));
  EXPECT_NE(RelaunchResult::of(RelaunchResult::Kind::declined), RelaunchResult::of(RelaunchResult::Kind::relaunched));

  SpaceConflict c;
  c.displayUUID = "D";
  c.currentSpaceID = 5;
  c.targetSpaceID = 6;
  c.targetSpaceIndex = 2;
  // Without a known current display there is no change of monitor to report, although the target
  // display is set.
  EXPECT_FALSE(c.changesMonitor());
  EXPECT_TRUE(c.changesDesktop());  // unknown current number
  c.currentSpaceIndex = 2;
  // The ids 5 and 6 differ, yet both Desktops carry number 2, and the numbers decide.
  EXPECT_FALSE(c.changesDesktop());  // same number on another display's list
  c.currentDisplayUUID = "E";
  EXPECT_TRUE(c.changesMonitor());
}

// ---- probes ----

TEST(ConflictProbes, MonitorLabels) {
  ConflictWorld w;
  auto& r = *w.resolver;
  EXPECT_EQ(r.primaryMonitorLabel(), "Monitor 1");

  // The label's number comes from the one "Monitor N" parser; here only which display it names.
  // Workspaces never store the monitor preferences' " (Main)" suffix: such a label names no display.
  struct Case {
    const char* label;
    std::optional<std::string> display;
  };
  // The world has two displays, so numbers 0, -1 and 3 name none. A plus sign is accepted, while a
  // doubled or trailing space, a word for the number or another prefix gives no display.
  std::vector<Case> cases{
      {"Monitor 1", kDisplayA}, {"Monitor 2", kDisplayB}, {"Monitor +2", kDisplayB}, {"Monitor 2 (Main)", {}},
      {"Monitor 0", {}},        {"Monitor -1", {}},       {"Monitor 3", {}},         {"Monitor  2 ", {}},
      {"Any Monitor", {}},      {"Display 1", {}},        {"Monitor two", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(r.displayUUIDForMonitorLabel(c.label), c.display) << c.label;
  EXPECT_EQ(r.monitorNumberForDisplayUUID(kDisplayB), 2);
  EXPECT_EQ(r.monitorNumberForDisplayUUID("elsewhere"), std::nullopt);
}

TEST(ConflictProbes, MonitorLabelsFollowTheDisplayList) {
  ConflictWorld w;
  // The focused window on B makes B the primary (main) display.
  w.windows.addWindow({.number = 9, .pid = 9, .frame = {2000, 100, 300, 300}});
  w.windows.activate(9);
  // A display without a number is never matched.
  auto list = w.displays.displays();
  list[0].displayID = 0;
  w.displays.setDisplays(list);
  // Work queued by the display change has to run before the resolver is asked, or it could still
  // answer from the old list.
  w.main.runUntilIdle();
  EXPECT_EQ(w.resolver->primaryMonitorLabel(), "Monitor 2");
  EXPECT_EQ(w.resolver->monitorNumberForDisplayUUID(kDisplayA), std::nullopt);
  EXPECT_EQ(w.resolver->displayUUIDForMonitorLabel("Monitor 1"), std::nullopt);

  // With no display left the label falls back to "Monitor 1" instead of being empty.
  w.displays.setDisplays({});
  w.main.runUntilIdle();
  EXPECT_EQ(w.resolver->primaryMonitorLabel(), "Monitor 1");
}

TEST(ConflictProbes, EffectiveBindingKeepsCaptureAuthorityOnlyWhileLayoutsMatch) {
  std::vector<SpaceLayout> layouts{layoutOf("D", 1, {"a"}), layoutOf("D", 2, {"b"})};
  // One fixed date for all bindings, so the comparisons below turn on uuid, id and source and not
  // on the time.
  const Date bound = Date::fromReferenceSeconds(5);
  SpaceBinding captured{"U1", 41, SpaceBindingSource::capture, bound};
  DeviceSpaceMap map;
  map.displayUUID = "D";
  map.bindings[1] = captured;
  map.spaceIDsByIndex[1] = 41;
  // Taken from the very layouts passed in below, so the stored fingerprint matches until a test
  // step changes one of the two.
  map.layoutFingerprint = SpaceTargetResolver::layoutFingerprint(layouts, "D");
  BrowserProfile maps;
  maps.spaceMapsByDisplay = std::map<std::string, DeviceSpaceMap>{{"D", map}};
  SpaceTargetResolver::InferredBindings inferred{{"D", {{2, {"U2", 42, SpaceBindingSource::inferred, bound}}}}};

  // Desktop 1 has a stored binding whose fingerprint matches, so it comes back unchanged. Desktop
  // 2 has none and takes the inferred U2; Desktop 3 and display E have neither.
  EXPECT_EQ(R::effectiveBinding("D", 1, maps, layouts, inferred), captured);
  EXPECT_EQ(R::effectiveBinding("D", 2, maps, layouts, inferred)->uuid, "U2");
  EXPECT_EQ(R::effectiveBinding("D", 3, maps, layouts, inferred), std::nullopt);
  EXPECT_EQ(R::effectiveBinding("E", 1, maps, layouts, inferred), std::nullopt);

  auto demoted = captured;
  demoted.source = SpaceBindingSource::inferred;
  auto changed = layouts;
  // The new window is on Desktop 2, but the fingerprint covers the whole display, so the binding
  // of Desktop 1 loses its capture source too. Its uuid U1 and id 41 stay usable.
  changed[1].windowPlacements.push_back({"c", ""});
  EXPECT_EQ(R::effectiveBinding("D", 1, maps, changed, inferred), demoted);
  (*maps.spaceMapsByDisplay)["D"].layoutFingerprint.reset();
  // A missing fingerprint counts as a mismatch: nothing proves that the layouts are still those of
  // the capture.
  EXPECT_EQ(R::effectiveBinding("D", 1, maps, layouts, inferred), demoted);

  // The fingerprint was cleared above and the stored id still comes back, so this lookup does not
  // depend on it. The last case has no maps at all, which must be handled like a missing display.
  EXPECT_EQ(R::storedSpaceID("D", 1, maps), 41u);
  EXPECT_EQ(R::storedSpaceID("D", 2, maps), std::nullopt);
  EXPECT_EQ(R::storedSpaceID("E", 1, maps), std::nullopt);
  EXPECT_EQ(R::storedSpaceID("D", 1, BrowserProfile{}), std::nullopt);
}

TEST(ConflictProbes, CurrentDisplayIsUnderTheFirstWindowLargeEnough) {
  ConflictWorld w;
  platform::RunningApplication app{.pid = 5};
  R::Evidence evidence;
  // Each of these windows falls one point short on one side: 99 wide, then 99 high. Both sides
  // must reach 100, so neither says where the application is.
  evidence[5].entries = {{{100, 100, 99, 500}, true, 1}, {{100, 100, 500, 99}, true, 2}};
  EXPECT_EQ(w.resolver->currentDisplay(app, evidence), std::nullopt);
  // Exactly 100 by 100 is enough. It is listed before the larger window on display A, so the first
  // fit wins and not the biggest, and x 2500 puts it on display B, monitor 2.
  evidence[5].entries.push_back({{2500, 300, 100, 100}, false, 3});
  evidence[5].entries.push_back({{100, 100, 800, 600}, true, 4});
  EXPECT_EQ(w.resolver->currentDisplay(app, evidence), (std::pair<std::string, int>{kDisplayB, 2}));
  EXPECT_EQ(w.resolver->currentDisplay({.pid = 6}, evidence), std::nullopt);
}

TEST(ConflictProbes, QuitRiskIsCleanOnlyWhenTheWindowsSayNothingIsUnsaved) {
  struct Case {
    const char* name;
    std::string bundle;
    std::optional<bool> edited;  // absent: cannot be told
    bool children;
    UnsavedIndicator expected;
  };
  // The first case has every sign at once, and the edited document outranks the terminal identity
  // and the child process. The next three each show one weaker sign, which is enough for "maybe";
  // clean needs all of them absent.
  std::vector<Case> cases{
      {"editor with an edited document", "com.apple.Terminal", true, true, UnsavedIndicator::definitelyUnsaved},
      {"terminal with nothing edited", "com.apple.Terminal", false, false, UnsavedIndicator::maybeUnsaved},
      {"application with a child process", "org.ex.app", false, true, UnsavedIndicator::maybeUnsaved},
      {"application whose windows cannot be asked", "org.ex.app", std::nullopt, false, UnsavedIndicator::maybeUnsaved},
      {"nothing suggests a loss", "org.ex.app", false, false, UnsavedIndicator::clean},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConflictWorld w;
    w.edited[5] = c.edited;
    // Takes the entry out again, so that the process is missing from the table rather than present
    // with an empty value.
    if (!c.edited) w.edited.erase(5);
    if (c.children) w.processes.parents.insert(5);
    EXPECT_EQ(w.resolver->unsavedIndicator({.pid = 5, .appIdentity = c.bundle}), c.expected);
  }
  // The platform default: other programs' windows cannot be asked, so nothing is ever clean.
  ConflictWorld w;
  SpaceConflictResolver plain(w.service, kOwnBundle,
                              {w.running, w.windows, w.displays, *w.monitors, w.processes, *w.settings, w.clock, w.main,
                               w.evidenceQueue, w.environment().appIdentityForPath});
  // The same application was clean in the last case above; here the unanswerable question about
  // its windows alone turns it into "maybe".
  EXPECT_EQ(plain.unsavedIndicator({.pid = 5, .appIdentity = "org.ex.app"}), UnsavedIndicator::maybeUnsaved);
  EXPECT_EQ(plain.knownStateful().size(), 14u);
  EXPECT_TRUE(plain.stubbornAppleApps().empty());
  EXPECT_EQ(plain.relaunchSettleTimeout(), 6.0);
}

// ---- window evidence ----

TEST(WindowEvidence, SortsEachWindowsDesktopIntoCredibleOrOther) {
  ConflictWorld w;
  // Process 1: a small panel on 11 (never credible) and real windows on 12 and 13; the front window
  // 104 shows on every Desktop, counts for the first one listed (11) and is the representative.
  w.window(1, 101, 11, {0, 0, 150, 80});
  w.window(1, 102, 12, {0, 0, 800, 600});
  w.window(1, 103, 13, {0, 0, 800, 600});
  w.window(1, 104, 11, {0, 0, 800, 600});
  // Replaces the single Desktop 11 given to window 104 one line up.
  w.service.stubbedSpacesForWindow[104] = {11, 12, 13};
  // Process 2: only panels. Process 3: no windows. Process 4: a window the service cannot place.
  w.window(2, 201, 12, {0, 0, 150, 80});
  w.window(4, 401, 12);
  w.service.stubbedSpacesForWindow.erase(401);

  auto evidence = R::computeEvidence({1, 2, 3, 4}, w.service, w.windows, {{0, 0, 1920, 1080}}, 1080);
  ASSERT_EQ(evidence.size(), 4u);
  EXPECT_EQ(evidence[1].credibleIDs, (std::set<SpaceID>{11, 12, 13}));
  // Desktop 11 is in both sets: the panel 101 files it here, the real window 104 files it as
  // credible. Code that reads the sets must not take them as disjoint.
  EXPECT_EQ(evidence[1].otherIDs, (std::set<SpaceID>{11}));
  EXPECT_EQ(evidence[1].representativeSpaceID, 11u);
  EXPECT_EQ(evidence[1].entries.size(), 4u);
  EXPECT_TRUE(evidence[2].credibleIDs.empty());
  EXPECT_EQ(evidence[2].otherIDs, (std::set<SpaceID>{12}));
  // Panels give no representative Desktop, even when they are all a process has.
  EXPECT_EQ(evidence[2].representativeSpaceID, std::nullopt);
  // A process without windows still gets an entry, a default one, so the result has four.
  EXPECT_EQ(evidence[3], R::WindowEvidence{});
  EXPECT_TRUE(evidence[4].credibleIDs.empty() && evidence[4].otherIDs.empty());
}

TEST(WindowEvidence, HiddenWindowsSmallerThanTheReferenceCountOnlyWhenOrderedIn) {
  ConflictWorld w;
  w.window(1, 11, 11, {0, 0, 1000, 800});         // the reference window, on screen
  w.window(1, 12, 12, {0, 0, 400, 300}, false);   // smaller, hidden
  w.window(1, 13, 13, {0, 0, 400, 300}, false);   // smaller, hidden, but ordered in
  w.window(1, 14, 14, {0, 0, 1000, 800}, false);  // hidden, as large as the reference
  // Only 12 and 13 are given an ordered-in answer here. Window 14 needs none, since its size
  // already makes it credible, while 12 and 13 have the same size and differ in this answer alone.
  w.service.stubbedWindowIsOrderedIn[12] = false;
  w.service.stubbedWindowIsOrderedIn[13] = true;
  auto evidence = R::computeEvidence({1}, w.service, w.windows, {{0, 0, 1920, 1080}}, 1080);
  EXPECT_EQ(evidence[1].credibleIDs, (std::set<SpaceID>{11, 13, 14}));
  EXPECT_EQ(evidence[1].otherIDs, (std::set<SpaceID>{12}));
}

// Records the thread each window lookup runs on.
class ThreadRecordingSpaces : public MockSpacesService {
 public:
  std::vector<std::thread::id> threads;
  // Notes the thread and then answers as the mock does. The list has no lock: the test reads it
  // once the evidence has been handed back, when the lookups are over.
  std::optional<std::vector<SpaceID>> spacesForWindow(WindowNumber window) override {
    threads.push_back(std::this_thread::get_id());
    return MockSpacesService::spacesForWindow(window);
  }
};

TEST(WindowEvidence, GatheredOffTheMainThreadAndHandedBackOnIt) {
  ConflictWorld w;
  ThreadRecordingSpaces spaces;
  spaces.stubbedSpacesForWindow[50] = {12};
  SpaceConflictResolver resolver(spaces, kOwnBundle, w.environment());
  w.run(5, "org.ex.editor", "Editor");
  w.windows.addWindow({.number = 50, .pid = 5, .frame = {0, 0, 800, 600}});
  // Process 6 has a window but no application identity, so it is left out of the evidence and its
  // window 60 is not looked up. That is why one result and one recorded thread are expected.
  w.running.add({.pid = 6, .localizedName = "no identity"});
  w.windows.addWindow({.number = 60, .pid = 6, .frame = {0, 0, 800, 600}});

  std::optional<R::Evidence> result;
  resolver.gatherWindowEvidence({{0, 0, 1920, 1080}}, 1080, [&](R::Evidence e) { result = std::move(e); });
  EXPECT_FALSE(result);  // nothing comes back until the main thread runs
  // The lookups run on a real background queue, so this waits for the hand-back instead of
  // draining the executor once.
  ASSERT_TRUE(w.main.runUntil([&] { return result.has_value(); }));
  ASSERT_EQ(result->size(), 1u);
  EXPECT_EQ(result->at(5).representativeSpaceID, 12u);
  ASSERT_EQ(spaces.threads.size(), 1u);
  EXPECT_NE(spaces.threads[0], std::this_thread::get_id());
}

TEST(WindowEvidence, AccessibilityErrorTexts) {
  EXPECT_EQ(R::describeWindowError(-25211), "apiDisabled (accessibility permission missing)");
  EXPECT_EQ(R::describeWindowError(-25204), "cannotComplete (app busy/unresponsive)");
  EXPECT_EQ(R::describeWindowError(0), "success");
  // A code without a text keeps its number in the message, so the log still tells which one it
  // was.
  EXPECT_EQ(R::describeWindowError(-1), "unknown(-1)");
}

}  // namespace
}  // namespace lw
