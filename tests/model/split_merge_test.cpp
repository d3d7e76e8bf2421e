/*
 * Splits a BrowserProfile into a synced half and a device overlay with splitForSync, joins them
 * again with fromSyncable, and checks what each half holds and what comes back. The overlay keeps
 * what belongs to one computer, such as saved window geometry, monitors and Space maps, in entries
 * found by the id of the item they belong to. The synced half decides which groups, applications
 * and arrangements exist; the overlay only adds to them. The tests cover the full round trip, a
 * workspace without browsers, a missing or stray overlay, and items that share an id.
 */
#include <gtest/gtest.h>

#include "base/json.h"
#include "json_checks.h"
#include "model/browser_profile.h"
#include "sample_workspace.h"

namespace lw {
namespace {

using testing::fixedId;
using testing::richWorkspace;

TEST(SplitAndMerge, RichWorkspaceSurvivesSplitJsonReadAndMerge) {
  BrowserProfile original = richWorkspace();
  auto [synced, overlay] = original.splitForSync();

  // Through the two files' JSON text, as the store writes and reads them.
  auto syncedBack =
      json::decodeText<std::vector<SyncableProfile>>(json::dumpCompact(json::encode(std::vector{synced})));
  // Overlays are keyed by profile id, so the test looks its own one up with original.id instead of
  // by position.
  auto overlayBack = json::decodeText<std::map<Uuid, DeviceOverlay>>(
      json::dumpCompact(json::encode(std::map<Uuid, DeviceOverlay>{{original.id, overlay}})));
  // Stops the test here on a wrong count, since the lines below use element 0.
  ASSERT_EQ(syncedBack.size(), 1u);
  EXPECT_EQ(syncedBack[0], synced);
  EXPECT_EQ(overlayBack.at(original.id), overlay);

  // Merges the halves that were read back, not those from the split, so a value lost in the JSON
  // text would show up as a difference here.
  BrowserProfile merged = BrowserProfile::fromSyncable(syncedBack[0], overlayBack.at(original.id));
  EXPECT_EQ(merged, original);
  EXPECT_EQ(std::hash<BrowserProfile>{}(merged), std::hash<BrowserProfile>{}(original));
  // The sorted-keys payload reads back to the same synced half.
  EXPECT_EQ(json::decodeText<SyncableProfile>(synced.sortedKeysJson()), synced);
}

TEST(SplitAndMerge, HalvesHoldWhatBelongsToThem) {
  BrowserProfile p = richWorkspace();
  auto [s, o] = p.splitForSync();
  // Single-browser fields and the overlay's saved geometry come from the first group only.
  EXPECT_EQ(s.browserType, BrowserType::firefox);
  EXPECT_EQ(s.profileDirectory, "default-release");
  EXPECT_EQ(s.urls, p.browsers[0].urls());
  EXPECT_EQ(s.windowArrangement, WindowArrangement::leftHalf);
  EXPECT_EQ(s.preferredMonitor, "Monitor 2");
  EXPECT_EQ(s.preferredDesktop, 2);
  EXPECT_EQ(o.savedWindowPosition, (Point{10, 20}));
  EXPECT_EQ(o.savedWindowSize, (Size{1280, 800}));
  // One entry per group, keyed by group id: 10 for Firefox and 11 for Chrome.
  EXPECT_EQ(o.browserGroupOverlays.size(), 2u);
  EXPECT_EQ(o.browserGroupOverlays.at(fixedId(11)).savedWindowSize, (Size{800, 600}));
  // Every application has an entry, also one with nothing saved.
  EXPECT_EQ(o.applicationOverlays.at(fixedId(23)), ApplicationOverlay{});
  EXPECT_EQ(s.browsers[0].windowURLs, p.browsers[0].windowURLs());
  // An inactive arrangement gets an entry too, holding false, rather than being left out.
  EXPECT_EQ(o.monitorArrangementOverlays.at(fixedId(61)).isActive, false);
  // The split leaves the policy unset, so a caller that wants to keep one must carry it over
  // itself.
  EXPECT_FALSE(o.spaceConflictPolicy);
  // The layouts go to the synced half, while the maps with the Space ids of this computer's
  // displays go to the overlay.
  EXPECT_EQ(s.spaceLayouts, p.spaceLayouts);
  EXPECT_EQ(o.spaceMapsByDisplay, p.spaceMapsByDisplay);
}

TEST(SplitAndMerge, WorkspaceWithoutBrowsers) {
  BrowserProfile p;
  p.name = "Empty";
  auto [s, o] = p.splitForSync();
  EXPECT_TRUE(s.browsers.empty());
  // With no first group to copy from, the single-browser fields get their neutral values, and "Any
  // Monitor" stands for no preference.
  EXPECT_EQ(s.browserType, BrowserType::none);
  EXPECT_EQ(s.profileDirectory, "");
  EXPECT_TRUE(s.urls.empty());
  EXPECT_EQ(s.windowArrangement, WindowArrangement::none);
  EXPECT_EQ(s.preferredMonitor, "Any Monitor");
  EXPECT_FALSE(s.preferredDesktop);
  EXPECT_FALSE(o.savedWindowPosition || o.savedWindowSize);
  EXPECT_TRUE(o.browserGroupOverlays.empty());
  EXPECT_EQ(BrowserProfile::fromSyncable(s, o), p);
}

TEST(SplitAndMerge, MergeWithoutOverlayOrWithStrayEntries) {
  BrowserProfile p = richWorkspace();
  auto [s, o] = p.splitForSync();

  // Called without an overlay, the merge still builds every synced item but leaves the device-held
  // values unset or empty, the active arrangement included.
  BrowserProfile bare = BrowserProfile::fromSyncable(s);
  for (const auto& a : bare.applications)
    EXPECT_FALSE(a.savedWindowPosition || a.savedWindowSize || a.savedWindowFrames);
  for (const auto& g : bare.browsers) EXPECT_FALSE(g.savedWindowPosition || g.savedWindowSize);
  for (const auto& m : bare.monitorArrangements) {
    EXPECT_TRUE(m.monitors.empty() && m.windowPlacements.empty() && m.browserWindowPlacements.empty());
    EXPECT_FALSE(m.isActive);
  }
  EXPECT_FALSE(bare.activeMonitorArrangementId);
  EXPECT_TRUE(bare.savedMonitorContexts.empty());
  EXPECT_FALSE(bare.spaceMapsByDisplay);
  EXPECT_EQ(bare.browsers[0].windowURLs(), p.browsers[0].windowURLs());  // built whole, not reset

  // Adds three things the merge must ignore: an entry for id 999, which no application has, a
  // policy, and a position at the top level. Firefox keeps 10, 20 because its position comes from
  // its own group entry, not from the top-level -5, -5.
  DeviceOverlay stray = o;
  stray.applicationOverlays[fixedId(999)] = ApplicationOverlay{Point{1, 1}, std::nullopt, std::nullopt};
  stray.spaceConflictPolicy = SpaceConflictPolicy::alwaysMoveAll;
  stray.savedWindowPosition = Point{-5, -5};
  BrowserProfile merged = BrowserProfile::fromSyncable(s, stray);
  EXPECT_EQ(merged, p);
  EXPECT_EQ(merged.splitForSync().second, o);  // no trace of the stray entry, the policy or the position

  // The synced part's own single-browser fields are never read back.
  SyncableProfile safariOnly = s;
  // The overlay still has entries for ids 10 and 11, but neither they nor the Safari type create a
  // group.
  safariOnly.browsers.clear();
  safariOnly.browserType = BrowserType::safari;
  EXPECT_TRUE(BrowserProfile::fromSyncable(safariOnly, o).browsers.empty());
}

TEST(SplitAndMerge, DuplicateIdsDoNotStopTheSplit) {
  BrowserProfile p = richWorkspace();
  // Gives the second item of each kind the id of the first. The synced lists keep both items,
  // while the overlay maps have room for one entry per id, hence 2 against 1 below.
  p.applications[1].id = p.applications[0].id;
  p.browsers[1].id = p.browsers[0].id;
  p.monitorArrangements[1].id = p.monitorArrangements[0].id;
  auto [s, o] = p.splitForSync();
  EXPECT_EQ(s.applications.size(), 2u);
  EXPECT_EQ(o.applicationOverlays.size(), 1u);
  EXPECT_EQ(o.browserGroupOverlays.size(), 1u);
  EXPECT_EQ(o.monitorArrangementOverlays.size(), 1u);
  // The merge gives the one entry to both items.
  BrowserProfile merged = BrowserProfile::fromSyncable(s, o);
  // Before the split one application had two frames and the other none. The test asks only that
  // both now agree, not which of the two values was kept.
  EXPECT_EQ(merged.applications[0].savedWindowFrames, merged.applications[1].savedWindowFrames);
  EXPECT_EQ(merged.browsers[0].savedWindowSize, merged.browsers[1].savedWindowSize);
}

}  // namespace
}  // namespace lw
