/*
 * Turns the card's user actions into changes of one browser group, and derives from that group
 * what the card shows. The group is read afresh through the binding; a change is made on a copy
 * and written back whole, with onChange reported separately. The model's own state is the last
 * profile detection, the menu selection and the unsaved URL texts. The profile column and warning
 * depend on that detection, so loadBrowserProfiles has to run before they mean much. URL rows call
 * back into the model with a window and position, which index the lists as they stand at that
 * moment.
 */
#include "ui/editor/browser_group_card_model.h"

#include <QUrl>

#include "base/json.h"
#include "model/launch_rules.h"
#include "spaces/monitor_labels.h"
#include "ui/common/text_rules.h"
#include "ui/editor/picker_models.h"

namespace lw {

namespace {

FirefoxProfileLookup lookUp(const BrowserGroup& group, const std::optional<LoadedFirefoxProfiles>& firefoxProfiles) {
  return BrowserProfileDetector::findFirefoxProfile(group.profileDirectory, firefoxProfiles);
}

}  // namespace

BrowserGroupCardModel::BrowserGroupCardModel(Dependencies dependencies) : deps_(std::move(dependencies)) {}

// ---- browser and profile ----

void BrowserGroupCardModel::loadBrowserProfiles(Load load) {
  // Taken before anything is replaced, because the column depends on availableProfiles_, which the
  // detection below overwrites. After a browser change the group already names the new browser,
  // while the column is still judged with the previous browser's profiles.
  const BrowserGroup before = group();
  const ProfileColumn columnBefore = profileColumn();
  // Compared at the end: if a menu was shown before and after, and the selection moved to a
  // non-empty id, that id is written to the group. This also covers a matched result, which the
  // switch itself doesn't write. An adopted profile in that situation is therefore written and
  // reported twice.
  const std::string selectedBefore = selectedProfileId_;

  availableProfiles_ = deps_.detector.detectProfiles(before.browserType);
  firefoxProfiles_ = deps_.firefoxProfilesFor ? deps_.firefoxProfilesFor(before.browserType) : std::nullopt;
  // Set before the first onChange below, so a listener that asks for the warning already gets an
  // answer based on the new detection.
  hasLoadedProfiles_ = true;

  // Only Firefox passes a match from its own profile list; for other browsers this stays empty and
  // the detected ids have to decide.
  std::optional<std::string> firefoxMatch;
  if (before.browserType == BrowserType::firefox) {
    const FirefoxProfileLookup found = lookUp(before, firefoxProfiles_);
    if (found.kind == FirefoxProfileLookup::Kind::found) firefoxMatch = found.name;
  }
  std::vector<std::string> ids;
  for (const auto& p : availableProfiles_) ids.push_back(p.id);
  const BrowserProfileSettlement settled =
      ProfileDetailModel::settleBrowserProfile(before.profileDirectory, ids, before.browserType, firefoxMatch, load);

  switch (settled.kind) {
    case BrowserProfileSettlement::Kind::matched:
      selectedProfileId_ = settled.id;
      break;
    case BrowserProfileSettlement::Kind::adopted:
      selectedProfileId_ = settled.id;
      edit([&](BrowserGroup& g) { g.profileDirectory = settled.id; });
      deps_.onChange();
      // The window-group field reports every change of the directory it shows.
      if (columnBefore == ProfileColumn::windowGroupField && profileColumn() == columnBefore &&
          before.profileDirectory != settled.id)
        deps_.onChange();
      break;
    case BrowserProfileSettlement::Kind::unsettled:
      // Only the selection is dropped. The stored directory stays in the group, and the empty id
      // also keeps the write at the end from running.
      selectedProfileId_.clear();
      break;
  }
  // A profile menu already on screen sees the new selection as a pick of its own.
  if (columnBefore == ProfileColumn::menu && profileColumn() == ProfileColumn::menu &&
      selectedProfileId_ != selectedBefore && !selectedProfileId_.empty())
    writeSelectedProfile();
}

// An entry that isn't offered is still listed when it is the group's current browser, so the menu
// can show the stored value. Without an isInstalled callback, only "none" is offered, plus the
// current browser as a disabled entry.
std::vector<BrowserGroupCardModel::BrowserOption> BrowserGroupCardModel::browserOptions() const {
  const BrowserType current = group().browserType;
  std::vector<BrowserOption> options;
  for (BrowserType type : json::allEnumValues<BrowserType>()) {
    const bool offered =
        type == BrowserType::none || (hasLinuxBuild(type) && deps_.isInstalled && deps_.isInstalled(type));
    if (offered)
      options.push_back({type, displayName(type), true});
    else if (type == current)
      options.push_back({type, displayName(type), false});
  }
  return options;
}

void BrowserGroupCardModel::chooseBrowser(BrowserType type) {
  if (type == group().browserType) return;
  // Must be stored before the load, which reads the browser type from the group; otherwise the old
  // browser's profiles would be detected again.
  edit([&](BrowserGroup& g) { g.browserType = type; });
  // The directory stays: the load decides what becomes of it.
  loadBrowserProfiles(Load::byUser);
  // The load reports nothing when the profile is unsettled, so the browser change needs its own
  // report. One pick can thus call onChange up to three times, and listeners must tolerate
  // repeats.
  deps_.onChange();
}

// Until profiles have been loaded, browsers other than none and safari get the name field, since
// the list is still empty. A later load can switch the column to the menu.
BrowserGroupCardModel::ProfileColumn BrowserGroupCardModel::profileColumn() const {
  switch (group().browserType) {
    case BrowserType::none:
      return ProfileColumn::empty;
    case BrowserType::safari:
      return ProfileColumn::windowGroupField;
    default:
      return availableProfiles_.empty() ? ProfileColumn::nameField : ProfileColumn::menu;
  }
}

std::vector<BrowserGroupCardModel::ProfileOption> BrowserGroupCardModel::profileOptions() const {
  std::vector<ProfileOption> options;
  for (const auto& p : availableProfiles_) options.push_back({p.id, p.name + (p.isDefault ? " (Default)" : "")});
  return options;
}

// An empty id clears the selection but leaves the group's directory as it was, with no onChange.
void BrowserGroupCardModel::chooseProfile(const std::string& id) {
  if (id == selectedProfileId_) return;
  selectedProfileId_ = id;
  if (!id.empty()) writeSelectedProfile();
}

void BrowserGroupCardModel::writeSelectedProfile() {
  edit([&](BrowserGroup& g) { g.profileDirectory = selectedProfileId_; });
  deps_.onChange();
}

void BrowserGroupCardModel::editProfileDirectory(const std::string& text) {
  // Setting a field to the value already stored, as a redraw may do, must not count as an edit.
  if (text == group().profileDirectory) return;
  edit([&](BrowserGroup& g) { g.profileDirectory = text; });
  deps_.onChange();
}

// The order matters: no verdict before the first load, then none for browsers without a profile
// directory. An empty directory matters only when there are tabs to open: with 0 URLs there is no
// warning, with 3 it is missingChoice.
ProfileWarning BrowserGroupCardModel::profileWarning() const {
  if (!hasLoadedProfiles_) return ProfileWarning::none;
  const BrowserGroup g = group();
  if (!takesProfileDirectory(g.browserType)) return ProfileWarning::none;
  if (g.profileDirectory.empty()) return g.urls().empty() ? ProfileWarning::none : ProfileWarning::missingChoice;
  // Without a readable profiles.ini nothing can be said about the name.
  if (g.browserType == BrowserType::firefox &&
      lookUp(g, firefoxProfiles_).kind == FirefoxProfileLookup::Kind::notListed)
    return ProfileWarning::missingProfile;
  return ProfileWarning::none;
}

std::string BrowserGroupCardModel::profileWarningText() const {
  const BrowserGroup g = group();
  const std::string name = displayName(g.browserType);
  switch (profileWarning()) {
    case ProfileWarning::none:
      return {};
    case ProfileWarning::missingChoice:
      return "Pick a " + name + " profile \u2014 this group's " + std::to_string(g.urls().size()) +
             " tab(s) won't open until you do.";
    case ProfileWarning::missingProfile:
      return "This group names a " + name + " profile that isn't on this computer. Its tabs still open, in whichever " +
             "profile " + name + " starts with.";
  }
  return {};
}

std::string BrowserGroupCardModel::removeMessage() const {
  return "Are you sure you want to delete this " + displayName(group().browserType) +
         " browser and its URLs? This action cannot be undone.";
}

// ---- where the windows go ----

void BrowserGroupCardModel::setWindowArrangement(WindowArrangement arrangement) {
  edit([&](BrowserGroup& g) { g.windowArrangement = arrangement; });
  deps_.onChange();
}

void BrowserGroupCardModel::setPreferredMonitor(const std::string& label) {
  edit([&](BrowserGroup& g) {
    g.preferredMonitor = label;
    g.monitorWasUserAssigned = true;
    // The Desktop is repaired in the same edit, so the group is never stored with the new monitor
    // and an unchecked Desktop. If the stored Desktop is 4 and the repair returns 2, 2 is kept; if
    // it returns nothing, the choice is cleared. An unset Desktop stays unset.
    if (g.preferredDesktop) {
      const auto repaired = desktopAfterMonitorChange(deps_.labels, label, static_cast<int>(*g.preferredDesktop));
      g.preferredDesktop = repaired ? std::optional<std::int64_t>(*repaired) : std::nullopt;
    }
  });
  deps_.onChange();
}

void BrowserGroupCardModel::setPreferredDesktop(std::optional<int> desktop) {
  edit([&](BrowserGroup& g) {
    g.preferredDesktop = desktop ? std::optional<std::int64_t>(*desktop) : std::nullopt;
    // Set even when the Desktop is cleared, so choosing none also counts as the user's decision.
    g.desktopWasUserAssigned = true;
  });
  deps_.onChange();
}

// ---- URLs ----

std::string BrowserGroupCardModel::addURLPlaceholder() const {
  // The number is that of the last window: three windows give "Add URL to Window 3...", while none
  // or one gives the plain text.
  const std::size_t count = windows().size();
  if (count < 2) return "Add URL...";
  return "Add URL to Window " + std::to_string(count) + "...";
}

std::optional<std::string> BrowserGroupCardModel::acceptedURL(const std::string& typed) {
  const std::string trimmed = text::trimmed(typed, true);
  if (trimmed.empty()) return std::nullopt;
  const bool hasWebScheme = trimmed.starts_with("http://") || trimmed.starts_with("https://");
  std::string url = hasWebScheme ? trimmed : "https://" + trimmed;
  // A browser opens nothing without a well-formed host ("https://not a url at all" has none).
  const QUrl parsed(QString::fromStdString(url), QUrl::TolerantMode);
  if (!launch::isAbsoluteUrlWithScheme(url) || !parsed.isValid() || parsed.host().isEmpty()) return std::nullopt;
  return url;
}

void BrowserGroupCardModel::addNewURL() {
  // Blanks are not a URL: the field keeps them for the user to see.
  if (text::trimmed(newURL_, true).empty()) return;
  const auto url = acceptedURL(newURL_);
  if (!url) {
    urlProblem_ = "Not a valid URL";  // the field keeps the text to mend
    return;
  }
  urlProblem_.reset();
  edit([&](BrowserGroup& g) { g.addURL(*url); });
  // Cleared before onChange, so a listener that redraws the card finds the add field empty.
  newURL_.clear();
  deps_.onChange();
}

// There is one edit state for all windows, so starting on another row discards the unsaved text of
// the previous one.
void BrowserGroupCardModel::beginURLEditing(int window, int position, const std::string& url) {
  isEditingURL_ = true;
  urlProblem_.reset();
  editingURLWindow_ = window;
  editingURLIndex_ = position;
  editingURLText_ = url;
}

void BrowserGroupCardModel::saveEditedURL(int window, int position) {
  // An empty text leaves edit mode without a change; an invalid one stays in the field.
  if (!text::trimmed(editingURLText_, true).empty()) {
    const auto url = acceptedURL(editingURLText_);
    if (!url) {
      urlProblem_ = "Not a valid URL";
      return;
    }
    edit([&](BrowserGroup& g) { g.replaceURL(window, position, *url); });
    // Runs while edit mode is still on; a listener that reads isEditingURL() here gets true.
    deps_.onChange();
  }
  urlProblem_.reset();
  isEditingURL_ = false;
  editingURLIndex_.reset();
}

void BrowserGroupCardModel::deleteURL(int window, int position, const std::string& url) {
  // The lists may have changed under the row since the user confirmed (a sync update).
  const URLList list = windowURLsGet(window);
  if (position >= 0 && static_cast<std::size_t>(position) < list.size() && list[position] == url)
    edit([&](BrowserGroup& g) { g.removeURL(window, position); });
  deps_.onChange();
}

void BrowserGroupCardModel::openURLNow(const std::string& url) {
  // The workspace is a temporary that lives only until this call returns, so a callback that
  // continues later needs its own copy.
  if (deps_.openSingleURL) deps_.openSingleURL(url, throwAwayWorkspace(group(), deps_.profileName()));
}

// The random id keeps this workspace distinct from stored ones. URLs, monitor and Desktop stay at
// their defaults, and a group without a browser yields an empty browser list.
BrowserProfile BrowserGroupCardModel::throwAwayWorkspace(const BrowserGroup& group, const std::string& profileName) {
  BrowserProfile workspace;
  workspace.id = Uuid::random();
  workspace.name = profileName;
  if (group.browserType != BrowserType::none) {
    BrowserGroup browser;
    browser.browserType = group.browserType;
    browser.profileDirectory = group.profileDirectory;
    workspace.browsers.push_back(std::move(browser));
  }
  return workspace;
}

URLList BrowserGroupCardModel::windowURLsGet(int window) const {
  const WindowURLLists all = windows();
  if (window < 0 || static_cast<std::size_t>(window) >= all.size()) return {};
  return all[window];
}

// Doesn't call onChange; a row reports a finished move through onMoveCompleted. An unknown window
// is ignored.
void BrowserGroupCardModel::windowURLsSet(const URLList& urls, int window) {
  WindowURLLists all = windows();
  if (window < 0 || static_cast<std::size_t>(window) >= all.size()) return;
  all[window] = urls;
  edit([&](BrowserGroup& g) {
    // The group keeps the form it is stored in. With window lists, they are replaced as a whole;
    // otherwise the lists are joined in order, so [a, b] and [c] would become [a, b, c].
    if (g.windowURLs()) {
      g.setWindowURLs(std::move(all));
    } else {
      URLList joined;
      for (const auto& w : all) joined.insert(joined.end(), w.begin(), w.end());
      g.setURLs(std::move(joined));
    }
  });
}

EditorPickerViews::DraggableURLRowArgs BrowserGroupCardModel::urlRow(int window, int position) {
  // The callbacks hold this plain pointer, so the model must outlive the row and stay at the same
  // address.
  BrowserGroupCardModel* self = this;
  const URLList list = windowURLsGet(window);
  // The callbacks below capture this text by value. They act on the URL the row was built with,
  // even if another one has since taken its place, which is what deleteURL compares against.
  const std::string url = position >= 0 && static_cast<std::size_t>(position) < list.size() ? list[position] : "";
  EditorPickerViews::DraggableURLRowArgs row;
  row.url = url;
  row.index = position;
  row.isEditing = isEditingURL_ && editingURLWindow_ == window && editingURLIndex_ == position;
  row.editingText = {[self] { return self->editingURLText_; },
                     [self](const std::string& text) { self->editingURLText_ = text; }};
  row.urls = {[self, window] { return self->windowURLsGet(window); },
              [self, window](const URLList& urls) { self->windowURLsSet(urls, window); }};
  row.onEdit = [self, window, position, url] { self->beginURLEditing(window, position, url); };
  row.onSave = [self, window, position] { self->saveEditedURL(window, position); };
  row.onDelete = [self, window, position, url] { self->deleteURL(window, position, url); };
  row.onOpen = [self, url] { self->openURLNow(url); };
  row.onMoveCompleted = deps_.onChange;
  // With fewer than two windows, the scope is left at its default.
  if (windows().size() >= 2) row.dragScope = window;
  return row;
}

}  // namespace lw
