#include "store/profile_manager.h"

#include <algorithm>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/utf8.h"
#include "store/aws_profile_support.h"
#include "store/startup_workspace_action.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSelectedProfileIdKey = "SelectedProfileId";
constexpr std::string_view kCloudKitSyncEnabledKey = "CloudKitSyncEnabled";
constexpr std::string_view kStartupWorkspaceActionKey = "startupWorkspaceAction";
constexpr std::string_view kHasCompletedOnboardingKey = "hasCompletedOnboarding";
constexpr std::string_view kLastLaunchedWorkspaceIDKey = "lastLaunchedWorkspaceID";
constexpr std::string_view kEnvMigrationCompletedKey = "migration_envvars_to_environment_v1_completed";
constexpr int kFirstRawSpaceID = 101;

std::string browserTypeText(const BrowserProfile& p) { return std::string(json::enumText(p.browserType())); }

// Workspace files and their backups can hold secret values.
files::WriteOptions privateFile() {
  files::WriteOptions o;
  o.mode = files::kPrivateMode;
  return o;
}

// Sets a flag for the length of a scope, also when the scope is left by an exception.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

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
    return json::decodeText<std::map<Uuid, DeviceOverlay>>(data.value());
  } catch (const std::exception& e) {
    auto backup = backUpUnreadableFileSafely(file, now);
    log::line(
        "⚠️ Could not decode " + file.filename().string() + " (" + std::string(e.what()) + "); " +
        (backup ? "a backup was saved as " + backup->filename().string() : std::string("no backup could be made")) +
        "; this machine's window state starts empty");
    return {};
  }
}

template <class T>
T decodeWorkspaceFile(const fs::path& file, const std::string& bytes, Date now) {
  try {
    return json::decodeText<T>(bytes);
  } catch (const std::exception& e) {
    auto backup = backUpUnreadableFileSafely(file, now);
    throw ProfileLoadError::decodeFailedWithExistingData(file, backup, Error{std::string(e.what())});
  }
}

}  // namespace

std::string_view creationSourceText(WorkspaceCreationSource source) {
  switch (source) {
    case WorkspaceCreationSource::manual:
      return "manual";
    case WorkspaceCreationSource::onboarding:
      return "onboarding";
    case WorkspaceCreationSource::duplicate:
      return "duplicate";
    case WorkspaceCreationSource::capture:
      return "capture";
  }
  return "manual";
}

// ---------------------------------------------------------------- creation and state

ProfileManager::ProfileManager(Dependencies deps) : deps_(std::move(deps)) {
  if (!deps_.awsProfileNames) {
    deps_.awsProfileNames = [env = deps_.environment] {
      return AWSProfileSupport::listProfileNames(files::homeDirectory(), env);
    };
  }
  loadProfiles();
  // Only a first start imports the former container: once a workspace file exists, an empty list
  // means the user deleted every workspace.
  if (profiles_.empty() && lastLoadStatus_.isSuccess() && !lastReadFoundWorkspaceFile_) migrateFromSandboxContainer();
  if (lastLoadStatus_.isSuccess()) migrateEnvironmentVariablesToEnvironmentSection();
}

ProfileManager::~ProfileManager() = default;

Subscription ProfileManager::observeWillChange(std::function<void()> callback) {
  return willChangeObservers_.add(std::move(callback));
}

Subscription ProfileManager::observeDidChange(std::function<void(Property)> callback) {
  return didChangeObservers_.add(std::move(callback));
}

void ProfileManager::willChange() { willChangeObservers_.notify(); }
void ProfileManager::didChange(Property property) { didChangeObservers_.notify(property); }

void ProfileManager::setProfiles(std::vector<BrowserProfile> profiles) {
  willChange();
  profiles_ = std::move(profiles);
  didChange(Property::profiles);
}

void ProfileManager::replaceProfileAt(std::size_t index, BrowserProfile profile) {
  willChange();
  profiles_[index] = std::move(profile);
  didChange(Property::profiles);
}

