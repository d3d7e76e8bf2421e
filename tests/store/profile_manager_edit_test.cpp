/*
 * Checks edits to the stored workspaces: adding, updating, renaming, deleting, applying changes
 * that come from sync, and replacing a workspace with a capture. A typical test writes a starting
 * file, builds the store from it, makes an edit, then compares the list in memory, the files on
 * disk and the recorders for hotkeys, analytics and sync. The files are already written when an
 * edit returns, whereas analytics events arrive only once the main thread runs. Tests therefore
 * call runUntilIdle() before they count events or sync calls.
 */
#include "base/log.h"
#include "store/store_fixture.h"

namespace lw::testing {
namespace {

using ProfileManagerEdits = StoreFixture;

SpaceLayout layout(std::string display, std::int64_t index, std::string bundle) {
  SpaceLayout l;
  l.displayIdentity = std::move(display);
  l.spaceIndex = index;
  l.windowPlacements.push_back({std::move(bundle), ""});
  return l;
}

DeviceSpaceMap spaceMap(std::string display, std::int64_t count) {
  DeviceSpaceMap m;
  m.displayUUID = std::move(display);
  m.lastSeenSpaceCount = count;
  return m;
}

TEST_F(ProfileManagerEdits, CreationPropertiesTable) {
  BrowserProfile bare = workspace("Bare");
  BrowserProfile rich = workspace("Rich");
  // This has to come first: a new workspace has no browser group, and setting the type creates the
  // one that browsers[0] refers to.
  rich.setBrowserType(BrowserType::firefox);
  rich.browsers[0].setURLs({"https://a.example", "https://b.example"});
  BrowserGroup second;
  second.browserType = BrowserType::chrome;
  // Three more URLs that must not be counted: the expected url_count is 2, not 5, while
  // browser_count is 2 for both groups.
  second.setURLs({"https://c.example", "https://d.example", "https://e.example"});
  rich.browsers.push_back(second);
  rich.applications.resize(3);
  rich.environmentCredentials.push_back(AppOption{Uuid::random(), "TOKEN", AppOptionType::secretField, "x", true});
  rich.hotkeyEnabled = true;
  rich.monitorArrangements.resize(1);

  struct Case {
    const char* name;
    BrowserProfile profile;
    WorkspaceCreationSource source;
    // Values are spelled with their exact types because a property holds one of several types, and
    // two are equal only if the held type matches too.
    AnalyticsProperties expected;
  } cases[] = {
      {"no browser groups",
       bare,
       WorkspaceCreationSource::onboarding,
       {{"creation_source", std::string("onboarding")},
        {"browser_type", std::string("No Browser Selected")},
        {"browser_count", std::int64_t{0}},
        {"url_count", std::int64_t{0}},
        {"app_count", std::int64_t{0}},
        {"has_terminal_env_vars", false},
        {"has_hotkey", false},
        {"has_monitor_config", false}}},
      {"url_count counts the first group only",
       rich,
       WorkspaceCreationSource::capture,
       {{"creation_source", std::string("capture")},
        {"browser_type", std::string("Firefox")},
        {"browser_count", std::int64_t{2}},
        {"url_count", std::int64_t{2}},
        {"app_count", std::int64_t{3}},
        {"has_terminal_env_vars", true},
        {"has_hotkey", true},
        {"has_monitor_config", true}}},
  };
  // Both cases share this store, so each checks the last workspace in the list and clears the
  // recorded events first.
  auto store = makeStore();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    analytics.events.clear();
    store->addProfile(c.profile, c.source);
    EXPECT_EQ(store->profiles().back(), c.profile);
    EXPECT_EQ(syncedOnDisk().back().id, c.profile.id);
    EXPECT_TRUE(analytics.events.empty()) << "tracked after the operation returns";
    mainThread.runUntilIdle();
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].name, "workspace_created");
    EXPECT_EQ(analytics.events[0].properties, c.expected);
  }
}

