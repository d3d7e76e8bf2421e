/*
 * Checks what a profile store does with its files when it is constructed, and what later edits
 * write back. The tests put files and settings in place, call makeStore(), which loads during
 * construction, then compare the store's state, the files re-read from disk and the captured log.
 * Seeding must come before makeStore(), and a log capture must exist before the action whose lines
 * it should hold. The synced file carries the workspace records and their order, while the overlay
 * file carries per-machine data keyed by profile id. A restart is imitated by making another store
 * over the same directory and settings.
 */
#include <sys/stat.h>

#include "base/log.h"
#include "store/store_fixture.h"

namespace lw::testing {
namespace {

using ProfileManagerLoad = StoreFixture;

// Tests compare this exact name, so it holds only while the store's clock stands at this second.
// The time is written with dashes where colons would normally be.
const char* kBackupName = "syncable_profiles.decode-failed-2025-03-07T14-05-09Z.json";

// Keeps order and duplicates, so comparing the result checks the sequence of the workspaces as
// well as their names.
std::vector<std::string> names(const std::vector<BrowserProfile>& profiles) {
  std::vector<std::string> out;
  for (const auto& p : profiles) out.push_back(p.name);
  return out;
}

TEST_F(ProfileManagerLoad, NoFilesLoadsEmptyTriesTheContainerAndRunsTheMigration) {
  // With the key absent the environment migration is due. Finding it true at the end shows that
  // the migration completes even when there are no profiles to convert.
  settings->remove("migration_envvars_to_environment_v1_completed");
  log::Capture capture;
  auto store = makeStore();
  EXPECT_TRUE(store->lastLoadStatus().isSuccess());
  EXPECT_TRUE(store->profiles().empty());
  EXPECT_EQ(store->selectedProfileId(), std::nullopt);
  EXPECT_TRUE(capture.contains("❌ No container profiles found to migrate"));
  EXPECT_TRUE(settings->boolValue("migration_envvars_to_environment_v1_completed"));
  EXPECT_EQ(hotkeys.refreshes.size(), 1u);
}

TEST_F(ProfileManagerLoad, BothFilesMergeOverlaysAndKeepFileOrder) {
  BrowserProfile a = workspace("A"), b = workspace("B");
  ApplicationInfo editor;
  editor.name = "Editor";
  // The saved position is the value that tests the merge: it has to come back onto the right
  // application for the whole-profile comparison at the end to hold.
  editor.savedWindowPosition = Point{10, 20};
  b.applications.push_back(editor);
  // B is written first, so a store that sorted by name would fail the order check.
  writeStore({b, a});

  auto store = makeStore();
  ASSERT_TRUE(store->lastLoadStatus().isSuccess());
  EXPECT_EQ(names(store->profiles()), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(store->profiles()[0].applications[0].savedWindowPosition, (Point{10, 20}));
  EXPECT_EQ(store->profiles()[0], b);
}

TEST_F(ProfileManagerLoad, LegacyFileIsSplitAndWrittenAtOnceAndLeftInPlace) {
  BrowserProfile a = workspace("Legacy");
  // The legacy format is one array of whole profiles, without the split into a synced record and
  // an overlay.
  const std::string legacy = json::dumpCompact(json::encode(std::vector<BrowserProfile>{a}));
  write(legacyFile(), legacy);
  log::Capture capture;

  auto store = makeStore();
  ASSERT_TRUE(store->lastLoadStatus().isSuccess());
  EXPECT_EQ(names(store->profiles()), std::vector<std::string>{"Legacy"});
  EXPECT_TRUE(capture.contains("✅ Migrated 1 profiles to split-file format"));
  // The split files are read back before any edit is made, so the load itself must have written
  // them. The legacy file has to keep exactly the same bytes.
  ASSERT_EQ(syncedOnDisk().size(), 1u);
  EXPECT_EQ(syncedOnDisk()[0].id, a.id);
  EXPECT_EQ(overlaysOnDisk().count(a.id), 1u);
  EXPECT_EQ(read(legacyFile()), legacy);
}

TEST_F(ProfileManagerLoad, UndecodableFileFailsTheLoadBehindAnExactBackupAndNothingIsWritten) {
  // Takes the synced half of the split, the part that belongs in this file, so the contents built
  // from it are well formed up to the planted defect.
  auto record = [](const char* name) { return json::dumpCompact(json::encode(workspace(name).splitForSync().first)); };
  struct Case {
    const char* name;
    // A std::string keeps its own length, so the case with an embedded NUL reaches the file whole.
    // A C string would end at that byte.
    std::string content;
  } cases[] = {
      {"not json", "[{\"id\":"},
      {"empty", ""},
      {"a record that does not decode",
       "[{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"profileColor\":\"Blue\"}]"},
      // The parser would stop at the NUL and keep the first record alone.
      {"a NUL byte in place of the comma between two records",
       "[" + record("One") + std::string(1, '\0') + record("Two") + "]"},
      {"a record list closed by a brace", "[" + record("One") + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A backup left by the previous case would occupy the expected name, and this case's different
    // content would then be saved under another one.
    fs::remove_all(dataDir());
    write(syncableFile(), c.content);
    // A valid legacy file is no fallback.
    write(legacyFile(), json::dumpCompact(json::encode(std::vector<BrowserProfile>{workspace("Legacy")})));
    // Refreshes gather in the fixture across the cases. Clearing them ties the check below to this
    // load.
    hotkeys.refreshes.clear();

    auto store = makeStore();
    ASSERT_TRUE(store->lastLoadStatus().isFailed());
    ASSERT_TRUE(store->lastProfileLoadError());
    const ProfileLoadError& error = *store->lastProfileLoadError();
    EXPECT_EQ(error.kind(), ProfileLoadError::Case::decodeFailedWithExistingData);
    EXPECT_EQ(error.url(), syncableFile());
    EXPECT_EQ(error.backupURL(), dataDir() / kBackupName);
    EXPECT_EQ(read(dataDir() / kBackupName), c.content);
    EXPECT_EQ(store->lastLoadStatus().reason(), error.errorDescription());
    EXPECT_TRUE(store->profiles().empty());
    EXPECT_TRUE(hotkeys.refreshes.empty()) << "a failed load refreshes no hotkeys";

    // Every write path is refused until the user starts empty.
    log::Capture capture;
    // The two calls cover both kinds of save: a new profile needs a full save, while a policy
    // change touches the overlay file alone. The policy call would store an overlay even for an id
    // that no profile has, so the random id is no reason for it to be skipped.
    store->createNewProfile();
    store->setSpaceConflictPolicy(SpaceConflictPolicy::alwaysSkipAll, Uuid::random());
    EXPECT_EQ(read(syncableFile()), c.content);
    EXPECT_FALSE(fs::exists(overlayFile()));
    EXPECT_TRUE(capture.contains("❌ Refusing to write"));
    EXPECT_FALSE(capture.contains("Successfully saved"));
  }
}

// All the starts derive the same time-stamped name. The second finds it taken by identical bytes
// and reports that file as its backup; the third brings different bytes, so it needs another name
// and must leave the first backup as it is.
TEST_F(ProfileManagerLoad, ASecondFailedStartInTheSameSecondNamesTheRealBackupOfTheFirst) {
  write(syncableFile(), "garbage");
  auto first = makeStore();
  auto second = makeStore();
  ASSERT_TRUE(second->lastProfileLoadError());
  const auto backup = second->lastProfileLoadError()->backupURL();
  ASSERT_TRUE(backup);
  EXPECT_NE(*backup, syncableFile()) << "the unreadable file itself is no backup";
  EXPECT_EQ(*backup, *first->lastProfileLoadError()->backupURL()) << "the same content is backed up once";
  EXPECT_EQ(read(*backup), "garbage");

  // A different file under the name taken still gets a copy of its own.
  write(syncableFile(), "other garbage");
  auto third = makeStore();
  ASSERT_TRUE(third->lastProfileLoadError()->backupURL());
  EXPECT_NE(*third->lastProfileLoadError()->backupURL(), *backup);
  EXPECT_EQ(read(*third->lastProfileLoadError()->backupURL()), "other garbage");
}

TEST_F(ProfileManagerLoad, UnreadableFileFailsWithoutACopy) {
  fs::create_directories(syncableFile());  // exists, cannot be read as a file
  auto store = makeStore();
  ASSERT_TRUE(store->lastProfileLoadError());
  // This kind is distinct from a decode failure: no content was obtained, so there is nothing to
  // copy into a backup.
  EXPECT_EQ(store->lastProfileLoadError()->kind(), ProfileLoadError::Case::fileUnreadable);
  EXPECT_EQ(store->lastLoadStatus().reason(), "Larchwise could not read your workspace file (syncable_profiles.json).");
  EXPECT_FALSE(fs::exists(dataDir() / kBackupName));
}

TEST_F(ProfileManagerLoad, AFailedLoadRunsNeitherMigrationAndRestoresNoSelection) {
  // The environment migration is made due and a selection is stored, so a failed load has
  // something to change by mistake. Both must look untouched afterwards, which leaves the
  // migration still to run and the selection still to be restored at a later start that succeeds.
  settings->remove("migration_envvars_to_environment_v1_completed");
  settings->setString("SelectedProfileId", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  write(syncableFile(), "garbage");
  log::Capture capture;
  auto store = makeStore();
  EXPECT_FALSE(capture.contains("Attempting to migrate profiles from container"));
  EXPECT_FALSE(settings->contains("migration_envvars_to_environment_v1_completed"));
  EXPECT_EQ(settings->string("SelectedProfileId"), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_TRUE(capture.contains(
      "❌ Profile load failed: Larchwise could not decode your workspace data (syncable_profiles.json)."));
}

TEST_F(ProfileManagerLoad, StartingEmptyAfterAFailureWritesNothingUntilTheNextSave) {
  write(syncableFile(), "garbage");
  settings->setString("SelectedProfileId", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  auto store = makeStore();
  // Lifts the refusal to write and forgets the stored selection, but leaves the unreadable file
  // alone. That file is replaced when createNewProfile() saves below.
  store->startWithEmptyProfiles();
  EXPECT_TRUE(store->lastLoadStatus().isSuccess());
  EXPECT_EQ(store->lastProfileLoadError(), std::nullopt);
  EXPECT_FALSE(settings->contains("SelectedProfileId"));
  EXPECT_EQ(read(syncableFile()), "garbage");

  store->createNewProfile();
  EXPECT_EQ(syncedOnDisk().size(), 1u);
  EXPECT_EQ(read(dataDir() / kBackupName), "garbage") << "the backup stays";
}

TEST_F(ProfileManagerLoad, ABadOverlayFileIsBackedUpAndTheWorkspacesStillLoad) {
  BrowserProfile a = workspace("A");
  writeStore({a});
  // A broken overlay file costs per-machine data but not the workspaces, so unlike a broken synced
  // file it neither fails the load nor blocks later saves.
  write(overlayFile(), "{not json");
  auto store = makeStore();
  ASSERT_TRUE(store->lastLoadStatus().isSuccess());
  EXPECT_EQ(names(store->profiles()), std::vector<std::string>{"A"});
  EXPECT_EQ(read(dataDir() / "device_overlay.decode-failed-2025-03-07T14-05-09Z.json"), "{not json");
  store->renameProfile(a.id, "A2");
  EXPECT_EQ(overlaysOnDisk().count(a.id), 1u) << "the next save rewrites the overlay file";
}

TEST_F(ProfileManagerLoad, AFailedWriteIsLoggedClaimsNoSuccessAndLeavesTheWorkspacesAsOnDisk) {
  BrowserProfile a = workspace("A");
  writeStore({a});
  auto store = makeStore();
  // Stores an overlay value first, so the checks after the failed save can tell whether the
  // overlays in memory survived along with the profiles.
  store->setSpaceConflictPolicy(SpaceConflictPolicy::alwaysMoveAll, a.id);
  fs::remove(syncableFile());
  fs::create_directory(syncableFile());  // the rename onto it fails
  log::Capture capture;
  store->renameProfile(a.id, "Renamed");
  EXPECT_TRUE(capture.contains("❌ Failed to persist profiles to disk: "));
  EXPECT_FALSE(capture.contains("✅ ProfileManager: Successfully saved profiles to disk"));
  // The name in memory is back to its value before the edit, so the store does not run ahead of a
  // disk that refused the save.
  EXPECT_EQ(store->profile(a.id)->name, "A");
  EXPECT_EQ(store->spaceConflictPolicy(a.id), SpaceConflictPolicy::alwaysMoveAll);

  // Removing it this way works because the directory is empty. After that the path is free for the
  // rename again.
  fs::remove(syncableFile());
  store->renameProfile(a.id, "Again");
  EXPECT_EQ(syncedOnDisk()[0].name, "Again") << "the next save writes it all";
}

TEST_F(ProfileManagerLoad, DuplicateIdsWriteBothRecordsAndTheLaterOverlay) {
  BrowserProfile first = workspace("First");
  // The copy keeps the id, so both profiles share one overlay key. The synced file is a list and
  // holds two records, but the overlay map has room for one entry, and the single monitor context
  // of the second profile must be the one that stays.
  BrowserProfile second = first;
  second.name = "Second";
  second.savedMonitorContexts.resize(1);
  auto store = makeStore();
  store->addProfile(first, WorkspaceCreationSource::duplicate);
  store->addProfile(second, WorkspaceCreationSource::duplicate);
  ASSERT_EQ(syncedOnDisk().size(), 2u);
  ASSERT_EQ(overlaysOnDisk().size(), 1u);
  EXPECT_EQ(overlaysOnDisk()[first.id].savedMonitorContexts.size(), 1u);
}

TEST_F(ProfileManagerLoad, WorkspaceFilesArePrivate) {
  auto store = makeStore();
  store->createNewProfile();
  for (const auto& file : {syncableFile(), overlayFile()}) {
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds: 0100600
    // & 0777 gives 0600, read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
}

TEST_F(ProfileManagerLoad, ContainerIsImportedOnlyOnAFirstStart) {
  BrowserProfile imported = workspace("From container");
  write(*paths.containerProfilesFile(), json::dumpCompact(json::encode(std::vector<BrowserProfile>{imported})));
  {
    // The inner scope destroys this store before the next one is made, as a restart would. The
    // deletion at its end saves an empty list, which the second start must accept as the user's
    // data.
    auto store = makeStore();
    EXPECT_EQ(names(store->profiles()), std::vector<std::string>{"From container"});
    // The import also selects the profile, although no selection was made by hand.
    EXPECT_EQ(store->selectedProfileId(), imported.id);
    EXPECT_EQ(syncedOnDisk().size(), 1u);
    store->deleteProfile(store->profiles()[0]);
  }
  // Every workspace was deleted: the empty file must not bring the container's back.
  auto store = makeStore();
  EXPECT_TRUE(store->profiles().empty());
  EXPECT_TRUE(syncedOnDisk().empty());
}

TEST_F(ProfileManagerLoad, ABrokenContainerFileIsReportedWithoutItsContent) {
  // The text breaks off inside a credential value. A parser message that quoted the input near the
  // error would carry that value into the log, which is what the last check rules out.
  write(*paths.containerProfilesFile(), "[{\"id\":\"x\",\"environmentCredentials\":[{\"value\":\"hunter2-secret");
  log::Capture capture;
  auto store = makeStore();
  EXPECT_TRUE(store->profiles().empty());
  EXPECT_TRUE(capture.contains("❌ Failed to migrate profiles: "));
  EXPECT_FALSE(capture.contains("hunter2"));
}

TEST_F(ProfileManagerLoad, SelectionIsRestoredOrFallsBackToTheFirst) {
  BrowserProfile a = workspace("A"), b = workspace("B");
  writeStore({a, b});
  // The stored ids that cannot be used, and the absent one, expect A because it is first in the
  // file. The usable one names B, so restoring it cannot be mistaken for the fallback.
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    Uuid expected;
  } cases[] = {
      {"stored id, lower case", b.id.lowerStr(), b.id},
      {"not a UUID", std::string("nonsense"), a.id},
      {"names no workspace", Uuid::random().str(), a.id},
      {"nothing stored", std::nullopt, a.id},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored)
      settings->setString("SelectedProfileId", *c.stored);
    else
      settings->remove("SelectedProfileId");
    log::Capture capture;
    auto store = makeStore();
    EXPECT_EQ(store->selectedProfileId(), c.expected);
    // The key is written back in each case: a lower-case id returns in the form that str() gives,
    // and a missing or unusable value is replaced by A's id.
    EXPECT_EQ(settings->string("SelectedProfileId"), c.expected.str());
    EXPECT_TRUE(
        capture.contains(c.expected == b.id ? "📍 Restored selected profile: B" : "📍 Selected first profile: A"));
  }
}

TEST_F(ProfileManagerLoad, SelectionSurvivesARestartAndNoneRemovesTheKey) {
  writeStore({workspace("A"), workspace("B")});
  Uuid second;
  {
    auto store = makeStore();
    second = store->profiles()[1].id;
    // Picks the second workspace on purpose. The first is also the fallback, so finding it
    // selected after the restart would prove nothing.
    store->setSelectedProfileId(second);
  }
  auto store = makeStore();
  EXPECT_EQ(store->selectedProfileId(), second);
  store->setSelectedProfileId(std::nullopt);
  EXPECT_FALSE(settings->contains("SelectedProfileId"));
}

TEST_F(ProfileManagerLoad, WithNoWorkspacesTheStoredSelectionIsLeftAlone) {
  // With an empty list there is nothing to match the id against and nothing to fall back to. It is
  // kept, unlike an id that names no workspace in a list that has some.
  settings->setString("SelectedProfileId", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  auto store = makeStore();
  EXPECT_EQ(store->selectedProfileId(), std::nullopt);
  EXPECT_EQ(settings->string("SelectedProfileId"), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

// One row of the save table: three flags set the situation and the last two give the expected
// follow-ups. The refresh is held back while a shortcut is being recorded, and the hand-off is
// held back for a remote change. Whether sync is enabled alters neither.
struct SaveCase {
  const char* name;
  bool recording;
  bool syncEnabled;
  bool remote;
  bool expectRefresh;
  bool expectSync;
};

TEST_F(ProfileManagerLoad, SaveRefreshesHotkeysAndHandsToSyncOnlyWhenItShould) {
  const SaveCase cases[] = {
      {"plain save with sync on", false, true, false, true, true},
      {"recording a shortcut", true, true, false, false, true},
      {"sync off (the engine notes the edit's time)", false, false, false, true, true},
      {"applying a remote change", false, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dataDir());
    settings->setBool("CloudKitSyncEnabled", c.syncEnabled);
    auto store = makeStore();
    // Clearing comes after makeStore() because a successful load refreshes the hotkeys by itself,
    // which would add one to the count.
    hotkeys.refreshes.clear();
    syncEngine.syncRequests.clear();
    hotkeys.recording = c.recording;
    if (c.remote) {
      SyncableProfile remote = workspace("Remote").splitForSync().first;
      store->applyRemoteProfile(remote);
      // The flag is down again when the call returns, while the hand-off would run later. The
      // decision to skip it therefore has to be made during the save, not by reading the flag in
      // the later task.
      EXPECT_FALSE(store->isApplyingRemoteChange());
    } else {
      store->createNewProfile();
    }
    EXPECT_EQ(syncedOnDisk().size(), 1u);
    EXPECT_TRUE(syncEngine.syncRequests.empty()) << "the hand-off runs as a later task";
    mainThread.runUntilIdle();
    EXPECT_EQ(hotkeys.refreshes.size(), c.expectRefresh ? 1u : 0u);
    EXPECT_EQ(syncEngine.syncRequests.size(), c.expectSync ? 1u : 0u);
    hotkeys.recording = false;
  }
}

TEST_F(ProfileManagerLoad, PoliciesAndSpaceMapsSurviveAFullSaveAndARestart) {
  BrowserProfile a = workspace("A"), b = workspace("B");
  writeStore({a, b});
  DeviceSpaceMap map;
  map.displayUUID = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
  map.lastSeenSpaceCount = 2;
  {
    auto store = makeStore();
    store->setSpaceConflictPolicy(SpaceConflictPolicy::alwaysSkipAll, a.id);
    store->updateSpaceMaps({{map.displayUUID, map}}, a.id);
    const std::string syncedBefore = read(syncableFile());
    EXPECT_EQ(overlaysOnDisk()[a.id].spaceConflictPolicy, SpaceConflictPolicy::alwaysSkipAll);
    EXPECT_EQ(read(syncableFile()), syncedBefore) << "per-machine changes leave the synced file alone";

    // Renaming B causes a full save, which writes A's overlay again as well. The policy must be
    // carried over and not reset to the default.
    store->renameProfile(b.id, "B2");
    EXPECT_EQ(store->spaceConflictPolicy(a.id), SpaceConflictPolicy::alwaysSkipAll);
    EXPECT_EQ(overlaysOnDisk()[a.id].spaceConflictPolicy, SpaceConflictPolicy::alwaysSkipAll);
  }
  auto store = makeStore();
  EXPECT_EQ(store->spaceConflictPolicy(a.id), SpaceConflictPolicy::alwaysSkipAll);
  ASSERT_TRUE(store->profile(a.id)->spaceMapsByDisplay);
  EXPECT_EQ(store->profile(a.id)->spaceMapsByDisplay->at(map.displayUUID), map);
  EXPECT_EQ(store->spaceConflictPolicy(b.id), SpaceConflictPolicy::alwaysAskUser);
}

TEST_F(ProfileManagerLoad, SpaceConflictPolicyWritesOnlyRealChanges) {
  BrowserProfile a = workspace("A");
  writeStore({a});
  // With the file gone, its reappearance shows that an overlay was written.
  fs::remove(overlayFile());
  auto store = makeStore();
  // Counts announced changes, so a call that alters nothing must leave it as it was.
  int willChange = 0;
  auto sub = store->observeWillChange([&] { ++willChange; });

  store->setSpaceConflictPolicy(SpaceConflictPolicy::alwaysAskUser, a.id);
  EXPECT_EQ(willChange, 0);
  EXPECT_FALSE(fs::exists(overlayFile())) << "asking is the default: nothing stored";

  store->setSpaceConflictPolicy(SpaceConflictPolicy::alwaysMoveAll, a.id);
  // Once a policy is stored, going back to the default is a real change. The two calls give two
  // notices, and the default is then written out.
  store->setSpaceConflictPolicy(SpaceConflictPolicy::alwaysAskUser, a.id);
  EXPECT_EQ(willChange, 2);
  EXPECT_EQ(overlaysOnDisk()[a.id].spaceConflictPolicy, SpaceConflictPolicy::alwaysAskUser) << "kept explicitly";

  const Uuid stranger = Uuid::random();
  store->setSpaceConflictPolicy(SpaceConflictPolicy::alwaysSkipAll, stranger);
  // An id without a profile gets an overlay that starts from empty() and differs in the policy
  // alone. It lives until the rename below causes a full save.
  DeviceOverlay expected = DeviceOverlay::empty();
  expected.spaceConflictPolicy = SpaceConflictPolicy::alwaysSkipAll;
  EXPECT_EQ(store->deviceOverlays().at(stranger), expected);
  store->renameProfile(a.id, "A2");
  EXPECT_EQ(overlaysOnDisk().count(stranger), 0u) << "a full save drops overlays of unknown ids";
}

TEST_F(ProfileManagerLoad, EmptySpaceMapsArePresentNotAbsent) {
  BrowserProfile a = workspace("A");
  writeStore({a});
  auto store = makeStore();
  // The optional must hold an empty map and not nullopt, both in memory and after reading the file
  // back, so encoding may not drop the field just because the map is empty.
  store->updateSpaceMaps({}, a.id);
  ASSERT_TRUE(store->profile(a.id)->spaceMapsByDisplay);
  EXPECT_TRUE(store->profile(a.id)->spaceMapsByDisplay->empty());
  ASSERT_TRUE(overlaysOnDisk()[a.id].spaceMapsByDisplay);
}

TEST_F(ProfileManagerLoad, LegacyRawSpaceIdsAreClearedAndWrittenAtLoad) {
  BrowserProfile p = workspace("P");
  p.setBrowserType(BrowserType::chrome);
  // The values sit on both sides of the limit: 101 is just over it and is cleared, while the 100
  // used further down is kept. The same limit applies to applications, where 250 goes and 100
  // stays.
  p.setPreferredDesktop(101);
  BrowserGroup second;
  second.browserType = BrowserType::firefox;
  second.preferredDesktop = 500;
  p.browsers.push_back(second);
  ApplicationInfo kept, cleared;
  kept.name = "Kept";
  kept.preferredDesktop = 100;
  cleared.name = "Cleared";
  cleared.preferredDesktop = 250;
  p.applications = {kept, cleared};
  BrowserProfile untouched = workspace("Untouched");
  untouched.setBrowserType(BrowserType::chrome);
  untouched.setPreferredDesktop(100);
  writeStore({p, untouched});

  log::Capture capture;
  auto store = makeStore();
  const BrowserProfile& loaded = *store->profile(p.id);
  EXPECT_EQ(loaded.browsers[0].preferredDesktop, std::nullopt);
  EXPECT_EQ(loaded.browsers[1].preferredDesktop, 500) << "only the first browser group is examined";
  EXPECT_EQ(loaded.applications[0].preferredDesktop, 100);
  EXPECT_EQ(loaded.applications[1].preferredDesktop, std::nullopt);
  EXPECT_EQ(store->profile(untouched.id)->browsers[0].preferredDesktop, 100);
  EXPECT_TRUE(capture.contains("🧹 Migration: cleared legacy raw Space ID 101 on profile 'P' (browser)"));
  EXPECT_TRUE(capture.contains("🧹 Migration: cleared legacy raw Space ID 250 on app 'Cleared' in profile 'P'"));
  // The count covers the profiles written, not the ones changed: P was altered and Untouched was
  // not, yet the line says 2.
  EXPECT_TRUE(capture.contains("✅ Migrated 2 profiles to split-file format"));
  EXPECT_EQ(syncedOnDisk()[0].applications[1].preferredDesktop, std::nullopt);

  // The load has already done this work, so a repeated run reports no change. The 500 in the
  // second browser group is still there and does not count.
  EXPECT_FALSE(store->clearLegacyRawSpaceIDs()) << "nothing left to clear";
}

}  // namespace
}  // namespace lw::testing