void ProfileManager::setLoadStatus(ProfileLoadStatus status) {
  willChange();
  lastLoadStatus_ = std::move(status);
  didChange(Property::lastLoadStatus);
}

void ProfileManager::setLoadError(std::optional<ProfileLoadError> error) {
  willChange();
  lastProfileLoadError_ = std::move(error);
  didChange(Property::lastProfileLoadError);
}

void ProfileManager::setSelectedProfileId(std::optional<Uuid> id) {
  willChange();
  selectedProfileId_ = id;
  didChange(Property::selectedProfileId);
  persistSelectedProfileId();
}

void ProfileManager::setPendingEnvVarMigrationBanner(std::optional<EnvVarMigrationBanner> banner) {
  willChange();
  pendingEnvVarMigrationBanner_ = std::move(banner);
  didChange(Property::pendingEnvVarMigrationBanner);
}

void ProfileManager::setLastCaptureEnvironmentWarnings(std::vector<std::string> warnings) {
  willChange();
  lastCaptureEnvironmentWarnings_ = std::move(warnings);
  didChange(Property::lastCaptureEnvironmentWarnings);
}

std::optional<std::size_t> ProfileManager::indexOf(const Uuid& id) const {
  for (std::size_t i = 0; i < profiles_.size(); ++i)
    if (profiles_[i].id == id) return i;
  return std::nullopt;
}

const BrowserProfile* ProfileManager::profile(const Uuid& id) const {
  auto i = indexOf(id);
  return i ? &profiles_[*i] : nullptr;
}

SpaceConflictPolicy ProfileManager::spaceConflictPolicy(const Uuid& id) const {
  auto it = deviceOverlays_.find(id);
  if (it == deviceOverlays_.end() || !it->second.spaceConflictPolicy) return SpaceConflictPolicy::alwaysAskUser;
  return *it->second.spaceConflictPolicy;
}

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
    const std::string bytes = readProfileFileData(syncable, now);
    auto records = decodeWorkspaceFile<std::vector<SyncableProfile>>(syncable, bytes, now);
    out.overlays = readOverlays(dir / kDeviceOverlayFileName, now);
    out.profiles.reserve(records.size());
    for (const auto& record : records) {
      auto it = out.overlays.find(record.id);
      out.profiles.push_back(
          BrowserProfile::fromSyncable(record, it == out.overlays.end() ? DeviceOverlay::empty() : it->second));
    }
    return out;
  }

  const fs::path legacy = dir / kLegacyProfilesFileName;
  if (fs::exists(legacy, ec)) {
    out.workspaceFileExisted = true;
    const std::string bytes = readProfileFileData(legacy, now);
    out.profiles = decodeWorkspaceFile<std::vector<BrowserProfile>>(legacy, bytes, now);
    out.fromLegacyFile = true;
  }
  return out;
}