TEST_F(ProfileManagerEdits, CreateNewProfileTwiceGivesTwoDefaultsAndSelectsTheSecond) {
  auto store = makeStore();
  store->createNewProfile();
  store->createNewProfile();
  ASSERT_EQ(store->profiles().size(), 2u);
  // These refer into the store's own list, so nothing may add or remove a workspace while they are
  // in use.
  const auto& first = store->profiles()[0];
  const auto& second = store->profiles()[1];
  // Same name and same defaults: only the id tells the two apart, so ids must never be taken from
  // the name.
  EXPECT_NE(first.id, second.id);
  for (const auto* p : {&first, &second}) {
    EXPECT_EQ(p->name, "New Workspace");
    EXPECT_EQ(p->iconSymbol, "🆕");
    EXPECT_EQ(p->profileColor, ProfileColor::blue);
    EXPECT_EQ(p->terminalSettings.shellType, ShellType::zsh);
    EXPECT_TRUE(p->browsers.empty());
  }
  EXPECT_EQ(store->selectedProfileId(), second.id);
  // The selection is written to the settings at once, not only held in memory.
  EXPECT_EQ(settings->string("SelectedProfileId"), second.id.str());
  mainThread.runUntilIdle();
  EXPECT_EQ(analytics.events.size(), 2u);
  EXPECT_EQ(std::get<std::string>(analytics.events[0].properties.at("creation_source")), "manual");
}

