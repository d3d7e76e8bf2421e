#pragma once
// ProfileManager: the one store of workspaces for the life of the process. Creating it loads the
// workspace files, runs the one-time migrations and restores the selection; every other subsystem
// reads workspaces from it and changes them only through its operations. Main thread only.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/observers.h"
#include "base/uuid.h"
#include "model/browser_profile.h"
#include "model/device_overlay.h"
#include "store/env_var_migration_banner.h"
#include "store/profile_files.h"
#include "store/profile_load_status.h"
#include "store/save_result.h"
#include "store/store_services.h"

namespace lw {

class Clock;
class Executor;
class Settings;

enum class WorkspaceCreationSource { manual, onboarding, duplicate, capture };
std::string_view creationSourceText(WorkspaceCreationSource source);

struct WorkspaceReplacementPreparation {
  Uuid targetID;
  BrowserProfile replacementProfile;
};

struct WorkspaceReplacementOutcome {
  bool replaced = false;
  std::optional<BrowserProfile> profile;
  // Whether the replacement reached the disk; a failed one leaves the workspace as it was.
  SaveResult saved = SaveResult::saved();
};

// What readStoredProfiles found.
struct StoredProfiles {
  std::vector<BrowserProfile> profiles;
  std::map<Uuid, DeviceOverlay> overlays;
  bool fromLegacyFile = false;
  // Whether a workspace file ("syncable_profiles.json" or the legacy one) existed at all.
  bool workspaceFileExisted = false;
};

class ProfileManager final : public SyncProfileStore {
 public:
  struct Dependencies {
    ProfileStorePaths paths;
    Settings& settings;
    Clock& clock;
    Executor& mainExecutor;  // follow-up tasks (analytics, sync hand-off, startup launch) run here
    HotkeyService& hotkeys;
    SyncEngineService& syncEngine;
    WorkspaceLaunchService& launcher;
    AnalyticsService& analytics;
    DesktopSnapshotFactory desktopSnapshots;  // may be empty: updates then take no snapshot
    // The AWS profile names of this machine, for the environment migration.
    std::function<std::vector<std::string>()> awsProfileNames;
    // The process environment, read for the test-runner check of the startup launch.
    std::map<std::string, std::string> environment;
  };

  // Which published property changed.
  enum class Property {
    profiles,
    selectedProfileId,
    lastCaptureEnvironmentWarnings,
    lastLoadStatus,
    lastProfileLoadError,
    pendingEnvVarMigrationBanner,
    deviceOverlays,  // not published as such, but the Space-conflict policy shown in views lives there
  };

  // Loads the files and runs the one-time migrations.
  explicit ProfileManager(Dependencies deps);
  ~ProfileManager() override;
  ProfileManager(const ProfileManager&) = delete;
  ProfileManager& operator=(const ProfileManager&) = delete;

  // ---- state ----
  const std::vector<BrowserProfile>& profiles() const override { return profiles_; }
  const std::optional<Uuid>& selectedProfileId() const { return selectedProfileId_; }
  // Any assignment, by the store or a view, is persisted under "SelectedProfileId".
  void setSelectedProfileId(std::optional<Uuid> id);
  const std::map<Uuid, DeviceOverlay>& deviceOverlays() const { return deviceOverlays_; }
  bool isApplyingRemoteChange() const override { return isApplyingRemoteChange_; }
  const ProfileLoadStatus& lastLoadStatus() const override { return lastLoadStatus_; }
  const std::optional<ProfileLoadError>& lastProfileLoadError() const { return lastProfileLoadError_; }
  const std::optional<EnvVarMigrationBanner>& pendingEnvVarMigrationBanner() const {
    return pendingEnvVarMigrationBanner_;
  }
  void setPendingEnvVarMigrationBanner(std::optional<EnvVarMigrationBanner> banner);
  const std::optional<Uuid>& lastUsedProfileId() const { return lastUsedProfileId_; }
  const BrowserProfile* profile(const Uuid& id) const;

  // Written by the desktop capture.
  const std::vector<std::string>& lastCaptureEnvironmentWarnings() const { return lastCaptureEnvironmentWarnings_; }
  void setLastCaptureEnvironmentWarnings(std::vector<std::string> warnings);
  const std::optional<std::string>& lastCaptureInformationalMessage() const { return lastCaptureInformationalMessage_; }
  void setLastCaptureInformationalMessage(std::optional<std::string> message) {
    lastCaptureInformationalMessage_ = std::move(message);
  }
  const std::optional<std::string>& lastCaptureFailureMessage() const { return lastCaptureFailureMessage_; }
  void setLastCaptureFailureMessage(std::optional<std::string> message) {
    lastCaptureFailureMessage_ = std::move(message);
  }

  // A workspace's Space-conflict policy on this machine; alwaysAskUser when none is stored.
  SpaceConflictPolicy spaceConflictPolicy(const Uuid& id) const;

  // ---- observation ----
  // Before any published property changes (and before a policy change, which views show too).
  [[nodiscard]] Subscription observeWillChange(std::function<void()> callback);
  // After a published property changed.
  [[nodiscard]] Subscription observeDidChange(std::function<void(Property)> callback);

