/*
 * Leads the user from a list of apps through a list of actions to a form, and makes a QuickLink
 * from the answers. selectPreset() and selectAction() move forward one step, while
 * selectCustomURL() goes straight to the form and drops the preset. Cards are sorted by comparing
 * the presets with the workspace's applications, including those added during this session, and
 * then with the installed ones. currentURL() supplies the address for checking, testing and saving
 * alike. A test ends in a callback that may arrive after the model is gone, so it shares the
 * alive_ flag.
 */
#include "ui/pickers/deeplink_picker_model.h"

#include <algorithm>
#include <cstdio>

#include "base/clock.h"
#include "integrations/deeplink_launcher.h"
#include "model/launch_rules.h"
#include "platform/apps/app_identity_at_path.h"
#include "ui/common/text_rules.h"

namespace lw {

// The cache takes its lookup from deps_, so deps_ has to be initialised before it. Without a
// lookup, a stand-by function answers that no application is installed.
DeeplinkPickerModel::DeeplinkPickerModel(Dependencies deps, const std::vector<AppPreset>& presets)
    : deps_(std::move(deps)),
      presets_(presets),
      installedCache_(deps_.installedLookup ? deps_.installedLookup
                                            : [](const std::string&) { return std::optional<std::string>(); }) {
  // Filled in here so that the later calls need no check for an empty function.
  if (!deps_.appIdentityAtPath) deps_.appIdentityAtPath = apps::appIdentityAtPath;
}

// A test callback holds its own share of this flag, so it can still read it after the model is
// destroyed and return without touching this.
DeeplinkPickerModel::~DeeplinkPickerModel() { *alive_ = false; }

void DeeplinkPickerModel::appear() {
  // Repeated calls do nothing, so the prefetch is asked for once per model.
  if (appeared_) return;
  appeared_ = true;
  std::vector<std::string> ids;
  for (const auto& preset : presets_) ids.push_back(preset.appIdentity);
  installedCache_.prefetch(ids);
}

std::string DeeplinkPickerModel::headerTitle() const {
  switch (step_) {
    case PickerStep::appList:
      return "Add Deeplink";
    case PickerStep::actionList:
      return selectedPreset_ ? selectedPreset_->displayName : "Select Action";
    case PickerStep::fieldForm:
      if (isCustomMode_) return "Custom URL";
      return selectedAction_ ? selectedAction_->displayName : "Configure";
  }
  return {};
}

std::string DeeplinkPickerModel::headerSubtitle() const {
  switch (step_) {
    case PickerStep::appList:
      return "Select an app to create a deeplink";
    case PickerStep::actionList:
      return "Choose what to open";
    case PickerStep::fieldForm:
      return isCustomMode_ ? "Enter any URL scheme" : "Fill in the details";
  }
  return {};
}

// profileApps stays as it was handed in, so applications added from this picker are appended here.
// That makes a new one count as part of the workspace at once.
std::vector<ApplicationInfo> DeeplinkPickerModel::workspaceApps() const {
  auto apps = deps_.profileApps;
  apps.insert(apps.end(), justAddedApps_.begin(), justAddedApps_.end());
  return apps;
}

std::set<std::string> DeeplinkPickerModel::profileAppIdentities() const {
  std::set<std::string> ids;
  for (const auto& app : workspaceApps())
    if (auto id = deps_.appIdentityAtPath(app.path)) ids.insert(*id);
  return ids;
}

// A preset's application is known here under its desktop-file ids as well as its own identifier.
bool DeeplinkPickerModel::matchesWorkspaceApp(const AppPreset& preset, const ApplicationInfo& app) const {
  auto id = deps_.appIdentityAtPath(app.path);
  if (!id) return false;
  const auto identities = preset.identities();
  return std::find(identities.begin(), identities.end(), *id) != identities.end();
}

// The pointers refer to elements of presets_ and stay valid only while that list is unchanged.
std::vector<const AppPreset*> DeeplinkPickerModel::filteredPresets() const {
  std::vector<const AppPreset*> out;
  for (const auto& preset : presets_)
    if (searchText_.empty() || text::containsIgnoringCase(preset.displayName, searchText_)) out.push_back(&preset);
  return out;
}

// The workspace is checked first, so an application that is both in the workspace and installed
// counts as inProfile.
PresetCardState DeeplinkPickerModel::cardState(const AppPreset& preset) {
  for (const auto& app : workspaceApps())
    if (matchesWorkspaceApp(preset, app)) return PresetCardState::inProfile;
  if (installedCache_.appURL(preset.appIdentity)) return PresetCardState::installedOnly;
  return PresetCardState::notInstalled;
}

// Follows the same order as cardState(): the path stored in the workspace wins over the one found
// by the installed lookup.
std::optional<std::string> DeeplinkPickerModel::appPath(const AppPreset& preset) {
  for (const auto& app : workspaceApps())
    if (matchesWorkspaceApp(preset, app)) return app.path;
  return installedCache_.appURL(preset.appIdentity);
}

std::vector<DeeplinkPickerModel::PresetGroup> DeeplinkPickerModel::groups() {
  // The order of these entries must match the numeric values of PresetCardState, because the loop
  // below uses the state as an index.
  std::vector<PresetGroup> all{{PresetCardState::inProfile, "In Workspace", {}},
                               {PresetCardState::installedOnly, hasAddApp() ? "Available to Add" : "Installed", {}},
                               {PresetCardState::notInstalled, "Not Installed", {}}};
  for (const AppPreset* preset : filteredPresets())
    all[static_cast<std::size_t>(cardState(*preset))].presets.push_back(preset);
  // Empty groups go after the filling; removing them earlier would shift the indexes.
  std::erase_if(all, [](const PresetGroup& g) { return g.presets.empty(); });
  return all;
}

std::string DeeplinkPickerModel::actionCountText(const AppPreset& preset) {
  const auto n = preset.actions.size();
  return std::to_string(n) + (n == 1 ? " action" : " actions");
}

void DeeplinkPickerModel::selectPreset(const AppPreset& preset) {
  selectedPreset_ = preset;
  isCustomMode_ = false;
  step_ = PickerStep::actionList;
}

// One confirmation at most is open. Asking for the same application again closes it, and asking
// for another moves it there.
void DeeplinkPickerModel::toggleAddConfirmation(const std::string& appIdentity) {
  if (confirmingAddAppIdentity_ == appIdentity)
    confirmingAddAppIdentity_.reset();
  else
    confirmingAddAppIdentity_ = appIdentity;
}

void DeeplinkPickerModel::confirmAddApp(const AppPreset& preset) {
  auto app = installedCache_.makeApplicationInfo(preset.appIdentity, preset.displayName);
  if (!app) return;  // gone meanwhile: the confirmation stays open
  // Stored before onAddApp runs, so workspaceApps() already includes the application if the
  // callback leads to a query.
  justAddedApps_.push_back(*app);
  confirmingAddAppIdentity_.reset();
  if (deps_.onAddApp) deps_.onAddApp(*app);
  selectPreset(preset);
}

void DeeplinkPickerModel::selectCustomURL() {
  isCustomMode_ = true;
  selectedPreset_.reset();
  selectedAction_.reset();
  fieldValues_.clear();
  step_ = PickerStep::fieldForm;
}

void DeeplinkPickerModel::selectAction(const PresetAction& action) {
  selectedAction_ = action;
  // The values are stored by field key and belong to the previous action; kept, they could slip
  // into the new address. The link name starts as the action's own name.
  fieldValues_.clear();
  linkName_ = action.displayName;
  step_ = PickerStep::fieldForm;
}

void DeeplinkPickerModel::goBack() {
  switch (step_) {
    case PickerStep::appList:
      break;
    case PickerStep::actionList:
      step_ = PickerStep::appList;
      break;
    case PickerStep::fieldForm:
      // The custom form is entered straight from the app list, so going back skips the action
      // list.
      step_ = isCustomMode_ ? PickerStep::appList : PickerStep::actionList;
      break;
  }
}

void DeeplinkPickerModel::cancel() {
  if (deps_.dismiss) deps_.dismiss();
}

std::optional<std::string> DeeplinkPickerModel::resolvedPresetURL() const {
  if (!selectedAction_) return std::nullopt;
  // A required field typed into and emptied again is still unfilled.
  for (const auto& field : selectedAction_->fields) {
    // Optional fields may be missing and are left to resolvedURL(). A required value that trims to
    // nothing blocks the address.
    if (!field.required) continue;
    auto it = fieldValues_.find(field.key);
    if (it == fieldValues_.end() || text::trimmed(it->second, true).empty()) return std::nullopt;
  }
  return selectedAction_->resolvedURL(fieldValues_);
}

std::optional<std::string> DeeplinkPickerModel::currentURL() const {
  // The custom text is returned as typed, without a look at its scheme; canSave() makes that
  // check.
  if (isCustomMode_) return customURL_.empty() ? std::nullopt : std::optional<std::string>(customURL_);
  return resolvedPresetURL();
}

bool DeeplinkPickerModel::canSave() const {
  if (linkName_.empty()) return false;
  auto url = currentURL();
  // What the launcher would refuse to open is not saved.
  return url && launch::isAbsoluteUrlWithScheme(*url);
}

QuickLink DeeplinkPickerModel::makeLink(bool forTest) const {
  QuickLink link;
  link.id = Uuid::random();
  // A test needs an address but no name, so an unnamed link is called "Test". For saving,
  // canSave() has already ruled out an empty name.
  link.name = forTest && linkName_.empty() ? "Test" : linkName_;
  // Both callers return early when there is no address, so the empty fallback is not reached from
  // them.
  link.url = currentURL().value_or("");
  link.type = QuickLinkType::appDeeplink;
  link.category = QuickLinkCategory::custom;
  link.isEnabled = true;
  link.isPinned = false;
  link.autoOpenOnProfileSwitch = forTest ? false : runOnLaunch_;
  // A custom link carries no preset identity, action or parameters.
  if (!isCustomMode_) {
    if (selectedPreset_) link.appIdentity = selectedPreset_->appIdentity;
    if (selectedAction_) link.presetActionId = selectedAction_->id;
    link.presetParams = fieldValues_;
  }
  return link;
}

void DeeplinkPickerModel::save() {
  // saved_ keeps a second call, such as a double click, from delivering the link twice. It is set
  // before the callbacks, so a call made from inside onSave is stopped as well.
  if (saved_ || !currentURL() || !canSave()) return;
  if (!isCustomMode_ && (!selectedPreset_ || !selectedAction_)) return;
  saved_ = true;
  if (deps_.onSave) deps_.onSave(makeLink(false));
  if (deps_.dismiss) deps_.dismiss();
}

void DeeplinkPickerModel::runTest() {
  if (!currentURL()) {
    testResult_ = TestResult::failure("Invalid URL");
    return;
  }
  const QuickLink link = makeLink(true);
  // Set before fire(), because a launcher that answers during the call would otherwise have its
  // result overwritten by the testing state.
  testResult_ = {TestResult::Kind::testing, 0, {}};
  const Instant started = deps_.clock.monotonicNow();
  // Each test writes its own outcome when it ends, so the one that ends last is shown.
  deps_.launcher.fire(link, workspaceApps(), DeeplinkTrigger::click,
                      [this, alive = alive_, started](std::optional<std::string> error) {
                        // Must come before any use of a member, as this may already be destroyed.
                        // The flag is captured by value, which keeps it alive for this check.
                        if (!*alive) return;
                        if (error) {
                          testResult_ = TestResult::failure(*error);
                        } else {
                          // Measured on the monotonic clock, so a change of the system time does
                          // not distort it. A quarter of a second is stored as 250 and shown as
                          // "Opened in 250ms".
                          const Seconds elapsed = deps_.clock.monotonicNow() - started;
                          testResult_ = TestResult::success(elapsed.count() * 1000.0);
                        }
                        // The result may arrive long after runTest() has returned, so the owner is
                        // told to show it.
                        if (deps_.changed) deps_.changed();
                      });
}

std::string DeeplinkPickerModel::testResultText() const {
  switch (testResult_.kind) {
    case TestResult::Kind::success: {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "Opened in %.0fms", testResult_.milliseconds);
      return buffer;
    }
    case TestResult::Kind::failure:
      return testResult_.message;
    // Neither state has an outcome yet, so the text is empty.
    case TestResult::Kind::idle:
    case TestResult::Kind::testing:
      break;
  }
  return {};
}

}  // namespace lw