TEST_F(ProfileManagerEdits, UpdateKeepsStoredLayoutsOrTakesASnapshot) {
  // The three layouts differ in index (1 stored, 2 edited, 3 live), so the result shows which
  // source won.
  const SpaceLayout storedLayout = layout("D1", 1, "org.example.Stored");
  const SpaceLayout editedLayout = layout("D1", 2, "org.example.Edited");
  const SpaceLayout liveLayout = layout("D1", 3, "org.example.Live");
  // A space count of 9 marks the edit's maps and 3 the live ones.
  const auto editedMaps = std::map<std::string, DeviceSpaceMap>{{"D1", spaceMap("D1", 9)}};
  const auto liveMaps = std::map<std::string, DeviceSpaceMap>{{"D1", spaceMap("D1", 3)}};

  struct Case {
    const char* name;
    std::optional<std::vector<SpaceLayout>> stored;
    std::vector<SpaceLayout> live;
    // The edit's own layouts are expected in no case: the result is the stored ones, the
    // snapshot's or none.
    std::optional<std::vector<SpaceLayout>> expectedLayouts;
    // Maps come from the snapshot only when it also delivered layouts. In the last case it offers
    // maps without layouts, and the edit's maps stay.
    std::map<std::string, DeviceSpaceMap> expectedMaps;
    // Stored layouts make a snapshot needless, so the first case must not take one.
    int expectedSnapshots;
  } cases[] = {
      {"stored layouts win, maps are the edit's",
       std::vector<SpaceLayout>{storedLayout},
       {liveLayout},
       std::vector<SpaceLayout>{storedLayout},
       editedMaps,
       0},
      {"no stored layouts: the snapshot's layouts and maps",
       std::nullopt,
       {liveLayout},
       std::vector<SpaceLayout>{liveLayout},
       liveMaps,
       1},
      {"empty stored layouts count as none",
       std::vector<SpaceLayout>{},
       {liveLayout},
       std::vector<SpaceLayout>{liveLayout},
       liveMaps,
       1},
      {"empty snapshot: no layouts, the edit's maps", std::nullopt, {}, std::nullopt, editedMaps, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case wrote, overlay included, so that no stored layouts carry over.
    fs::remove_all(dataDir());
    BrowserProfile p = workspace("P");
    p.spaceLayouts = c.stored;
    writeStore({p});
    snapshotLayouts = c.live;
    snapshotMaps = liveMaps;
    snapshotCount = 0;
    auto store = makeStore();

    // Starting from a copy of the stored workspace keeps the id, by which updateProfile() finds
    // what to replace.
    BrowserProfile edited = *store->profile(p.id);
    edited.name = "Edited";
    edited.spaceLayouts = std::vector<SpaceLayout>{editedLayout};
    edited.spaceMapsByDisplay = editedMaps;
    store->updateProfile(edited);

    const BrowserProfile& now = *store->profile(p.id);
    EXPECT_EQ(now.name, "Edited");
    EXPECT_EQ(now.spaceLayouts, c.expectedLayouts);
    EXPECT_EQ(now.spaceMapsByDisplay, c.expectedMaps);
    EXPECT_EQ(snapshotCount, c.expectedSnapshots);
    EXPECT_EQ(syncedOnDisk()[0].name, "Edited");
  }
}

TEST_F(ProfileManagerEdits, UpdateOrRenameOfAnUnknownIdDoesNothingAtAll) {
  auto store = makeStore();
  store->createNewProfile();
  const std::string before = read(syncableFile());
  // Creating the workspace may refresh hotkeys and write log lines, so the list is emptied and the
  // capture started only now. What follows then belongs to the two calls with unknown ids.
  hotkeys.refreshes.clear();
  log::Capture capture;
  store->updateProfile(workspace("Stranger"));
  store->renameProfile(Uuid::random(), "Nobody");
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_TRUE(hotkeys.refreshes.empty());
  // Comparing the bytes also rules out a needless rewrite with different content.
  EXPECT_EQ(read(syncableFile()), before);
}

TEST_F(ProfileManagerEdits, RenameStoresTheTextExactly) {
  auto store = makeStore();
  store->createNewProfile();
  const Uuid id = store->profiles()[0].id;
  // An empty name is accepted as it is, with no trimming and no default put in its place.
  store->renameProfile(id, "");
  EXPECT_EQ(store->profile(id)->name, "");
  EXPECT_EQ(syncedOnDisk()[0].name, "");
}

TEST_F(ProfileManagerEdits, DeleteClearsASelectionThereTracksAndTellsSync) {
  settings->setBool("CloudKitSyncEnabled", true);
  BrowserProfile a = workspace("A"), b = workspace("B");
  a.setBrowserType(BrowserType::safari);
  writeStore({a, b});
  auto store = makeStore();
  // Selection and policy are set first so the deletion has both a selection and an overlay entry
  // to remove.
  store->setSelectedProfileId(a.id);
  store->setSpaceConflictPolicy(SpaceConflictPolicy::alwaysMoveAll, a.id);

  store->deleteProfile(a);
  EXPECT_EQ(store->profiles().size(), 1u);
  EXPECT_EQ(store->selectedProfileId(), std::nullopt);
  // The key itself must be gone; an empty value left behind would still count as contained.
  EXPECT_FALSE(settings->contains("SelectedProfileId"));
  EXPECT_EQ(overlaysOnDisk().count(a.id), 0u) << "the overlay goes with the workspace";
  mainThread.runUntilIdle();
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0],
            (RecordingAnalytics::Event{"workspace_deleted", {{"browser_type", std::string("Safari")}}}));
  // The sync engine gets the id alone, which is enough to delete the workspace elsewhere.
  EXPECT_EQ(syncEngine.deletions, std::vector<Uuid>{a.id});

  // Deleting another workspace leaves the selection alone; with sync off the deletion is still
  // recorded, to be sent once sync is on again.
  settings->setBool("CloudKitSyncEnabled", false);
  // B is selected so that the next deletion, of a workspace with a different id, shows that the
  // selection is cleared only on a match.
  store->setSelectedProfileId(b.id);
  store->deleteProfile(workspace("Never stored"));
  mainThread.runUntilIdle();
  EXPECT_EQ(store->selectedProfileId(), b.id);
  EXPECT_EQ(syncEngine.deletions.size(), 2u);
  EXPECT_EQ(analytics.events.size(), 2u) << "a deletion is tracked even when nothing was stored";
}

