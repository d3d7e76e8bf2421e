#pragma once
// The deep-link picker's state and rules, Qt-free: its three steps, the grouped and searchable app
// list with the add confirmation, the action list, and the link form's URL, Save and Test. The view
// draws this model and forwards every press to it. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "integrations/app_presets.h"
#include "integrations/installed_apps_cache.h"
#include "model/application_info.h"
#include "model/quick_link.h"

namespace lw {

class Clock;
class DeeplinkLauncher;

enum class PickerStep { appList, actionList, fieldForm };

// How an app preset's application stands to the edited workspace and this computer.
enum class PresetCardState { inProfile, installedOnly, notInstalled };

struct TestResult {
  enum class Kind { idle, testing, success, failure };
  Kind kind = Kind::idle;
  double milliseconds = 0;  // success: from the press to the link's opening
  std::string message;      // failure

  static TestResult success(double milliseconds) { return {Kind::success, milliseconds, {}}; }
  static TestResult failure(std::string message) { return {Kind::failure, 0, std::move(message)}; }
  bool operator==(const TestResult&) const = default;
};

class DeeplinkPickerModel {
 public:
  struct Dependencies {
    std::vector<ApplicationInfo> profileApps;  // the workspace's applications when the picker opened
    std::function<void(const QuickLink&)> onSave;
    std::function<void(const ApplicationInfo&)> onAddApp;  // may be empty
    std::function<void()> dismiss;
    DeeplinkLauncher& launcher;
    Clock& clock;  // times a test on its monotonic time
    InstalledAppsCache::Lookup installedLookup;
    // The identity of the application at a stored path; the apps layer's when empty.
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
    // A test ended: the view draws the result.
    std::function<void()> changed;
  };

  struct PresetGroup {
    PresetCardState state;
    std::string caption;
    std::vector<const AppPreset*> presets;
  };

  explicit DeeplinkPickerModel(Dependencies deps, const std::vector<AppPreset>& presets = AppPreset::all());
  ~DeeplinkPickerModel();
  DeeplinkPickerModel(const DeeplinkPickerModel&) = delete;
  DeeplinkPickerModel& operator=(const DeeplinkPickerModel&) = delete;

  // The sheet came on screen: every preset's application is looked up once, now.
  void appear();

  // State.
  PickerStep step() const { return step_; }
  const std::optional<AppPreset>& selectedPreset() const { return selectedPreset_; }
  const std::optional<PresetAction>& selectedAction() const { return selectedAction_; }
  const std::map<std::string, std::string>& fieldValues() const { return fieldValues_; }
  const std::string& customURL() const { return customURL_; }
  const std::string& linkName() const { return linkName_; }
  const TestResult& testResult() const { return testResult_; }
  bool isCustomMode() const { return isCustomMode_; }
  const std::string& searchText() const { return searchText_; }
  const std::vector<ApplicationInfo>& justAddedApps() const { return justAddedApps_; }
  const std::optional<std::string>& confirmingAddAppIdentity() const { return confirmingAddAppIdentity_; }
  bool runOnLaunch() const { return runOnLaunch_; }
  bool hasAddApp() const { return static_cast<bool>(deps_.onAddApp); }

  void setSearchText(std::string text) { searchText_ = std::move(text); }
  void setLinkName(std::string text) { linkName_ = std::move(text); }
  void setCustomURL(std::string text) { customURL_ = std::move(text); }
  // Every edit is stored, the empty text included.
  void setFieldValue(const std::string& key, std::string text) { fieldValues_[key] = std::move(text); }
  void setRunOnLaunch(bool on) { runOnLaunch_ = on; }

  // Header.
  std::string headerTitle() const;
  std::string headerSubtitle() const;
  bool showsBackButton() const { return step_ != PickerStep::appList; }
  bool showsSaveButton() const { return step_ == PickerStep::fieldForm; }

  // The app list.
  std::vector<ApplicationInfo> workspaceApps() const;  // profileApps, then justAddedApps
  std::set<std::string> profileAppIdentities() const;
  std::vector<const AppPreset*> filteredPresets() const;
  PresetCardState cardState(const AppPreset& preset);
  std::optional<std::string> appPath(const AppPreset& preset);
  // The non-empty groups of the filtered presets, in state order, each in table order.
  std::vector<PresetGroup> groups();
  static std::string actionCountText(const AppPreset& preset);

  // Navigation.
  void selectPreset(const AppPreset& preset);
  void toggleAddConfirmation(const std::string& appIdentity);
  void cancelAddApp() { confirmingAddAppIdentity_.reset(); }
  void confirmAddApp(const AppPreset& preset);
  void selectCustomURL();
  void selectAction(const PresetAction& action);
  void goBack();
  void cancel();

  // The form.
  std::optional<std::string> resolvedPresetURL() const;
  std::optional<std::string> currentURL() const;
  bool canSave() const;
  void save();
  void runTest();
  // "Opened in 12ms", the failure's message, or nothing.
  std::string testResultText() const;

 private:
  QuickLink makeLink(bool forTest) const;
  bool matchesWorkspaceApp(const AppPreset& preset, const ApplicationInfo& app) const;

  Dependencies deps_;
  const std::vector<AppPreset>& presets_;
  InstalledAppsCache installedCache_;
  bool appeared_ = false;
  bool saved_ = false;
  PickerStep step_ = PickerStep::appList;
  std::optional<AppPreset> selectedPreset_;
  std::optional<PresetAction> selectedAction_;
  std::map<std::string, std::string> fieldValues_;
  std::string customURL_;
  std::string linkName_;
  TestResult testResult_;
  bool isCustomMode_ = false;
  std::string searchText_;
  std::vector<ApplicationInfo> justAddedApps_;
  std::optional<std::string> confirmingAddAppIdentity_;
  bool runOnLaunch_ = true;
  // A test that ends after the picker closed finds it gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lw
