// The workspace files, the one-time migrations at load, the selection and saving with its hand-offs.

#include "store/profile_manager.h"

#include <filesystem>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/json.h"
#include "base/json_lists.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/utf8.h"
#include "store/profile_manager_internal.h"
#include "store/workspace_file_pair.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSelectedProfileIdKey = "SelectedProfileId";

// The overlays are this machine's window state only: when their file cannot be used the workspaces
// still load. A file that was read but is empty or undecodable is copied aside first, because the
// next save replaces it.
std::map<Uuid, DeviceOverlay> readOverlays(const fs::path& file, Date now) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  auto data = files::readWholeFile(file);
  if (!data) {
    log::line("⚠️ Could not read " + file.filename().string() + " (" + data.error().message +
              "); this machine's window state starts empty");
    return {};
  }
  try {
    if (data.value().empty()) throw json::DecodingError("", "the file is empty");
    return json::decodeUuidMapText<DeviceOverlay>(data.value());
  } catch (const std::exception& e) {
    auto backup = backUpUnreadableFileSafely(file, now);
    log::line(
        "⚠️ Could not decode " + file.filename().string() + " (" + std::string(e.what()) + "); " +
        (backup ? "a backup was saved as " + backup->filename().string() : std::string("no backup could be made")) +
        "; this machine's window state starts empty");
    return {};
  }
}

// Element by element: a large file never becomes one JSON tree.
template <class T>
std::vector<T> decodeWorkspaceFile(const fs::path& file, const std::string& bytes, Date now) {
  try {
    return json::decodeListText<T>(bytes);
  } catch (const std::exception& e) {
    auto backup = backUpUnreadableFileSafely(file, now);
    throw ProfileLoadError::decodeFailedWithExistingData(file, backup, Error{std::string(e.what())});
  }
}

}  // namespace

// ---------------------------------------------------------------- files

fs::path ProfileManager::storageDirectory() const { return lw::storageDirectory(deps_.paths); }

StoredProfiles ProfileManager::readStoredProfiles() {
  const fs::path dir = storageDirectory();
  const Date now = deps_.clock.now();
  std::error_code ec;
  StoredProfiles out;

  const fs::path syncable = dir / kSyncableProfilesFileName;
  if (fs::exists(syncable, ec)) {
    out.workspaceFileExisted = true;
    std::vector<SyncableProfile> records;
    {
      const std::string bytes = readProfileFileData(syncable, now);
      records = decodeWorkspaceFile<SyncableProfile>(syncable, bytes, now);
    }
    out.overlays = readOverlays(dir / kDeviceOverlayFileName, now);
    out.profiles.reserve(records.size());
    for (auto& record : records) {
      auto it = out.overlays.find(record.id);
      out.profiles.push_back(
          BrowserProfile::fromSyncable(record, it == out.overlays.end() ? DeviceOverlay::empty() : it->second));
      record = SyncableProfile{};  // each record goes once merged: the peak stays near one copy
    }
    return out;
  }

  const fs::path legacy = dir / kLegacyProfilesFileName;
  if (fs::exists(legacy, ec)) {
    out.workspaceFileExisted = true;
    const std::string bytes = readProfileFileData(legacy, now);
    out.profiles = decodeWorkspaceFile<BrowserProfile>(legacy, bytes, now);
    out.fromLegacyFile = true;
  }
  return out;
}

std::optional<SaveResult> ProfileManager::refusedAsUnstorable(const BrowserProfile& profile) const {
  // Bytes that are not UTF-8 (a folder path in another encoding, say) would be written as other
  // text and name another file after a reload; the change is refused instead.
  try {
    json::requireStorable(json::encode(profile), "workspace");
    return std::nullopt;
  } catch (const json::DecodingError& e) {
    log::line("❌ Workspace '" + utf8::repair(profile.name) + "' was not saved: " + utf8::repair(e.what()));
    return SaveResult::failed({}, utf8::repair(e.what()));
  }
}

bool ProfileManager::writesRefused(std::string_view what) const {
  if (!lastLoadStatus_.isFailed()) return false;
  // The files on disk are the user's data we could not read; nothing may replace them until the
  // user chooses to start empty.
  log::line("❌ Refusing to write " + std::string(what) +
            " while the profile data failed to load — resolve the data error first");
  return true;
}