TEST_F(ProfileManagerEdits, RemoteChangesNeverGoBackToSync) {
  settings->setBool("CloudKitSyncEnabled", true);
  BrowserProfile a = workspace("A"), b = workspace("B");
  ApplicationInfo app;
  app.name = "Editor";
  // The window position and the space map below belong to this machine; the merge has to keep them
  // when the incoming copy has none.
  app.savedWindowPosition = Point{5, 6};
  a.applications.push_back(app);
  a.spaceMapsByDisplay = std::map<std::string, DeviceSpaceMap>{{"D1", spaceMap("D1", 2)}};
  writeStore({a, b});
  auto store = makeStore();
  store->setSelectedProfileId(b.id);
  bool flagSeenInside = false;
  // The flag is true only while the change is being applied, so it has to be sampled inside the
  // notification; after the call it already reads false.
  auto sub = store->observeDidChange([&](ProfileManager::Property p) {
    if (p == ProfileManager::Property::profiles) flagSeenInside = store->isApplyingRemoteChange();
  });
  // Recording a shortcut must not hold back the refresh here, or hotkeys would keep pointing at
  // the old list after a remote change.
  hotkeys.recording = true;
  hotkeys.refreshes.clear();

  // A known workspace is replaced in place and keeps this machine's state.
  BrowserProfile remoteA = a;
  remoteA.name = "A from elsewhere";
  remoteA.applications[0].savedWindowPosition = std::nullopt;
  // Only the first half of the split is passed on, as sync would deliver it, without the part that
  // stays on this machine.
  store->applyRemoteProfile(remoteA.splitForSync().first);
  EXPECT_TRUE(flagSeenInside);
  EXPECT_FALSE(store->isApplyingRemoteChange());
  EXPECT_EQ(store->profiles()[0].name, "A from elsewhere");
  EXPECT_EQ(store->profiles()[0].applications[0].savedWindowPosition, (Point{5, 6}));
  EXPECT_EQ(store->profiles()[0].spaceMapsByDisplay, a.spaceMapsByDisplay);

  // A new one is appended.
  BrowserProfile c = workspace("C");
  store->applyRemoteProfile(c.splitForSync().first);
  EXPECT_EQ(store->profiles().back().id, c.id);

  // Deleting the selected one clears the selection and its overlay.
  store->applyRemoteDeletion(store->profiles()[1].id);  // an id that lives in the list it changes
  EXPECT_FALSE(store->isApplyingRemoteChange());
  EXPECT_EQ(store->selectedProfileId(), std::nullopt);
  // The overlay entry has to go from memory and from disk, or the file would keep state for a
  // workspace that no longer exists.
  EXPECT_EQ(store->deviceOverlays().count(b.id), 0u);
  EXPECT_EQ(overlaysOnDisk().count(b.id), 0u);
  // An unknown id changes no workspace but still goes through the full path, hotkey refresh
  // included.
  store->applyRemoteDeletion(Uuid::random());

  // One refresh for each remote call: the replacement of A, the addition of C, the deletion of B
  // and the deletion of an unknown id.
  EXPECT_EQ(hotkeys.refreshes.size(), 4u) << "hotkeys re-register even while recording";
  // The queue is drained before checking that nothing was sent; otherwise the checks would pass
  // just because nothing had run yet.
  mainThread.runUntilIdle();
  EXPECT_TRUE(syncEngine.syncRequests.empty());
  EXPECT_TRUE(syncEngine.deletions.empty());
  EXPECT_TRUE(analytics.events.empty());
  // A and B, plus C, minus B leaves two.
  EXPECT_EQ(syncedOnDisk().size(), 2u);
}

