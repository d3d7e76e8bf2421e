// Edits, changes from other machines, replacement by a capture and the per-machine overlay.

#include "store/profile_manager.h"

#include "base/clock.h"
#include "base/executor.h"
#include "base/log.h"
#include "base/settings.h"
#include "store/profile_manager_internal.h"

namespace lw {

using profile_store::browserTypeText;

namespace {

// Desktop values from here up are taken for raw Space IDs: 100 is kept, 101 is cleared.
constexpr int kFirstRawSpaceID = 101;

// Sets a flag for the length of a scope, also when the scope is left by an exception.
class FlagScope {
 public:
  // Leaving the scope sets the flag to false instead of restoring its earlier value, so two scopes
  // on the same flag must not nest.
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// ---------------------------------------------------------------- edits

BrowserProfile ProfileManager::makeDefaultProfile() {
  // Only builds the value, with a fresh random id on each call; it joins the store when it is
  // passed to addProfile.
  BrowserProfile p;
  p.id = Uuid::random();
  p.name = "New Workspace";
  p.terminalSettings = TerminalSettings{};
  p.terminalSettings.shellType = ShellType::zsh;
  p.iconSymbol = "🆕";
  p.profileColor = ProfileColor::blue;
  return p;
}

// url_count covers the first browser alone: two browsers with 3 and 5 URLs give browser_count 2
// and url_count 3. With no browsers it is 0, and front() is not called on the empty list.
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

// The pattern of the edits here: refuse an unstorable workspace before touching anything, take a
// snapshot, change the list in memory, then save, which puts the snapshot back if the write fails.
// Follow-up tasks are posted only after a successful save, so a change that was taken back is not
// reported.
SaveResult ProfileManager::addProfile(BrowserProfile profile, WorkspaceCreationSource source) {
  if (auto refused = refusedAsUnstorable(profile)) return *refused;
  // Computed while the profile is still whole; it is moved into the list below.
  AnalyticsProperties properties = creationProperties(profile, source);
  const Snapshot before = snapshot();
  willChange();
  profiles_.push_back(std::move(profile));
  didChange(Property::profiles);
  SaveResult saved = save(&before);
  if (!saved) return saved;
  std::weak_ptr<int> alive = alive_;
  deps_.mainExecutor.post([this, alive, properties = std::move(properties)] {
    if (!alive.expired()) deps_.analytics.track("workspace_created", properties);
  });
  return saved;
}

SaveResult ProfileManager::createNewProfile() {
  BrowserProfile p = makeDefaultProfile();
  // Copied because the profile is moved into addProfile on the next line.
  const Uuid id = p.id;
  SaveResult saved = addProfile(std::move(p), WorkspaceCreationSource::manual);
  // Selecting after the save means a failed creation never selects, or persists, an id that is not
  // in the list.
  if (saved) setSelectedProfileId(id);
  return saved;
}

SaveResult ProfileManager::updateProfile(const BrowserProfile& edited) {
  auto index = indexOf(edited.id);
  if (!index) return SaveResult::failed({}, "the workspace no longer exists");
  if (auto refused = refusedAsUnstorable(edited)) return *refused;
  log::line("📝 ProfileManager: Updating profile '" + edited.name + "'");
  log::line("📝 ProfileManager: Browser type in update: " + browserTypeText(edited));

  BrowserProfile working = edited;
  // A reference into the list, so it has to be read before replaceProfileAt overwrites that
  // element.
  const BrowserProfile& stored = profiles_[*index];
  // The edited copy's layouts are never used: the stored ones, else the Desktops as they are now.
  if (stored.spaceLayouts && !stored.spaceLayouts->empty()) {
    // Only the layouts come from the stored workspace; the Space maps stay those of the edited
    // copy.
    working.spaceLayouts = stored.spaceLayouts;
  } else {
    working.spaceLayouts = std::nullopt;
    // There may be no factory, no snapshot or no layouts. In each case the workspace is saved
    // without layouts and with the edited copy's maps.
    if (deps_.desktopSnapshots) {
      if (auto snapshot = deps_.desktopSnapshots()) {
        auto layouts = snapshot->captureSpaceLayouts();
        if (!layouts.empty()) {
          // The maps are bound from the layouts, so this must precede the move of the layouts on
          // the next line.
          working.spaceMapsByDisplay = snapshot->bindSpaceMaps(layouts, deps_.clock.now());
          working.spaceLayouts = std::move(layouts);
        }
      }
    }
  }
  const Snapshot before = snapshot();
  replaceProfileAt(*index, std::move(working));
  log::line("📝 ProfileManager: Profile updated in array, browser type: " + browserTypeText(profiles_[*index]));
  return save(&before);
}

SaveResult ProfileManager::renameProfile(const Uuid& id, const std::string& name) {
  auto index = indexOf(id);
  if (!index) return SaveResult::failed({}, "the workspace no longer exists");
  // Works on a copy, so a refused name leaves the list untouched. Unlike updateProfile, a rename
  // never captures the Desktops.
  BrowserProfile renamed = profiles_[*index];
  renamed.name = name;
  if (auto refused = refusedAsUnstorable(renamed)) return *refused;
  const Snapshot before = snapshot();
  replaceProfileAt(*index, std::move(renamed));
  log::line("📝 ProfileManager: Renamed profile to '" + name + "'");
  return save(&before);
}

SaveResult ProfileManager::deleteProfile(const BrowserProfile& profile) {
  // The id and browser type are copied first because `profile` may be an element of the list that
  // setProfiles replaces.
  const Uuid id = profile.id;
  const std::string browserType = browserTypeText(profile);
  const Snapshot before = snapshot();
  std::vector<BrowserProfile> remaining;
  for (const auto& p : profiles_)
    if (p.id != id) remaining.push_back(p);
  setProfiles(std::move(remaining));
  // This persists the cleared selection before the workspace files are written, which is why the
  // snapshot includes the selection.
  if (selectedProfileId_ == id) setSelectedProfileId(std::nullopt);
  SaveResult saved = save(&before);
  if (!saved) return saved;
  std::weak_ptr<int> alive = alive_;
  deps_.mainExecutor.post([this, alive, browserType] {
    if (!alive.expired()) deps_.analytics.track("workspace_deleted", {{"browser_type", browserType}});
  });
  // Recorded with sync off too: the deletion is owed to the server until sync is on again, or
  // the other computers would bring the workspace back.
  if (!isApplyingRemoteChange_) {
    // The flag is tested when the deletion happens, not inside the task: by the time the task
    // runs, the scope that raised the flag may have ended.
    deps_.mainExecutor.post([this, alive, id] {
      if (!alive.expired()) deps_.syncEngine.recordLocalDeletion(id);
    });
  }
  return saved;
}

// ---------------------------------------------------------------- remote changes and replacement

SaveResult ProfileManager::applyRemoteProfile(const SyncableProfile& remote) {
  // Raised until the method returns, so observers notified by the change, or by its being taken
  // back, can tell that it came from another machine.
  FlagScope applying(isApplyingRemoteChange_);
  const Snapshot before = snapshot();
  auto overlay = deviceOverlays_.find(remote.id);
  // The remote data carries no overlay, so the one stored here is merged in; a workspace new to
  // this machine starts with an empty one.
  BrowserProfile merged =
      BrowserProfile::fromSyncable(remote, overlay == deviceOverlays_.end() ? DeviceOverlay::empty() : overlay->second);
  if (auto index = indexOf(remote.id)) {
    replaceProfileAt(*index, std::move(merged));
  } else {
    willChange();
    profiles_.push_back(std::move(merged));
    didChange(Property::profiles);
  }
  SaveResult saved = persistProfiles();
  // persistProfiles knows nothing of the snapshot, so the rollback that save() does for local
  // edits is done here by hand.
  if (!saved) restore(before);
  // Comes after a possible restore, so the hotkeys match the list that finally stands, whether
  // changed or rolled back.
  deps_.hotkeys.refreshHotkeys(profiles_);
  return saved;
}

SaveResult ProfileManager::applyRemoteDeletion(const Uuid& deletedID) {
  const Uuid id = deletedID;  // the caller's id may live in the list about to change
  FlagScope applying(isApplyingRemoteChange_);
  const Snapshot before = snapshot();
  std::vector<BrowserProfile> remaining;
  for (const auto& p : profiles_)
    if (p.id != id) remaining.push_back(p);
  setProfiles(std::move(remaining));
  // Were the overlay left behind, applyRemoteProfile would merge it into a workspace that later
  // arrived under the same id. The snapshot holds it in case the write fails.
  deviceOverlays_.erase(id);
  if (selectedProfileId_ == id) setSelectedProfileId(std::nullopt);
  SaveResult saved = persistProfiles();
  if (!saved) restore(before);
  deps_.hotkeys.refreshHotkeys(profiles_);
  return saved;
}

namespace {
// These four fields stay with the target; everything else comes from the capture.
void keepIdentity(BrowserProfile& replacement, const BrowserProfile& target) {
  replacement.id = target.id;
  replacement.name = target.name;
  replacement.iconSymbol = target.iconSymbol;
  replacement.profileColor = target.profileColor;
}
}  // namespace

// Changes nothing in the store. The preparation holds copies, so the list may change before it is
// committed.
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
  // The target may have been deleted since the preparation. The result then has replaced false
  // while `saved` keeps its default of success, so callers must test `replaced`.
  if (!index) return {};
  BrowserProfile replacement = prep.replacementProfile;
  // A rename, icon or colour chosen since the preparation wins.
  keepIdentity(replacement, profiles_[*index]);
  // Split off after keepIdentity, and stored below in place of the whole former overlay, not
  // merged with it.
  DeviceOverlay overlay = replacement.splitForSync().second;
  const Snapshot before = snapshot();
  // Passed as a copy because the replacement is still needed for the outcome.
  replaceProfileAt(*index, replacement);
  deviceOverlays_.insert_or_assign(replacement.id, std::move(overlay));
  SaveResult saved = save(&before);
  if (!saved) return WorkspaceReplacementOutcome{false, std::nullopt, std::move(saved)};
  return WorkspaceReplacementOutcome{true, std::move(replacement), std::move(saved)};
}

// ---------------------------------------------------------------- per-machine overlay

SaveResult ProfileManager::setSpaceConflictPolicy(SpaceConflictPolicy policy, const Uuid& id) {
  // Compares with the effective policy, so choosing alwaysAskUser when none is stored writes
  // nothing.
  if (spaceConflictPolicy(id) == policy) return SaveResult::saved();
  // The overlays are all that changes here, so a copy of them is enough for the rollback.
  const auto before = deviceOverlays_;
  willChange();
  // try_emplace keeps an existing overlay, so its Space maps survive a change of policy.
  auto it = deviceOverlays_.try_emplace(id, DeviceOverlay::empty()).first;
  it->second.spaceConflictPolicy = policy;
  didChange(Property::deviceOverlays);
  SaveResult saved = persistDeviceOverlays();
  if (!saved) {
    willChange();
    deviceOverlays_ = before;
    didChange(Property::deviceOverlays);
  }
  return saved;
}

// The maps are held twice, in the workspace and in its overlay, and both are set to the same
// value. With no workspace of that id, the overlay alone is written.
SaveResult ProfileManager::updateSpaceMaps(const std::map<std::string, DeviceSpaceMap>& maps, const Uuid& id) {
  if (auto index = indexOf(id)) {
    BrowserProfile updated = profiles_[*index];
    updated.spaceMapsByDisplay = maps;
    replaceProfileAt(*index, std::move(updated));
  }
  auto it = deviceOverlays_.try_emplace(id, DeviceOverlay::empty()).first;
  it->second.spaceMapsByDisplay = maps;
  didChange(Property::deviceOverlays);
  return persistDeviceOverlays();
}

// Edits a copy and publishes it at most once. Nothing is written to disk here; true tells the
// caller that the list in memory has changed.
bool ProfileManager::clearLegacyRawSpaceIDs() {
  std::vector<BrowserProfile> updated = profiles_;
  bool changed = false;
  for (auto& p : updated) {
    if (!p.browsers.empty()) {
      // Only the first browser's Desktop is examined, whereas the loop below goes through every
      // application.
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
  // With nothing cleared, observers are not notified.
  if (changed) setProfiles(std::move(updated));
  return changed;
}

}  // namespace lw