SaveResult ProfileManager::writesRefusedResult() const {
  return SaveResult::failed(storageDirectory(), "the stored workspaces could not be loaded at start");
}

namespace {

// The folder a failed write names: where "syncable_profiles.json" really lives (a symbolic link
// may lead elsewhere).
fs::path writtenFolder(const fs::path& dir) {
  auto target = files::followSymlinks(dir / kSyncableProfilesFileName);
  return target ? target.value().parent_path() : dir;
}

std::string tooLargeReason() {
  return "the workspaces would take more than " + std::to_string(kMaxWorkspaceFileBytes / (1024 * 1024)) +
         " MB, the most Larchwise loads";
}

}  // namespace

SaveResult ProfileManager::persistProfiles() {
  if (writesRefused("the workspace files")) return writesRefusedResult();
  std::vector<SyncableProfile> synced;
  synced.reserve(profiles_.size());
  std::map<Uuid, DeviceOverlay> overlays;
  for (const auto& p : profiles_) {
    auto [record, overlay] = p.splitForSync();
    auto existing = deviceOverlays_.find(p.id);
    overlay.spaceConflictPolicy =
        existing == deviceOverlays_.end() ? std::nullopt : existing->second.spaceConflictPolicy;
    synced.push_back(std::move(record));
    overlays.insert_or_assign(p.id, std::move(overlay));
  }
  const fs::path dir = storageDirectory();
  json::Json syncedJson = json::encode(synced), overlaysJson = json::encode(overlays);
  try {
    json::requireStorable(syncedJson, "profiles");
    json::requireStorable(overlaysJson, "overlays");
  } catch (const json::DecodingError& e) {
    log::line("❌ Failed to persist profiles to disk: " + utf8::repair(e.what()));
    return SaveResult::failed({}, utf8::repair(e.what()));
  }
  const std::string syncedBytes = json::dumpCompact(syncedJson);
  const std::string overlayBytes = json::dumpCompact(overlaysJson);
  // A file the next start would refuse to load is not written.
  if (syncedBytes.size() > kMaxWorkspaceFileBytes || overlayBytes.size() > kMaxWorkspaceFileBytes) {
    log::line("❌ Failed to persist profiles to disk: " + tooLargeReason());
    return SaveResult::failed(dir, tooLargeReason());
  }
  auto written = writeWorkspaceFilePair({dir, syncedBytes, overlayBytes, nullptr});
  if (!written) {
    log::line("❌ Failed to persist profiles to disk: " + written.error().message);
    return SaveResult::failed(writtenFolder(dir), written.error());
  }
  deviceOverlays_ = std::move(overlays);
  return SaveResult::saved();
}

void ProfileManager::removeFileQuietly(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
}

SaveResult ProfileManager::persistDeviceOverlays() {
  if (writesRefused("the device overlays")) return writesRefusedResult();
  const fs::path dir = storageDirectory();
  auto written = writeWorkspaceFile(dir, kDeviceOverlayFileName, json::dumpCompact(json::encode(deviceOverlays_)));
  if (!written) {
    log::line("❌ ProfileManager: failed to persist device overlays: " + written.error().message);
    return SaveResult::failed(dir, written.error());
  }
  return SaveResult::saved();
}

// ---------------------------------------------------------------- load, selection, save

void ProfileManager::loadProfiles() {
  // A save interrupted after it was committed is completed before anything is read.
  finishInterruptedPairWrite(storageDirectory());
  // What interrupted writes left; a minute's age spares a write another instance may be making.
  files::removeStaleTemporaries(storageDirectory(), std::chrono::minutes(1));
  StoredProfiles stored;
  try {
    stored = readStoredProfiles();
  } catch (const ProfileLoadError& error) {
    const std::string description = error.errorDescription();
    setLoadStatus(ProfileLoadStatus::failed(deps_.clock.now(), description));
    setLoadError(error);
    log::line("❌ Profile load failed: " + description);
    return;
  }
  lastReadFoundWorkspaceFile_ = stored.workspaceFileExisted;
  deviceOverlays_ = std::move(stored.overlays);
  setProfiles(std::move(stored.profiles));
  setLoadStatus(ProfileLoadStatus::success(deps_.clock.now()));
  setLoadError(std::nullopt);
  const bool cleared = clearLegacyRawSpaceIDs();
  if (cleared || stored.fromLegacyFile) {
    (void)persistProfiles();
    log::line("✅ Migrated " + std::to_string(profiles_.size()) + " profiles to split-file format");
  }
  // One line for the whole list: thousands of workspaces must not mean thousands of lines.
  log::line("✅ Loaded " + std::to_string(profiles_.size()) + " profiles");
  restoreSelectedProfile();
  deps_.hotkeys.refreshHotkeys(profiles_);
}

