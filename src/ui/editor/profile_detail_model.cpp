/*
 * Holds two copies of a workspace: the one the store last handed in and the one being edited. An
 * edit changes the working copy and schedules a save; the flush writes a normalised copy and
 * remembers it, so that the store's echo of that write can be told from a change made elsewhere.
 * When the store hands in a different workspace, or a write fails, the working copy is replaced
 * and the observers are told. Loading the detected browser profiles may itself edit the first
 * browser's directory, and that goes through the same delayed save. Delayed and posted work checks
 * a shared token first, because it can run after the model is gone.
 */
#include "ui/editor/profile_detail_model.h"

#include <algorithm>
#include <set>

#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "base/text.h"
#include "launch/browser_launcher.h"
#include "store/store_services.h"

namespace lw {

namespace {

std::string rawText(BrowserType type) { return std::string(json::enumText(type)); }

}  // namespace

std::string_view rawValue(WorkspaceDetailSection section) {
  return section == WorkspaceDetailSection::overview ? "Overview" : "Settings";
}

// The inverse of `rawValue`. The match is exact, including case, and other text gives no section.
std::optional<WorkspaceDetailSection> workspaceDetailSection(std::string_view raw) {
  if (raw == "Overview") return WorkspaceDetailSection::overview;
  if (raw == "Settings") return WorkspaceDetailSection::settings;
  return std::nullopt;
}

// `profile_` copies the argument before `edited_` moves from it; this relies on the order in which
// the two members are declared.
ProfileDetailModel::ProfileDetailModel(BrowserProfile profile, Dependencies dependencies)
    : deps_(std::move(dependencies)), profile_(profile), edited_(std::move(profile)) {
  if (deps_.notifications) {
    std::weak_ptr<int> alive = alive_;
    Executor& main = deps_.main;
    // The notification can arrive on another thread, so the callback only posts to the main
    // executor, which it holds by its own reference. The token is tested inside the posted task,
    // on the thread that owns the model.
    profilesChanged_ = deps_.notifications->addObserver(BrowserLauncher::browserProfilesMayHaveChanged,
                                                        [this, alive, &main](const NotificationCenter::Payload&) {
                                                          main.post([this, alive] {
                                                            if (alive.lock()) loadBrowserProfiles();
                                                          });
                                                        });
  }
}

ProfileDetailModel::~ProfileDetailModel() {
  // No new reload can be requested once the final save begins. Tasks already posted find the token
  // expired and do nothing.
  profilesChanged_.cancel();
  // The editor is going: its last edits are kept; nobody is left to show a failure (it is logged).
  reportFailures_ = false;
  flushPendingSave();
}

WindowURLLists ProfileDetailModel::windowLists(const BrowserGroup& group) {
  if (group.windowURLs() && !group.windowURLs()->empty()) return *group.windowURLs();
  if (!group.urls().empty()) return {group.urls()};
  return {};
}

// Keeps the first of each repeated URL within a window, in order: a, b, a becomes a, b. The same
// URL in two windows stays in both.
BrowserProfile ProfileDetailModel::normalized(BrowserProfile profile) {
  for (auto& group : profile.browsers) {
    const WindowURLLists windows = windowLists(group);
    WindowURLLists clean;
    for (const auto& window : windows) {
      URLList kept;
      std::set<std::string> seen;
      for (const auto& url : window)
        if (seen.insert(url).second) kept.push_back(url);
      clean.push_back(std::move(kept));
    }
    // A group without repeats is left untouched, so it keeps the form in which its URLs were
    // stored.
    if (clean == windows) continue;
    // The cleaned list goes back to the field that is in use; without `windowURLs`, the single
    // window is flattened into `urls` again.
    if (group.windowURLs()) {
      group.setWindowURLs(std::move(clean));
    } else {
      URLList all;
      for (const auto& window : clean) all.insert(all.end(), window.begin(), window.end());
      group.setURLs(std::move(all));
    }
  }
  return profile;
}

void ProfileDetailModel::saveEditedProfile() {
  if (pendingSave_) return;
  pendingSave_ = true;
  std::weak_ptr<int> alive = alive_;
  deps_.main.postAfter(Seconds(kSaveDelaySeconds), [this, alive] {
    if (alive.lock()) flushPendingSave();
  });
}

bool ProfileDetailModel::flushPendingSave() {
  if (!pendingSave_) return true;
  // Cleared before the store is called, so a workspace handed back during the call is not taken
  // for a conflict with unsaved edits.
  pendingSave_ = false;
  // Only the written copy is normalised. The working copy keeps its repeats until the store hands
  // the workspace back, so a list does not change under the user while typing.
  BrowserProfile written = normalized(edited_);
  const SaveResult saved = deps_.updateProfile(written);
  if (saved) {
    lastWritten_ = std::move(written);
    return true;
  }
  // What the editor shows stays what the next start loads.
  edited_ = profile_;
  // Observers hear of the restored copy before the failure is reported, so the views can already
  // show the stored values by then.
  replaced_.notify();
  if (reportFailures_ && deps_.reportSaveFailure) deps_.reportSaveFailure(saved);
  return false;
}

// The rules run from certain to least certain, and their order matters. An exact match wins; an
// empty directory with several candidates is left to the user. For "Profile 3" against "Default"
// and "Profile 1", a browser other than Firefox stays unsettled on an automatic load and adopts
// "Default" when the user asked. Firefox never swaps a chosen directory for an unrelated profile:
// it needs `firefoxMatch`, or an empty directory with one candidate.
BrowserProfileSettlement ProfileDetailModel::settleBrowserProfile(const std::string& directory,
                                                                  const std::vector<std::string>& identifiers,
                                                                  BrowserType type,
                                                                  const std::optional<std::string>& firefoxMatch,
                                                                  Load load) {
  auto listed = [&](const std::string& id) {
    return std::find(identifiers.begin(), identifiers.end(), id) != identifiers.end();
  };
  if (identifiers.empty()) return BrowserProfileSettlement::unsettled();
  if (listed(directory)) return BrowserProfileSettlement::matched(directory);
  if (directory.empty() && identifiers.size() != 1) return BrowserProfileSettlement::unsettled();
  if (type != BrowserType::firefox) {
    // A chosen profile missing here may exist on the user's other computers.
    if (!directory.empty() && load == Load::automatic) return BrowserProfileSettlement::unsettled();
    return BrowserProfileSettlement::adopted(identifiers.front());
  }
  if (firefoxMatch && listed(*firefoxMatch)) return BrowserProfileSettlement::adopted(*firefoxMatch);
  if (directory.empty()) return BrowserProfileSettlement::adopted(identifiers.front());
  return BrowserProfileSettlement::unsettled();
}

// Other browsers get an empty answer without the loader being called, as does Firefox when no
// loader was supplied.
std::optional<LoadedFirefoxProfiles> ProfileDetailModel::firefoxProfilesFor(BrowserType type) const {
  if (type != BrowserType::firefox || !deps_.loadFirefoxProfiles) return std::nullopt;
  return deps_.loadFirefoxProfiles();
}

void ProfileDetailModel::loadBrowserProfiles(Load load) {
  // Only the first browser group is settled; the others keep their directories.
  const BrowserGroup* group = edited_.browsers.empty() ? nullptr : &edited_.browsers.front();
  const BrowserType type = group ? group->browserType : BrowserType::none;
  const std::string directory = group ? group->profileDirectory : std::string();

  log::line("\U0001F525 LOADING PROFILES FOR: " + rawText(type));
  availableProfiles_.clear();
  log::line("\U0001F525 About to call getAvailableProfiles...");
  availableProfiles_ = deps_.detector.detectProfiles(type);
  std::vector<std::string> names, records, identifiers;
  for (const auto& p : availableProfiles_) {
    names.push_back(p.name + (p.isDefault ? " (Default)" : ""));
    records.push_back("SimpleDetectedProfile(id: \"" + p.id + "\", name: \"" + p.name + "\", path: \"" + p.path +
                      "\", isDefault: " + (p.isDefault ? "true" : "false") + ")");
    identifiers.push_back(p.id);
  }
  log::line("\U0001F525 DETECTED " + std::to_string(availableProfiles_.size()) + " PROFILES: " + quotedList(names));
  std::string printed = "[";
  for (std::size_t i = 0; i < records.size(); ++i) printed += (i ? ", " : "") + records[i];
  log::line("\U0001F525 Available profiles array: " + printed + "]");

  firefoxProfiles_ = firefoxProfilesFor(type);
  std::optional<std::string> match;
  // Firefox may store a directory in a form that differs from the detected identifiers, so it is
  // looked up in the loaded profiles to find the name to compare with. An empty directory has
  // nothing to look up.
  if (type == BrowserType::firefox && !directory.empty()) {
    auto found = BrowserProfileDetector::findFirefoxProfile(directory, firefoxProfiles_);
    if (found.kind == FirefoxProfileLookup::Kind::found) match = found.name;
  }
  const auto settlement = settleBrowserProfile(directory, identifiers, type, match, load);

  // An empty list always settles as unsettled, so returning here drops no adoption.
  if (availableProfiles_.empty()) {
    log::line("\U0001F6A8 NO PROFILES DETECTED - keeping empty array to show fallback UI");
    return;
  }
  switch (settlement.kind) {
    case BrowserProfileSettlement::Kind::matched:
      log::line("Found matching profile: " + settlement.id);
      break;
    case BrowserProfileSettlement::Kind::adopted:
      // Adopting is an edit like any other: it reaches the store through the delayed save.
      edited_.setProfileDirectory(settlement.id);
      saveEditedProfile();
      log::line("Adopted profile: " + settlement.id);
      break;
    case BrowserProfileSettlement::Kind::unsettled:
      log::line("Profile not settled for '" + directory + "' \u2014 waiting for the user to pick");
      break;
  }
}

void ProfileDetailModel::handleProfileChange(const BrowserProfile& stored) {
  // Compared with the stored copy, not the edited one, so handing in the same workspace again does
  // not discard edits in progress.
  if (stored == profile_) return;
  if (pendingSave_) {
    if (stored.id != edited_.id) {
      // Another workspace is shown: this one's edits are written first.
      flushPendingSave();
      // Writing calls out to the store and observers, which may have handed in this same workspace
      // already; taking it twice would reload the profiles for nothing.
      if (stored == profile_) return;
    } else if (isEchoOfLastWrite(stored)) {
      // Our own earlier write handed back while newer edits gather: they stay.
      profile_ = stored;
      return;
    } else {
      // The stored workspace changed elsewhere meanwhile; it wins over the edits not yet written.
      pendingSave_ = false;
      log::line("📝 Editor: unsaved edits of '" + edited_.name +
                "' gave way to the stored workspace, changed meanwhile");
    }
  }
  // With no edits waiting, even the echo of our own write comes through here, which brings the
  // normalised URL lists into the working copy.
  profile_ = stored;
  edited_ = stored;
  replaced_.notify();
  loadBrowserProfiles();
}

// The two Desktop fields are taken from `stored` before comparing, so a difference in them alone
// still counts as an echo. Before the first successful write nothing does.
bool ProfileDetailModel::isEchoOfLastWrite(const BrowserProfile& stored) const {
  if (!lastWritten_) return false;
  // The store keeps its own Desktop layouts and maps on an update.
  BrowserProfile written = *lastWritten_;
  written.spaceLayouts = stored.spaceLayouts;
  written.spaceMapsByDisplay = stored.spaceMapsByDisplay;
  return written == stored;
}

// Candidates keep the order of the enum. With A and B installed, a workspace that has A gets B,
// and one that has both gets A again. Without `isInstalled` the answer is `none`.
BrowserType ProfileDetailModel::newBrowserType(const std::vector<BrowserGroup>& groups,
                                               const std::function<bool(BrowserType)>& isInstalled) {
  std::set<BrowserType> used;
  for (const auto& g : groups) used.insert(g.browserType);
  std::vector<BrowserType> installed;
  for (BrowserType type : json::allEnumValues<BrowserType>())
    if (type != BrowserType::none && isInstalled && isInstalled(type)) installed.push_back(type);
  for (BrowserType type : installed)
    if (!used.count(type)) return type;
  return installed.empty() ? BrowserType::none : installed.front();
}

// An empty profile id counts as none. Firefox then starts with an empty directory, which
// `settleBrowserProfile` reads as "not chosen yet"; the others get "Default", the usual first
// profile directory of Chromium browsers.
std::string ProfileDetailModel::initialProfileDirectory(const std::optional<std::string>& profileId, BrowserType type) {
  if (profileId && !profileId->empty()) return *profileId;
  return type == BrowserType::firefox ? "" : "Default";
}

// Trailing slashes go before the name is cut: "/a/b//" gives the path "/a/b" and the name "b". The
// root keeps its one slash and, having no last part, uses it as its name too.
FolderItem ProfileDetailModel::folderItem(const std::string& path) {
  std::string clean = path;
  while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
  const auto slash = clean.rfind('/');
  std::string name = slash == std::string::npos ? clean : clean.substr(slash + 1);
  FolderItem item;
  item.id = Uuid::random();
  item.name = name.empty() ? clean : name;
  item.path = clean;
  return item;
}

void ProfileDetailModel::addBrowserGroup() {
  const BrowserType type = newBrowserType(edited_.browsers, deps_.isInstalled);
  std::optional<std::string> defaultId;
  // Detection runs for the new browser's type, so `availableProfiles_`, which belongs to the first
  // group, is left alone. The first profile marked as default is taken.
  for (const auto& p : deps_.detector.detectProfiles(type))
    if (p.isDefault) {
      defaultId = p.id;
      break;
    }
  BrowserGroup group;
  group.browserType = type;
  group.profileDirectory = initialProfileDirectory(defaultId, type);
  edited_.browsers.push_back(std::move(group));
  saveEditedProfile();
}

namespace {
// Works for any item type with an `id`. The callers schedule a save even when nothing matched.
template <class T>
void eraseId(std::vector<T>& items, const Uuid& id) {
  std::erase_if(items, [&](const T& item) { return item.id == id; });
}
}  // namespace

void ProfileDetailModel::removeBrowserGroup(const Uuid& id) {
  eraseId(edited_.browsers, id);
  saveEditedProfile();
}

void ProfileDetailModel::addFolder(const std::string& path) {
  edited_.folders.push_back(folderItem(path));
  saveEditedProfile();
}

void ProfileDetailModel::removeFolder(const Uuid& id) {
  eraseId(edited_.folders, id);
  saveEditedProfile();
}

void ProfileDetailModel::removeQuickLink(const Uuid& id) {
  eraseId(edited_.quickLinks, id);
  saveEditedProfile();
}

void ProfileDetailModel::appendQuickLink(const QuickLink& link) {
  edited_.quickLinks.push_back(link);
  saveEditedProfile();
}

void ProfileDetailModel::appendApplication(const ApplicationInfo& application) {
  edited_.applications.push_back(application);
  saveEditedProfile();
}

// Launches the working copy, so edits still waiting to be saved take part in the launch.
void ProfileDetailModel::launchWorkspace() { deps_.launcher.launchWorkspace(edited_, "manual"); }

}  // namespace lw
