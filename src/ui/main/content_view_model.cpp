/*
 * Decides what the sidebar and detail pane show and carries out the commands on workspaces. Lists
 * and selection are derived from the profile store on each call, so nothing here has to be kept in
 * sync with it; the object itself holds the search text, the sidebar order, the workspace being
 * renamed and the one awaiting confirmation of its deletion. A deletion takes two calls,
 * requestDelete and then confirmDelete or cancelDelete. Work posted for later carries a weak
 * pointer to alive_ and does nothing once the model is gone.
 */
#include "ui/main/content_view_model.h"

#include <algorithm>

#include "base/executor.h"
#include "base/json_fwd.h"
#include "base/log.h"
#include "base/settings.h"
#include "store/profile_manager.h"
#include "ui/common/text_rules.h"
#include "ui/main/whats_new_manager.h"

namespace lw {

namespace {

constexpr const char* kAnalyticsPromptShownKey = "analytics_prompt_shown";

}  // namespace

// order_ is loaded from a path that comes from deps_, so deps_ must be initialized first.
ContentViewModel::ContentViewModel(Dependencies deps)
    : deps_(std::move(deps)), order_(WorkspaceSidebarOrderStore::load(deps_.store.paths().sidebarOrderFile())) {}

// Returns copies in sidebar order. A search matches the name or the type of the first browser,
// ignoring case; a workspace without browsers is matched as BrowserType::none, and its further
// browsers are not looked at.
std::vector<BrowserProfile> ContentViewModel::filteredProfiles() const {
  std::vector<BrowserProfile> ordered = order_.orderProfilesBySidebarOrder(deps_.store.profiles());
  if (searchText_.empty()) return ordered;
  std::vector<BrowserProfile> out;
  for (auto& profile : ordered) {
    const BrowserType first = profile.browsers.empty() ? BrowserType::none : profile.browsers.front().browserType;
    if (text::containsIgnoringCase(profile.name, searchText_) ||
        text::containsIgnoringCase(json::enumText(first), searchText_))
      out.push_back(std::move(profile));
  }
  return out;
}

std::vector<Uuid> ContentViewModel::allProfileIDs() const {
  std::vector<Uuid> ids;
  for (const auto& p : deps_.store.profiles()) ids.push_back(p.id);
  return ids;
}

// A single workspace has nowhere to go, and filtered rows have positions that do not fit the full
// order.
bool ContentViewModel::canReorder() const { return searchText_.empty() && deps_.store.profiles().size() > 1; }

bool ContentViewModel::canMoveWorkspace(const Uuid& id, int step) const {
  return searchText_.empty() && order_.canMove(id, step, allProfileIDs());
}

const BrowserProfile* ContentViewModel::selectedProfile() const {
  const auto& selected = deps_.store.selectedProfileId();
  return selected ? deps_.store.profile(*selected) : nullptr;
}

std::vector<QuickLink> ContentViewModel::selectedProfileQuickLinks() const {
  std::vector<QuickLink> out;
  if (const BrowserProfile* p = selectedProfile())
    for (const auto& link : p->quickLinks)
      if (link.isEnabled) out.push_back(link);
  return out;
}

std::vector<ApplicationInfo> ContentViewModel::selectedProfileApplications() const {
  const BrowserProfile* p = selectedProfile();
  return p ? p->applications : std::vector<ApplicationInfo>{};
}

// The order of the checks matters: with no workspaces at all the first-workspace page wins even if
// search text is present, and a search without matches wins over the selection. A selected
// workspace hidden by the search counts as no selection here, while the store keeps it.
ContentViewModel::Detail ContentViewModel::detail() const {
  if (deps_.store.profiles().empty()) return Detail::firstWorkspace;
  if (searchFindsNothing()) return Detail::noSearchResults;
  const BrowserProfile* selected = selectedProfile();
  if (!selected) return Detail::noSelection;
  if (!searchText_.empty()) {
    const auto shown = filteredProfiles();
    if (std::none_of(shown.begin(), shown.end(), [&](const BrowserProfile& p) { return p.id == selected->id; }))
      return Detail::noSelection;
  }
  return Detail::editor;
}

bool ContentViewModel::searchFindsNothing() const {
  return !searchText_.empty() && !deps_.store.profiles().empty() && filteredProfiles().empty();
}

SaveResult ContentViewModel::createFirstWorkspaceManually() { return deps_.store.createNewProfile(); }

// The callback is optional; without one the command does nothing.
void ContentViewModel::captureCurrentSetup() {
  if (deps_.showCaptureDialog) deps_.showCaptureDialog();
}

void ContentViewModel::select(std::optional<Uuid> id) {
  // Not in the middle of the list's own update: the store publishes the selection afterwards.
  std::weak_ptr<int> alive = alive_;
  deps_.mainExecutor.post([this, alive, id] {
    // The post may run after the model is destroyed, so this check must come before deps_ is
    // touched.
    if (alive.expired()) return;
    deps_.store.setSelectedProfileId(id);  // stores it under "SelectedProfileId" too
  });
}

void ContentViewModel::launchWorkspace(const Uuid& id) {
  if (const BrowserProfile* p = deps_.store.profile(id)) deps_.launcher.launchWorkspace(*p, "manual");
}

SaveResult ContentViewModel::rename(const Uuid& id, const std::string& name) {
  SaveResult saved = deps_.store.renameProfile(id, name);
  // Renaming ends whether or not the save succeeded; the caller learns of a failure from the
  // result.
  renamingProfileId_.reset();
  return saved;
}

// "Dev" becomes "Dev Copy" with a new id. The hotkey is removed because two workspaces would
// otherwise claim the same shortcut; the other fields are copied as they are.
BrowserProfile ContentViewModel::duplicateOf(const BrowserProfile& profile) {
  BrowserProfile copy = profile;
  copy.id = Uuid::random();
  copy.name = profile.name + " Copy";
  copy.hotkeyEnabled = false;
  copy.hotkeyShortcut.reset();
  return copy;
}

SaveResult ContentViewModel::duplicate(const Uuid& id) {
  if (const BrowserProfile* p = deps_.store.profile(id))
    return deps_.store.addProfile(duplicateOf(*p), WorkspaceCreationSource::duplicate);
  // A workspace that no longer exists leaves nothing to save, so this counts as success and raises
  // no alert.
  return SaveResult::saved();
}

void ContentViewModel::moveRows(const std::set<int>& positions, int destination) {
  if (!searchText_.empty()) return;  // positions would name filtered rows
  order_.move(positions, destination, allProfileIDs());
}

void ContentViewModel::moveStep(const Uuid& id, int step) {
  if (!searchText_.empty()) return;
  order_.moveStep(id, step, allProfileIDs());
}

void ContentViewModel::requestDelete(const Uuid& id) {
  // Keeps a copy, so the message and the deletion do not depend on a pointer into the store while
  // the alert is open.
  if (const BrowserProfile* p = deps_.store.profile(id)) profileToDelete_ = *p;
}

SaveResult ContentViewModel::newWorkspace() { return deps_.store.createNewProfile(); }

void ContentViewModel::openSettings() {
  if (deps_.showPreferences) deps_.showPreferences();
}

// Returns true only if a rename was started, which tells the caller to consume the key and show
// the rename row.
bool ContentViewModel::handleReturnKey() {
  log::line("⏎ Return key pressed in sidebar");
  const auto& selected = deps_.store.selectedProfileId();
  if (!selected) return false;
  if (renamingProfileId_) return false;  // the renaming row's field takes it
  log::line("✅ Entering rename mode for selected profile");
  renamingProfileId_ = selected;
  return true;
}

std::optional<std::string> ContentViewModel::deleteMessage() const {
  if (!profileToDelete_) return std::nullopt;
  return "\"" + profileToDelete_->name + "\" will be permanently deleted.";
}

SaveResult ContentViewModel::confirmDelete() {
  if (!profileToDelete_) return SaveResult::saved();
  const BrowserProfile target = *profileToDelete_;
  // The request is cleared before the store is called, so a failed deletion leaves nothing pending
  // and the user has to ask again.
  profileToDelete_.reset();
  return deps_.store.deleteProfile(target);
}

void ContentViewModel::cancelDelete() { profileToDelete_.reset(); }

const std::optional<EnvVarMigrationBanner>& ContentViewModel::migrationBanner() const {
  return deps_.store.pendingEnvVarMigrationBanner();
}

void ContentViewModel::dismissMigrationBanner() { deps_.store.setPendingEnvVarMigrationBanner(std::nullopt); }

void ContentViewModel::onAppear() {
  // The installed action holds the application's window factory, never this view.
  setOpenMainWindowHandler(deps_.openWindow);
  std::weak_ptr<int> alive = alive_;
  // Each call posts its own delayed check, and the usage-data setting is read when that check
  // runs, so an answer given during the delay counts.
  deps_.mainExecutor.postAfter(Seconds(kWhatsNewDelaySeconds), [this, alive] {
    if (alive.expired()) return;
    // On a first run the analytics question, where the build asks it, has the window to itself.
    if (!deps_.asksAboutUsageData || deps_.settings.boolValue(kAnalyticsPromptShownKey))
      deps_.whatsNew.checkAndPresent();
  });
}

}  // namespace lw