void ProfileManager::restoreSelectedProfile() {
  if (auto text = deps_.settings.string(kSelectedProfileIdKey)) {
    if (auto id = Uuid::parse(*text)) {
      if (const BrowserProfile* p = profile(*id)) {
        const std::string name = p->name;
        setSelectedProfileId(*id);
        log::line("📍 Restored selected profile: " + name);
        return;
      }
    }
  }
  if (profiles_.empty()) return;
  const std::string name = profiles_.front().name;
  setSelectedProfileId(profiles_.front().id);
  log::line("📍 Selected first profile: " + name);
}

void ProfileManager::persistSelectedProfileId() {
  if (selectedProfileId_)
    deps_.settings.setString(kSelectedProfileIdKey, selectedProfileId_->str());
  else
    deps_.settings.remove(kSelectedProfileIdKey);
}

SaveResult ProfileManager::saveProfiles() { return save(nullptr); }

void ProfileManager::restore(const Snapshot& before) {
  // What the views show stays what the next start loads.
  setProfiles(before.profiles);
  deviceOverlays_ = before.overlays;
  if (selectedProfileId_ != before.selection) setSelectedProfileId(before.selection);
  log::line("↩️ ProfileManager: the change was not saved; the workspaces are as on disk again");
}

SaveResult ProfileManager::save(const Snapshot* before) {
  log::line("💾 ProfileManager: Saving " + std::to_string(profiles_.size()) + " profiles...");
  // Success is claimed only for a write that happened.
  SaveResult result = persistProfiles();
  if (result) {
    log::line("✅ ProfileManager: Successfully saved profiles to disk");
  } else if (before) {
    restore(*before);
  }
  if (!deps_.hotkeys.isRecordingShortcut()) deps_.hotkeys.refreshHotkeys(profiles_);
  // Nothing is uploaded that this computer did not keep.
  if (!result || isApplyingRemoteChange_) return result;
  // Also with sync off: the engine notes when each edit was made, which decides its conflicts later.
  std::weak_ptr<int> alive = alive_;
  deps_.mainExecutor.post([this, alive, list = profiles_] {
    if (alive.expired()) return;
    deps_.syncEngine.requestSync(list);
  });
  return result;
}

void ProfileManager::migrateFromSandboxContainer() {
  log::line("🔄 Attempting to migrate profiles from container...");
  const auto file = deps_.paths.containerProfilesFile();
  std::error_code ec;
  if (!file || !fs::exists(*file, ec)) {
    log::line("❌ No container profiles found to migrate");
    return;
  }
  std::vector<BrowserProfile> imported;
  auto data = files::readWholeFile(*file);
  if (!data) {
    log::line("❌ Failed to migrate profiles: " + data.error().message);
    return;
  }
  try {
    imported = json::decodeText<std::vector<BrowserProfile>>(data.value());
  } catch (const std::exception& e) {
    log::line("❌ Failed to migrate profiles: " + std::string(e.what()));
    return;
  }
  setProfiles(std::move(imported));
  log::line("✅ Migrated " + std::to_string(profiles_.size()) + " profiles from container");
  (void)saveProfiles();
  if (!profiles_.empty()) setSelectedProfileId(profiles_.front().id);
}

void ProfileManager::startWithEmptyProfiles() {
  setProfiles({});
  deviceOverlays_.clear();
  setSelectedProfileId(std::nullopt);
  setLoadStatus(ProfileLoadStatus::success(deps_.clock.now()));
  setLoadError(std::nullopt);
}

}  // namespace lw