TEST_F(ProfileManagerEdits, ReplacementKeepsIdentityAndTakesEverythingElseFromTheCapture) {
  settings->setBool("CloudKitSyncEnabled", true);
  BrowserProfile target = workspace("Target"), other = workspace("Other");
  target.iconSymbol = "🎯";
  target.profileColor = ProfileColor::red;
  target.hotkeyEnabled = true;
  target.hotkeyShortcut = "cmd+1";
  writeStore({other, target});
  auto store = makeStore();
  store->setSelectedProfileId(other.id);
  // Gives the target a policy that differs from the default, so its removal by the commit can be
  // seen.
  store->setSpaceConflictPolicy(SpaceConflictPolicy::alwaysSkipAll, target.id);

  // Preparing for an id that is not in the list yields nothing, so callers must test the result
  // before they commit.
  EXPECT_EQ(store->prepareWorkspaceReplacement(Uuid::random(), workspace("Capture")), std::nullopt);

  BrowserProfile captured = workspace("Captured");
  captured.iconSymbol = "📸";
  ApplicationInfo app;
  app.name = "Terminal";
  // A window size is state of this machine, so it shows whether the commit also stores the part of
  // the capture that is not synced.
  app.savedWindowSize = Size{800, 600};
  captured.applications.push_back(app);
  auto prep = store->prepareWorkspaceReplacement(target.id, captured);
  ASSERT_TRUE(prep);
  // Id, name, icon and colour come from the workspace being replaced; the rest is the capture's.
  EXPECT_EQ(prep->replacementProfile.id, target.id);
  EXPECT_EQ(prep->replacementProfile.name, "Target");
  EXPECT_EQ(prep->replacementProfile.iconSymbol, "🎯");
  EXPECT_EQ(prep->replacementProfile.profileColor, ProfileColor::red);
  EXPECT_FALSE(prep->replacementProfile.hotkeyEnabled) << "hotkey settings are the capture's";
  EXPECT_EQ(*store->profile(target.id), target) << "preparing changes nothing";

  // The prepared copy still says "Target". The commit must read the name again from the current
  // list, or it would undo this rename.
  store->renameProfile(target.id, "Renamed meanwhile");
  syncEngine.syncRequests.clear();
  // The rename's own sync request may arrive only now, so the list is cleared again afterwards and
  // the count below covers the commit alone.
  mainThread.runUntilIdle();
  syncEngine.syncRequests.clear();
  hotkeys.refreshes.clear();
  auto outcome = store->commitWorkspaceReplacement(*prep);
  ASSERT_TRUE(outcome.replaced);
  ASSERT_EQ(hotkeys.refreshes.size(), 1u) << "hotkeys are registered again from the new list";
  // Index 1 is the target's place after "Other", so the refresh already sees the replaced
  // workspace.
  EXPECT_EQ(hotkeys.refreshes[0][1], *outcome.profile);
  EXPECT_EQ(outcome.profile->name, "Renamed meanwhile");
  EXPECT_EQ(store->profiles()[1], *outcome.profile) << "same position";
  EXPECT_EQ(store->profiles()[1].applications[0].savedWindowSize, (Size{800, 600}));
  // With its overlay entry gone, the policy reads as the default, alwaysAskUser, and no longer as
  // alwaysSkipAll.
  EXPECT_EQ(store->spaceConflictPolicy(target.id), SpaceConflictPolicy::alwaysAskUser) << "the policy is gone";
  EXPECT_EQ(store->selectedProfileId(), other.id);
  mainThread.runUntilIdle();
  EXPECT_EQ(syncEngine.syncRequests.size(), 1u);

  // Deleted between preparing and committing: nothing replaced, nothing written.
  store->deleteProfile(*store->profile(target.id));
  // Read after the deletion, which rewrites the file itself, so the comparison covers only the
  // late commit.
  const std::string before = read(syncableFile());
  auto late = store->commitWorkspaceReplacement(*prep);
  // The commit looks the id up again. It must not bring back a workspace that was deleted in the
  // meantime, even though the preparation still holds a full copy.
  EXPECT_FALSE(late.replaced);
  EXPECT_EQ(late.profile, std::nullopt);
  EXPECT_EQ(read(syncableFile()), before);
}

}  // namespace
}  // namespace lw::testing
