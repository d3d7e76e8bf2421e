#pragma once
// The workspace editor's working copy and its rules, Qt-free: edits are saved through the store
// with the browsers' URL lists normalised, gathered so that typing writes the files a few times a
// second rather than at every key (and at once when the editor goes, another workspace is shown or
// the application quits); a save that fails is reported and the working copy returns to the stored one; the stored
// workspace replaces the working copy when the store hands it in again, and the first browser's profile is settled
// against the profiles found on disk. Main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/observers.h"
#include "launch/simple_profile_detector.h"
#include "model/browser_profile.h"
#include "store/save_result.h"

namespace lw {

class Executor;
class NotificationCenter;
class WorkspaceLaunchService;

// The editor's tabs.
enum class WorkspaceDetailSection { overview, settings };
std::string_view rawValue(WorkspaceDetailSection section);
std::optional<WorkspaceDetailSection> workspaceDetailSection(std::string_view raw);

// The outcome of settling a browser group's profile directory against the detected profiles.
struct BrowserProfileSettlement {
  enum class Kind { matched, adopted, unsettled };
  Kind kind = Kind::unsettled;
  std::string id;  // matched and adopted
  static BrowserProfileSettlement matched(std::string id) { return {Kind::matched, std::move(id)}; }
  static BrowserProfileSettlement adopted(std::string id) { return {Kind::adopted, std::move(id)}; }
  static BrowserProfileSettlement unsettled() { return {}; }
  bool operator==(const BrowserProfileSettlement&) const = default;
};

class ProfileDetailModel {
 public:
  struct Dependencies {
    // The store's update; the editor never asks it for a fresh Desktop capture.
    std::function<SaveResult(const BrowserProfile&)> updateProfile;
    const SimpleProfileDetector& detector;
    // Firefox's profiles.ini, absent when it cannot be read.
    std::function<std::optional<LoadedFirefoxProfiles>()> loadFirefoxProfiles;
    WorkspaceLaunchService& launcher;
    Executor& main;
    // "BrowserProfilesMayHaveChanged" arrives here, on the poster's thread.
    NotificationCenter* notifications = nullptr;
    // Whether a browser is on this machine (true for `none`); asked when a browser is added.
    std::function<bool(BrowserType)> isInstalled;
    // Told when an edit did not reach the disk (the working copy is then the stored one again).
    std::function<void(const SaveResult&)> reportSaveFailure;
  };

  // How long edits gather before they are written.
  static constexpr double kSaveDelaySeconds = 0.3;

  // Who asked for the profiles: a load the editor runs by itself keeps a chosen directory that no
  // detected profile names (it is synced, and another computer may have that profile); a refresh
  // or a browser change the user made replaces it.
  enum class Load { automatic, byUser };

  ProfileDetailModel(BrowserProfile profile, Dependencies dependencies);
  ~ProfileDetailModel();
  ProfileDetailModel(const ProfileDetailModel&) = delete;
  ProfileDetailModel& operator=(const ProfileDetailModel&) = delete;

  const BrowserProfile& editedProfile() const { return edited_; }
  // What cards edit through their bindings; each kept edit is followed by `saveEditedProfile`.
  BrowserProfile& edited() { return edited_; }
  const std::vector<SimpleDetectedProfile>& availableProfiles() const { return availableProfiles_; }
  const std::optional<LoadedFirefoxProfiles>& firefoxProfiles() const { return firefoxProfiles_; }
  WorkspaceDetailSection selectedDetailSection = WorkspaceDetailSection::overview;
  // Requests the cards hand to the sheets and list editors; whoever serves one sets it back.
  bool showingWhitelistAppPicker = false;
  bool showingDeeplinkPicker = false;
  bool isApplicationAddRequested = false;
  bool isEnvironmentAddRequested = false;

  // Called after the working copy was replaced from the store.
  [[nodiscard]] Subscription observeReplacement(std::function<void()> callback) {
    return replaced_.add(std::move(callback));
  }

  // Schedules a save of the working copy; edits within kSaveDelaySeconds are written together.
  void saveEditedProfile();
  // Writes a scheduled save now; answers whether nothing was left unsaved.
  bool flushPendingSave();
  bool hasPendingSave() const { return pendingSave_; }
  void loadBrowserProfiles(Load load = Load::automatic);
  // Takes the stored workspace into the working copy, only when it differs from the one handed in before.
  void handleProfileChange(const BrowserProfile& stored);
  void launchWorkspace();
  std::optional<LoadedFirefoxProfiles> firefoxProfilesFor(BrowserType type) const;

  // ---- the sections' edits; each saves ----
  void addBrowserGroup();
  // Every item with that id goes: ids can repeat after a bad merge.
  void removeBrowserGroup(const Uuid& id);
  // A folder the user chose; the same folder may be added twice.
  void addFolder(const std::string& path);
  void removeFolder(const Uuid& id);
  void removeQuickLink(const Uuid& id);
  void appendQuickLink(const QuickLink& link);
  void appendApplication(const ApplicationInfo& application);

  // The browser a new group gets: the first installed one the workspace lacks, else the first
  // installed one, else `none`.
  static BrowserType newBrowserType(const std::vector<BrowserGroup>& groups,
                                    const std::function<bool(BrowserType)>& isInstalled);
  static std::string initialProfileDirectory(const std::optional<std::string>& profileId, BrowserType type);
  static FolderItem folderItem(const std::string& path);

  // A group's windows as the editor shows them: `windowURLs` when it holds a window, else one
  // window of `urls` when there are any, else none.
  static WindowURLLists windowLists(const BrowserGroup& group);
  // The browsers' URL lists without repeats within a window; every other field unchanged.
  static BrowserProfile normalized(BrowserProfile profile);
  static BrowserProfileSettlement settleBrowserProfile(const std::string& directory,
                                                       const std::vector<std::string>& identifiers, BrowserType type,
                                                       const std::optional<std::string>& firefoxMatch,
                                                       Load load = Load::byUser);

 private:
  Dependencies deps_;
  BrowserProfile profile_;  // as the store handed it in
  BrowserProfile edited_;
  std::vector<SimpleDetectedProfile> availableProfiles_;
  std::optional<LoadedFirefoxProfiles> firefoxProfiles_;
  ObserverList<> replaced_;
  bool isEchoOfLastWrite(const BrowserProfile& stored) const;

  bool pendingSave_ = false;
  std::optional<BrowserProfile> lastWritten_;  // what the last successful write sent
  bool reportFailures_ = true;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  Subscription profilesChanged_;
};

}  // namespace lw