  // ---- files ----
  const ProfileStorePaths& paths() const { return deps_.paths; }
  std::filesystem::path storageDirectory() const;
  StoredProfiles readStoredProfiles();  // throws ProfileLoadError
  // Writes both workspace files as one step; refused while the load has failed.
  SaveResult persistProfiles();
  // Writes "device_overlay.json" alone; refused while the load has failed.
  SaveResult persistDeviceOverlays();

  // Removes a file, ignoring every error (the capture's temporary output).
  static void removeFileQuietly(const std::filesystem::path& file);

  // ---- load, selection, save ----
  void loadProfiles();
  void restoreSelectedProfile();
  void persistSelectedProfileId();
  SaveResult saveProfiles();
  void migrateFromSandboxContainer();
  // Leaves the failed load behind: no workspaces, no selection, status success. Writes nothing.
  void startWithEmptyProfiles();

  // ---- edits ----
  // Each answers whether its change reached the disk. One that did not (an unstorable workspace, a
  // read-only or full disk) leaves the workspaces, the overlays and the selection as they were, so
  // what the views show is what the next start loads.
  SaveResult addProfile(BrowserProfile profile, WorkspaceCreationSource source);
  SaveResult createNewProfile();
  SaveResult updateProfile(const BrowserProfile& profile);
  SaveResult renameProfile(const Uuid& id, const std::string& name);
  SaveResult deleteProfile(const BrowserProfile& profile);
  static BrowserProfile makeDefaultProfile();
  static AnalyticsProperties creationProperties(const BrowserProfile& profile, WorkspaceCreationSource source);

  // ---- changes from other machines, replacement by a capture ----
  // A change that could not be written is taken back, as a failed edit is.
  SaveResult applyRemoteProfile(const SyncableProfile& remote) override;
  SaveResult applyRemoteDeletion(const Uuid& id) override;
  std::optional<WorkspaceReplacementPreparation> prepareWorkspaceReplacement(const Uuid& targetID,
                                                                             const BrowserProfile& captured) const;
  WorkspaceReplacementOutcome commitWorkspaceReplacement(const WorkspaceReplacementPreparation& preparation);

  // ---- per-machine overlay ----
  // A policy that could not be written is taken back.
  SaveResult setSpaceConflictPolicy(SpaceConflictPolicy policy, const Uuid& id);
  SaveResult updateSpaceMaps(const std::map<std::string, DeviceSpaceMap>& maps, const Uuid& id);
  bool clearLegacyRawSpaceIDs();

  // ---- switching and the startup workspace ----
  void quickSwitch();
  void switchToNextWorkspace();
  void selectNextProfile();
  void scheduleStartupWorkspace();
  void launchStartupWorkspace();
  bool isRunningUnitTests() const;
  bool startupWorkspaceScheduled() const { return startupWorkspaceScheduled_; }
  static constexpr double kStartupDelaySeconds = 3.0;

  // ---- environment-section migration ----
  void migrateEnvironmentVariablesToEnvironmentSection();
  struct Reorganised {
    std::vector<BrowserProfile> profiles;
    std::vector<std::string> changedNames;
  };
  static Reorganised reorganiseEnvironmentSection(const std::vector<BrowserProfile>& profiles,
                                                  const std::set<std::string>& awsNames);

 private:
  bool writesRefused(std::string_view what) const;
  // What an edit restores when its save fails.
  struct Snapshot {
    std::vector<BrowserProfile> profiles;
    std::map<Uuid, DeviceOverlay> overlays;
    std::optional<Uuid> selection;
  };
  Snapshot snapshot() const { return {profiles_, deviceOverlays_, selectedProfileId_}; }
  // saveProfiles, restoring `before` when the write fails.
  SaveResult save(const Snapshot* before);
  void restore(const Snapshot& before);
  std::optional<SaveResult> refusedAsUnstorable(const BrowserProfile& profile) const;
  SaveResult writesRefusedResult() const;
  void setProfiles(std::vector<BrowserProfile> profiles);
  void replaceProfileAt(std::size_t index, BrowserProfile profile);
  void setLoadStatus(ProfileLoadStatus status);
  void setLoadError(std::optional<ProfileLoadError> error);
  void willChange();
  void didChange(Property property);
  std::optional<std::size_t> indexOf(const Uuid& id) const;
  void launch(const BrowserProfile& profile, const std::string& source);
  void trackSwitch(const std::string& via);

  Dependencies deps_;
  std::vector<BrowserProfile> profiles_;
  std::optional<Uuid> selectedProfileId_;
  std::map<Uuid, DeviceOverlay> deviceOverlays_;
  bool isApplyingRemoteChange_ = false;
  std::vector<std::string> lastCaptureEnvironmentWarnings_;
  std::optional<std::string> lastCaptureInformationalMessage_;
  std::optional<std::string> lastCaptureFailureMessage_;
  ProfileLoadStatus lastLoadStatus_ = ProfileLoadStatus::never();
  std::optional<ProfileLoadError> lastProfileLoadError_;
  std::optional<EnvVarMigrationBanner> pendingEnvVarMigrationBanner_;
  std::optional<Uuid> lastUsedProfileId_;
  bool startupWorkspaceScheduled_ = false;
  bool lastReadFoundWorkspaceFile_ = false;
  ObserverList<> willChangeObservers_;
  ObserverList<Property> didChangeObservers_;
  // Tasks posted to the main executor hold this weakly, so they do nothing once the store is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
