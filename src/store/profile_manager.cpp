// Creation, the published state and its observation.

#include "store/profile_manager.h"

#include "base/files.h"
#include "base/log.h"
#include "store/aws_profile_support.h"

namespace lw {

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
  // Reached only by a value outside the enum, since the switch returns for each enumerator.
  return "manual";
}

// ---------------------------------------------------------------- creation and state

ProfileManager::ProfileManager(Dependencies deps) : deps_(std::move(deps)) {
  // A function given by the caller wins. The default captures its own copy of the environment, so
  // it does not depend on this object's members, and it looks the names up at each call.
  if (!deps_.awsProfileNames) {
    deps_.awsProfileNames = [env = deps_.environment] {
      return AWSProfileSupport::listProfileNames(files::homeDirectory(), env);
    };
  }
  // Has to come first: the conditions of both migrations below read the status and the file flag
  // that the load leaves behind.
  loadProfiles();
  // Only a first start imports the former container: once a workspace file exists, an empty list
  // means the user deleted every workspace.
  if (profiles_.empty() && lastLoadStatus_.isSuccess() && !lastReadFoundWorkspaceFile_) migrateFromSandboxContainer();
  // Skipped after a failed load, when the store refuses to write the workspace files.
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

// Like the other setters, notifies on both sides of the assignment, even when the new value equals
// the old. It neither saves nor adjusts the selection; callers do that.
void ProfileManager::setProfiles(std::vector<BrowserProfile> profiles) {
  willChange();
  profiles_ = std::move(profiles);
  didChange(Property::profiles);
}

// The index must be in range for the current list, as one just obtained from indexOf is; it is not
// checked here.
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

// Observers hear of the new selection before it is persisted.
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

// Linear search in which the first match wins. The index holds only until workspaces are added,
// removed or reordered.
std::optional<std::size_t> ProfileManager::indexOf(const Uuid& id) const {
  for (std::size_t i = 0; i < profiles_.size(); ++i)
    if (profiles_[i].id == id) return i;
  return std::nullopt;
}

// Null when the id is unknown. The pointer leads into profiles_, so it must not be kept across a
// change of the list: an append or a setProfiles can leave it dangling.
const BrowserProfile* ProfileManager::profile(const Uuid& id) const {
  auto i = indexOf(id);
  return i ? &profiles_[*i] : nullptr;
}

// The policy can be missing in two ways, with no overlay for the id or with an overlay that has
// maps but no policy; both mean asking the user.
SpaceConflictPolicy ProfileManager::spaceConflictPolicy(const Uuid& id) const {
  auto it = deviceOverlays_.find(id);
  if (it == deviceOverlays_.end() || !it->second.spaceConflictPolicy) return SpaceConflictPolicy::alwaysAskUser;
  return *it->second.spaceConflictPolicy;
}

}  // namespace lw