bool ProfileManager::refusedAsUnstorable(const BrowserProfile& profile) const {
  // Bytes that are not UTF-8 (a folder path in another encoding, say) would be written as other
  // text and name another file after a reload; the change is refused instead.
  try {
    json::requireStorable(json::encode(profile), "workspace");
    return false;
  } catch (const json::DecodingError& e) {
    log::line("❌ Workspace '" + utf8::repair(profile.name) + "' was not saved: " + utf8::repair(e.what()));
    return true;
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

void ProfileManager::persistProfiles() { (void)persistProfilesReportingSuccess(); }

bool ProfileManager::persistProfilesReportingSuccess() {
  if (writesRefused("the workspace files")) return false;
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
    return false;
  }
  auto written = files::writeAtomically(dir / kSyncableProfilesFileName, json::dumpCompact(syncedJson), privateFile());
  if (written)
    written = files::writeAtomically(dir / kDeviceOverlayFileName, json::dumpCompact(overlaysJson), privateFile());
  if (!written) {
    log::line("❌ Failed to persist profiles to disk: " + written.error().message);
    return false;
  }
  deviceOverlays_ = std::move(overlays);
  return true;
}

void ProfileManager::removeFileQuietly(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
}

void ProfileManager::persistDeviceOverlays() {
  if (writesRefused("the device overlays")) return;
  auto written = files::writeAtomically(storageDirectory() / kDeviceOverlayFileName,
                                        json::dumpCompact(json::encode(deviceOverlays_)), privateFile());
  if (!written) log::line("❌ ProfileManager: failed to persist device overlays: " + written.error().message);
}

// ---------------------------------------------------------------- load, selection, save

void ProfileManager::loadProfiles() {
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
    persistProfiles();
    log::line("✅ Migrated " + std::to_string(profiles_.size()) + " profiles to split-file format");
  }
  log::line("✅ Loaded " + std::to_string(profiles_.size()) + " profiles");
  for (const auto& p : profiles_) log::line("  - " + p.name + " (ID: " + p.id.str() + ")");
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

void ProfileManager::saveProfiles() {
  log::line("💾 ProfileManager: Saving " + std::to_string(profiles_.size()) + " profiles...");
  for (const auto& p : profiles_) log::line("  - '" + p.name + "': browserType=" + browserTypeText(p));
  // Success is claimed only for a write that happened.
  if (persistProfilesReportingSuccess()) log::line("✅ ProfileManager: Successfully saved profiles to disk");
  if (!deps_.hotkeys.isRecordingShortcut()) deps_.hotkeys.refreshHotkeys(profiles_);
  if (isApplyingRemoteChange_) return;
  if (!deps_.settings.boolValue(kCloudKitSyncEnabledKey)) return;
  std::weak_ptr<int> alive = alive_;
  deps_.mainExecutor.post([this, alive, list = profiles_] {
    if (alive.expired()) return;
    deps_.syncEngine.requestSync(list);
  });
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
  saveProfiles();
  if (!profiles_.empty()) setSelectedProfileId(profiles_.front().id);
}

void ProfileManager::startWithEmptyProfiles() {
  setProfiles({});
  deviceOverlays_.clear();
  setSelectedProfileId(std::nullopt);
  setLoadStatus(ProfileLoadStatus::success(deps_.clock.now()));
  setLoadError(std::nullopt);
}

// ---------------------------------------------------------------- edits

BrowserProfile ProfileManager::makeDefaultProfile() {
  BrowserProfile p;
  p.id = Uuid::random();
  p.name = "New Profile";
  p.terminalSettings = TerminalSettings{};
  p.terminalSettings.shellType = ShellType::zsh;
  p.iconSymbol = "🆕";
  p.profileColor = ProfileColor::blue;
  return p;
}

AnalyticsProperties ProfileManager::creationProperties(const BrowserProfile& p, WorkspaceCreationSource source) {
  return {
      {"creation_source", std::string(creationSourceText(source))},
      {"browser_type", browserTypeText(p)},
      {"browser_count", static_cast<std::int64_t>(p.browsers.size())},
      {"url_count", static_cast<std::int64_t>(p.browsers.empty() ? 0 : p.browsers.front().urls().size())},
      {"app_count", static_cast<std::int64_t>(p.applications.size())},
      {"has_terminal_env_vars", !p.environmentCredentials.empty()},
      {"has_hotkey", p.hotkeyEnabled},
      {"has_monitor_config", !p.monitorArrangements.empty()},
  };
}

void ProfileManager::addProfile(BrowserProfile profile, WorkspaceCreationSource source) {
  if (refusedAsUnstorable(profile)) return;
  AnalyticsProperties properties = creationProperties(profile, source);
  willChange();
  profiles_.push_back(std::move(profile));
  didChange(Property::profiles);
  saveProfiles();
  std::weak_ptr<int> alive = alive_;
  deps_.mainExecutor.post([this, alive, properties = std::move(properties)] {
    if (!alive.expired()) deps_.analytics.track("workspace_created", properties);
  });
}

void ProfileManager::createNewProfile() {
  BrowserProfile p = makeDefaultProfile();
  const Uuid id = p.id;
  addProfile(std::move(p), WorkspaceCreationSource::manual);
  setSelectedProfileId(id);
}

void ProfileManager::updateProfile(const BrowserProfile& edited) {
  auto index = indexOf(edited.id);
  if (!index || refusedAsUnstorable(edited)) return;
  log::line("📝 ProfileManager: Updating profile '" + edited.name + "'");
  log::line("📝 ProfileManager: Browser type in update: " + browserTypeText(edited));

  BrowserProfile working = edited;
  const BrowserProfile& stored = profiles_[*index];
  // The edited copy's layouts are never used: the stored ones, else the Desktops as they are now.
  if (stored.spaceLayouts && !stored.spaceLayouts->empty()) {
    working.spaceLayouts = stored.spaceLayouts;
  } else {
    working.spaceLayouts = std::nullopt;
    if (deps_.desktopSnapshots) {
      if (auto snapshot = deps_.desktopSnapshots()) {
        auto layouts = snapshot->captureSpaceLayouts();
        if (!layouts.empty()) {
          working.spaceMapsByDisplay = snapshot->bindSpaceMaps(layouts, deps_.clock.now());
          working.spaceLayouts = std::move(layouts);
        }
      }
    }
  }
  replaceProfileAt(*index, std::move(working));
  log::line("📝 ProfileManager: Profile updated in array, browser type: " + browserTypeText(profiles_[*index]));
  saveProfiles();
}

void ProfileManager::renameProfile(const Uuid& id, const std::string& name) {
  auto index = indexOf(id);
  if (!index) return;
  BrowserProfile renamed = profiles_[*index];
  renamed.name = name;
  if (refusedAsUnstorable(renamed)) return;
  replaceProfileAt(*index, std::move(renamed));
  log::line("📝 ProfileManager: Renamed profile to '" + name + "'");
  saveProfiles();
}

void ProfileManager::deleteProfile(const BrowserProfile& profile) {
  const Uuid id = profile.id;
  const std::string browserType = browserTypeText(profile);
  std::vector<BrowserProfile> remaining;
  for (const auto& p : profiles_)
    if (p.id != id) remaining.push_back(p);
  setProfiles(std::move(remaining));
  if (selectedProfileId_ == id) setSelectedProfileId(std::nullopt);
  saveProfiles();
  std::weak_ptr<int> alive = alive_;
  deps_.mainExecutor.post([this, alive, browserType] {
    if (!alive.expired()) deps_.analytics.track("workspace_deleted", {{"browser_type", browserType}});
  });
  if (!isApplyingRemoteChange_ && deps_.settings.boolValue(kCloudKitSyncEnabledKey)) {
    deps_.mainExecutor.post([this, alive, id] {
      if (!alive.expired()) deps_.syncEngine.recordLocalDeletion(id);
    });
  }
}

// ---------------------------------------------------------------- remote changes and replacement

void ProfileManager::applyRemoteProfile(const SyncableProfile& remote) {
  FlagScope applying(isApplyingRemoteChange_);
  auto overlay = deviceOverlays_.find(remote.id);
  BrowserProfile merged =
      BrowserProfile::fromSyncable(remote, overlay == deviceOverlays_.end() ? DeviceOverlay::empty() : overlay->second);
  if (auto index = indexOf(remote.id)) {
    replaceProfileAt(*index, std::move(merged));
  } else {
    willChange();
    profiles_.push_back(std::move(merged));
    didChange(Property::profiles);
  }
  persistProfiles();
  deps_.hotkeys.refreshHotkeys(profiles_);
}

void ProfileManager::applyRemoteDeletion(const Uuid& deletedID) {
  const Uuid id = deletedID;  // the caller's id may live in the list about to change
  FlagScope applying(isApplyingRemoteChange_);
  std::vector<BrowserProfile> remaining;
  for (const auto& p : profiles_)
    if (p.id != id) remaining.push_back(p);
  setProfiles(std::move(remaining));
  deviceOverlays_.erase(id);
  if (selectedProfileId_ == id) setSelectedProfileId(std::nullopt);
  persistProfiles();
  deps_.hotkeys.refreshHotkeys(profiles_);
}

namespace {
void keepIdentity(BrowserProfile& replacement, const BrowserProfile& target) {
  replacement.id = target.id;
  replacement.name = target.name;
  replacement.iconSymbol = target.iconSymbol;
  replacement.profileColor = target.profileColor;
}
}  // namespace

std::optional<WorkspaceReplacementPreparation> ProfileManager::prepareWorkspaceReplacement(
    const Uuid& targetID, const BrowserProfile& captured) const {
  const BrowserProfile* target = profile(targetID);
  if (!target) return std::nullopt;
  BrowserProfile replacement = captured;
  keepIdentity(replacement, *target);
  return WorkspaceReplacementPreparation{targetID, std::move(replacement)};
}

WorkspaceReplacementOutcome ProfileManager::commitWorkspaceReplacement(const WorkspaceReplacementPreparation& prep) {
  auto index = indexOf(prep.targetID);
  if (!index) return {};
  BrowserProfile replacement = prep.replacementProfile;
  // A rename, icon or colour chosen since the preparation wins.
  keepIdentity(replacement, profiles_[*index]);
  DeviceOverlay overlay = replacement.splitForSync().second;
  replaceProfileAt(*index, replacement);
  deviceOverlays_.insert_or_assign(replacement.id, std::move(overlay));
  saveProfiles();
  return WorkspaceReplacementOutcome{true, std::move(replacement)};
}

// ---------------------------------------------------------------- per-machine overlay

void ProfileManager::setSpaceConflictPolicy(SpaceConflictPolicy policy, const Uuid& id) {
  if (spaceConflictPolicy(id) == policy) return;
  willChange();
  auto it = deviceOverlays_.try_emplace(id, DeviceOverlay::empty()).first;
  it->second.spaceConflictPolicy = policy;
  didChange(Property::deviceOverlays);
  persistDeviceOverlays();
}

void ProfileManager::updateSpaceMaps(const std::map<std::string, DeviceSpaceMap>& maps, const Uuid& id) {
  if (auto index = indexOf(id)) {
    BrowserProfile updated = profiles_[*index];
    updated.spaceMapsByDisplay = maps;
    replaceProfileAt(*index, std::move(updated));
  }
  auto it = deviceOverlays_.try_emplace(id, DeviceOverlay::empty()).first;
  it->second.spaceMapsByDisplay = maps;
  didChange(Property::deviceOverlays);
  persistDeviceOverlays();
}

bool ProfileManager::clearLegacyRawSpaceIDs() {
  std::vector<BrowserProfile> updated = profiles_;
  bool changed = false;
  for (auto& p : updated) {
    if (!p.browsers.empty()) {
      if (auto desktop = p.browsers.front().preferredDesktop; desktop && *desktop >= kFirstRawSpaceID) {
        log::line("🧹 Migration: cleared legacy raw Space ID " + std::to_string(*desktop) + " on profile '" + p.name +
                  "' (browser)");
        p.setPreferredDesktop(std::nullopt);
        changed = true;
      }
    }
    for (auto& app : p.applications) {
      if (app.preferredDesktop && *app.preferredDesktop >= kFirstRawSpaceID) {
        log::line("🧹 Migration: cleared legacy raw Space ID " + std::to_string(*app.preferredDesktop) + " on app '" +
                  app.name + "' in profile '" + p.name + "'");
        app.preferredDesktop = std::nullopt;
        changed = true;
      }
    }
  }
  if (changed) setProfiles(std::move(updated));
  return changed;
}

// ---------------------------------------------------------------- switching and the startup workspace

void ProfileManager::launch(const BrowserProfile& profile, const std::string& source) {
  deps_.launcher.launchWorkspace(profile, source);
}

void ProfileManager::trackSwitch(const std::string& via) {
  std::weak_ptr<int> alive = alive_;
  deps_.mainExecutor.post([this, alive, via] {
    if (!alive.expired()) deps_.analytics.track("workspace_switched", {{"via", via}});
  });
}

void ProfileManager::quickSwitch() {
  const std::optional<Uuid> last = lastUsedProfileId_;
  if (!last || !profile(*last) || last == selectedProfileId_) {
    selectNextProfile();
    return;
  }
  const std::optional<Uuid> previous = selectedProfileId_;
  setSelectedProfileId(last);
  lastUsedProfileId_ = previous;
  const BrowserProfile target = *profile(*last);
  launch(target, "quick_switch");
  log::line("🚀 Quick switched to profile: " + target.name);
  trackSwitch("quick_switch");
}

void ProfileManager::switchToNextWorkspace() {
  if (profiles_.empty()) return;
  std::size_t next = 0;
  std::optional<std::size_t> current = selectedProfileId_ ? indexOf(*selectedProfileId_) : std::nullopt;
  if (current) {
    lastUsedProfileId_ = selectedProfileId_;
    next = (*current + 1) % profiles_.size();
  }
  const BrowserProfile target = profiles_[next];
  setSelectedProfileId(target.id);
  launch(target, "workspace_switcher");
  log::line("🌍 Switched to workspace: " + target.name);
  trackSwitch("hotkey");
}

void ProfileManager::selectNextProfile() {
  if (profiles_.empty()) return;
  std::optional<std::size_t> current = selectedProfileId_ ? indexOf(*selectedProfileId_) : std::nullopt;
  if (current) {
    lastUsedProfileId_ = selectedProfileId_;
    const BrowserProfile target = profiles_[(*current + 1) % profiles_.size()];
    setSelectedProfileId(target.id);
    launch(target, "quick_switch");
    log::line("🔄 Switched to next profile: " + target.name);
    return;
  }
  const BrowserProfile target = profiles_.front();
  setSelectedProfileId(target.id);
  launch(target, "quick_switch");
  log::line("🔄 Selected first profile: " + target.name);
}

bool ProfileManager::isRunningUnitTests() const {
  return deps_.environment.contains("XCTestConfigurationFilePath") || deps_.environment.contains("XCTestBundlePath");
}

void ProfileManager::scheduleStartupWorkspace() {
  if (startupWorkspaceScheduled_) return;
  startupWorkspaceScheduled_ = true;
  if (isRunningUnitTests()) return;
  const auto action =
      StartupWorkspaceAction::fromStoredValue(deps_.settings.string(kStartupWorkspaceActionKey).value_or("none"));
  if (action == StartupWorkspaceAction::none()) return;
  std::weak_ptr<int> alive = alive_;
  deps_.mainExecutor.postAfter(Seconds(kStartupDelaySeconds), [this, alive] {
    if (!alive.expired()) launchStartupWorkspace();
  });
}

void ProfileManager::launchStartupWorkspace() {
  if (!deps_.settings.boolValue(kHasCompletedOnboardingKey)) return;
  if (deps_.launcher.lastLaunchedProfileID()) {
    log::line("⏭️ [STARTUP] a workspace was already launched — skipping startup workspace");
    return;
  }
  const auto actionText = deps_.settings.string(kStartupWorkspaceActionKey);
  const auto lastLaunched = deps_.settings.string(kLastLaunchedWorkspaceIDKey);
  const auto action = StartupWorkspaceAction::fromStoredValue(actionText.value_or("none"));
  const BrowserProfile* target = nullptr;
  if (auto id = action.workspaceID()) {
    target = profile(*id);
  } else if (action.kind() == StartupWorkspaceAction::Case::lastUsed && lastLaunched) {
    if (auto id = Uuid::parse(*lastLaunched)) target = profile(*id);
  }
  if (!target) {
    log::line("⏭️ [STARTUP] no startup workspace to launch (action: " + actionText.value_or("none") + ")");
    return;
  }
  const BrowserProfile chosen = *target;
  log::line("🚀 [STARTUP] launching startup workspace '" + chosen.name + "'");
  launch(chosen, "startup");
}

// ---------------------------------------------------------------- environment-section migration

void ProfileManager::migrateEnvironmentVariablesToEnvironmentSection() {
  if (deps_.settings.boolValue(kEnvMigrationCompletedKey)) return;
  const auto names = deps_.awsProfileNames();
  Reorganised result = reorganiseEnvironmentSection(profiles_, std::set<std::string>(names.begin(), names.end()));
  deps_.settings.setBool(kEnvMigrationCompletedKey, true);
  if (result.changedNames.empty()) {
    log::line("✅ Env-section migration: no profiles needed reorganisation");
    return;
  }
  setProfiles(std::move(result.profiles));
  persistProfiles();
  std::string joined;
  for (std::size_t i = 0; i < result.changedNames.size(); ++i) joined += (i ? ", " : "") + result.changedNames[i];
  log::line("✅ Env-section migration: reorganised " + std::to_string(result.changedNames.size()) +
            " profile(s): " + joined);
  const std::size_t shown = std::min<std::size_t>(3, result.changedNames.size());
  setPendingEnvVarMigrationBanner(EnvVarMigrationBanner{
      Uuid::random(), std::vector<std::string>(result.changedNames.begin(), result.changedNames.begin() + shown),
      static_cast<int>(result.changedNames.size())});
}

namespace {

bool isEnvironmentOptionType(AppOptionType type) {
  return type == AppOptionType::textField || type == AppOptionType::secretField || type == AppOptionType::dropdown;
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

AppOption renamed(const AppOption& option, std::string name, AppOptionType type) {
  AppOption out = option;
  out.name = std::move(name);
  out.type = type;
  return out;
}

}  // namespace

ProfileManager::Reorganised ProfileManager::reorganiseEnvironmentSection(const std::vector<BrowserProfile>& profiles,
                                                                         const std::set<std::string>& awsNames) {
  Reorganised out;
  out.profiles.reserve(profiles.size());
  for (const auto& original : profiles) {
    BrowserProfile p = original;
    bool changed = false;

    // Applications' environment-like options move to the workspace's environment section.
    for (auto& app : p.applications) {
      std::vector<AppOption> kept;
      std::vector<AppOption> moved;
      for (const auto& option : app.customOptions)
        (isEnvironmentOptionType(option.type) ? moved : kept).push_back(option);
      if (moved.empty()) continue;
      app.customOptions = std::move(kept);
      for (const auto& option : moved) {
        if (upper(option.name) == "AWS_PROFILE") {
          p.environmentCredentials.push_back(
              renamed(option, "AWS_PROFILE",
                      awsNames.contains(option.value) ? AppOptionType::dropdown : AppOptionType::textField));
        } else {
          p.environmentCredentials.push_back(option);
        }
      }
      changed = true;
    }

    // The environment section: canonical names, and deep links become quick links.
    std::vector<AppOption> section;
    for (const auto& entry : p.environmentCredentials) {
      if (entry.name == "Database URL") {
        // A secret stays a secret under its new name.
        section.push_back(
            renamed(entry, "DATABASE_URL",
                    entry.type == AppOptionType::secretField ? AppOptionType::secretField : AppOptionType::textField));
        changed = true;
      } else if (entry.type == AppOptionType::deeplink) {
        const bool known = std::any_of(p.quickLinks.begin(), p.quickLinks.end(),
                                       [&](const QuickLink& link) { return link.url == entry.value; });
        if (!known) {
          QuickLink link;
          link.id = Uuid::random();
          link.name = entry.name.empty() ? "Quick Link" : entry.name;
          link.url = entry.value;
          link.type = entry.value.starts_with("http") ? QuickLinkType::webURL : QuickLinkType::appDeeplink;
          link.category = QuickLinkCategory::custom;
          link.isEnabled = entry.isEnabled;
          link.isPinned = false;
          link.autoOpenOnProfileSwitch = entry.isEnabled;
          p.quickLinks.push_back(std::move(link));
        }
        changed = true;
      } else if (entry.type == AppOptionType::folder && entry.name == "Credentials folder") {
        section.push_back(renamed(entry, "CREDENTIALS_FOLDER", AppOptionType::textField));
        changed = true;
      } else {
        section.push_back(entry);
      }
    }
    p.environmentCredentials = std::move(section);

    if (changed) out.changedNames.push_back(p.name);
    out.profiles.push_back(std::move(p));
  }
  return out;
}

}  // namespace lw
