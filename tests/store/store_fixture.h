/*
 * Supplies everything a store test needs without touching the user's real data. A test sets up the
 * members or writes files first and then calls makeStore. Because files, settings and clock belong
 * to the fixture, destroying the store and calling makeStore again plays a restart. Other helpers
 * read the files directly, so a test can compare the disk with what the store holds in memory.
 */
#pragma once
// A ProfileManager on temporary folders, in-memory settings, a FakeClock with a ManualExecutor as
// the main thread, and recording fakes for every service it calls.

#include <gtest/gtest.h>

#include <memory>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/json.h"
#include "base/settings.h"
#include "store/profile_manager.h"
#include "support/store_service_fakes.h"

namespace lw::testing {

namespace fs = std::filesystem;

inline BrowserProfile workspace(std::string name) {
  BrowserProfile p = ProfileManager::makeDefaultProfile();
  p.name = std::move(name);
  return p;
}

struct StoreFixture : ::testing::Test {
  // The members depend on their order: paths is built from tmp and mainThread from clock.
  // Destruction runs backwards, so the folder is removed after the members declared below it.
  files::TemporaryDirectory tmp;
  FakeClock clock{Date::fromUnixSeconds(1741356309)};  // 2025-03-07T14:05:09Z
  ManualExecutor mainThread{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  RecordingHotkeyService hotkeys;
  RecordingSyncEngine syncEngine;
  RecordingLauncher launcher;
  RecordingAnalytics analytics;
  std::vector<SpaceLayout> snapshotLayouts;
  std::map<std::string, DeviceSpaceMap> snapshotMaps;
  int snapshotCount = 0;
  std::vector<std::string> awsNames;
  std::map<std::string, std::string> environment;
  ProfileStorePaths paths{tmp.path() / "share", tmp.path() / "Library"};

  StoreFixture() {
    // Settled so that tests see only what they set up.
    settings->setBool("migration_envvars_to_environment_v1_completed", true);
  }

  // Uses the paths as they are at the call, so a test may replace them beforehand.
  std::unique_ptr<ProfileManager> makeStore() {
    return std::make_unique<ProfileManager>(ProfileManager::Dependencies{
        paths, *settings, clock, mainThread, hotkeys, syncEngine, launcher, analytics,
        [this]() -> std::unique_ptr<DesktopSnapshot> {
          // Runs when a snapshot is asked for, so layouts and maps changed after the store was
          // made still count. The lambda holds this, so the store must not outlive the fixture.
          return std::make_unique<ScriptedDesktopSnapshot>(snapshotLayouts, snapshotMaps, &snapshotCount);
        },
        [this] { return awsNames; }, environment});
  }

  fs::path dataDir() const { return paths.appDataDirectory(); }
  fs::path syncableFile() const { return dataDir() / "syncable_profiles.json"; }
  fs::path overlayFile() const { return dataDir() / "device_overlay.json"; }
  fs::path legacyFile() const { return dataDir() / "profiles.json"; }

  // A failed assertion leaves only this helper, not the calling test.
  static void write(const fs::path& file, std::string_view bytes) { ASSERT_TRUE(files::writeAtomically(file, bytes)); }
  static std::string read(const fs::path& file) { return files::readWholeFile(file).valueOr("<missing>"); }

  // Writes the two current files for these workspaces, with optional overlays.
  void writeStore(const std::vector<BrowserProfile>& profiles, std::map<Uuid, DeviceOverlay> overlays = {}) {
    std::vector<SyncableProfile> synced;
    for (const auto& p : profiles) {
      auto [record, overlay] = p.splitForSync();
      synced.push_back(record);
      // Keeps an overlay the caller passed for this id and otherwise takes the one split from the
      // profile. Passed overlays whose id matches no profile are written as well.
      overlays.try_emplace(p.id, overlay);
    }
    write(syncableFile(), json::dumpCompact(json::encode(synced)));
    write(overlayFile(), json::dumpCompact(json::encode(overlays)));
  }

  // Decodes the file itself, so it shows what was saved, whatever a live store holds.
  std::vector<SyncableProfile> syncedOnDisk() const {
    return json::decodeText<std::vector<SyncableProfile>>(read(syncableFile()));
  }
  std::map<Uuid, DeviceOverlay> overlaysOnDisk() const {
    return json::decodeText<std::map<Uuid, DeviceOverlay>>(read(overlayFile()));
  }
};

}  // namespace lw::testing
