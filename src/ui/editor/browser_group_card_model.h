#pragma once
// The rules of one browser's card in the workspace editor, Qt-free: the browser and profile
// choices with the settling of the profile against what is found on disk, the profile warning,
// where the browser's windows go, and its URLs window by window. The card owns no workspace data:
// every edit goes through the group binding and each kept one is followed by `onChange`. Main thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launch/simple_profile_detector.h"
#include "model/browser_group.h"
#include "model/browser_profile.h"
#include "ui/editor/binding.h"
#include "ui/editor/profile_detail_model.h"
#include "ui/pickers/editor_picker_views.h"

namespace lw {

class MonitorLabels;

enum class ProfileWarning { none, missingChoice, missingProfile };

class BrowserGroupCardModel {
 public:
  using Load = ProfileDetailModel::Load;

  struct Dependencies {
    Binding<BrowserGroup> group;
    std::function<std::string()> profileName;  // the workspace's name
    std::function<void()> onChange;            // after each kept edit
    std::function<void()> onDelete;            // after the card's own confirmation
    const SimpleProfileDetector& detector;
    // Firefox's profiles.ini for Firefox, absent for other browsers or when it cannot be read.
    std::function<std::optional<LoadedFirefoxProfiles>(BrowserType)> firefoxProfilesFor;
    std::function<bool(BrowserType)> isInstalled;
    const MonitorLabels& labels;  // the Desktop repair after a monitor pick
    // Opens one URL in a workspace's first browser; returns at once.
    std::function<void(const std::string& url, const BrowserProfile& workspace)> openSingleURL;
  };

  // What the header's profile column shows.
  enum class ProfileColumn { empty, windowGroupField, menu, nameField };

  struct BrowserOption {
    BrowserType type;
    std::string title;
    bool enabled = true;  // a stored browser that is not offered shows, disabled, as the current one
    bool operator==(const BrowserOption&) const = default;
  };

  struct ProfileOption {
    std::string id;
    std::string title;
    bool operator==(const ProfileOption&) const = default;
  };

  explicit BrowserGroupCardModel(Dependencies dependencies);

  BrowserGroup group() const { return deps_.group(); }
  bool hasBrowser() const { return group().browserType != BrowserType::none; }

  // ---- browser and profile ----

  // Detects the browser's profiles and settles the group's profile against them. The load when the
  // card comes on screen keeps a chosen profile found nowhere here; a refresh or a browser change
  // replaces it.
  void loadBrowserProfiles(Load load);
  // "No Browser Selected", then the installed browsers in declaration order; asked each time.
  std::vector<BrowserOption> browserOptions() const;
  // A different browser: its profiles are loaded, then the change is saved.
  void chooseBrowser(BrowserType type);
  ProfileColumn profileColumn() const;
  std::vector<ProfileOption> profileOptions() const;
  // The profile menu's pick.
  void chooseProfile(const std::string& id);
  // The window-group or profile-name field's text.
  void editProfileDirectory(const std::string& text);
  ProfileWarning profileWarning() const;
  std::string profileWarningText() const;
  std::string removeMessage() const;
  void remove() { deps_.onDelete(); }

  const std::vector<SimpleDetectedProfile>& availableProfiles() const { return availableProfiles_; }
  const std::string& selectedProfileId() const { return selectedProfileId_; }
  const std::optional<LoadedFirefoxProfiles>& firefoxProfiles() const { return firefoxProfiles_; }
  bool hasLoadedProfiles() const { return hasLoadedProfiles_; }

  // ---- where the windows go ----

  void setWindowArrangement(WindowArrangement arrangement);
  // A Desktop missing on the new monitor becomes the one shown there now, or none.
  void setPreferredMonitor(const std::string& label);
  void setPreferredDesktop(std::optional<int> desktop);

  // ---- URLs ----

  WindowURLLists windows() const { return ProfileDetailModel::windowLists(group()); }
  bool isURLsExpanded() const { return isURLsExpanded_; }
  void toggleURLsExpanded() { isURLsExpanded_ = !isURLsExpanded_; }
  const std::string& newURL() const { return newURL_; }
  void setNewURL(std::string text) {
    newURL_ = std::move(text);
    urlProblem_.reset();
  }
  // Why the URL typed last was refused (added or saved in place); cleared by the next edit.
  const std::optional<std::string>& urlProblem() const { return urlProblem_; }
  // The URL as stored (https:// when no web scheme was typed), or none when it is no URL a browser can open.
  static std::optional<std::string> acceptedURL(const std::string& typed);
  std::string addURLPlaceholder() const;
  // Appends the add field's text to the last window, "https://" first unless it has a web scheme.
  void addNewURL();
  void beginURLEditing(int window, int position, const std::string& url);
  void saveEditedURL(int window, int position);
  // Removes the URL only while that place still holds `url`, the one the user confirmed.
  void deleteURL(int window, int position, const std::string& url);
  // Opens the URL now in the group's browser and profile; nothing is saved.
  void openURLNow(const std::string& url);
  URLList windowURLsGet(int window) const;
  void windowURLsSet(const URLList& urls, int window);
  // What the row of the URL at that place is handed.
  EditorPickerViews::DraggableURLRowArgs urlRow(int window, int position);

  bool isEditingURL() const { return isEditingURL_; }
  int editingURLWindow() const { return editingURLWindow_; }
  std::optional<int> editingURLIndex() const { return editingURLIndex_; }
  const std::string& editingURLText() const { return editingURLText_; }
  void setEditingURLText(std::string text) {
    editingURLText_ = std::move(text);
    urlProblem_.reset();
  }

  // The workspace the single URL is opened with: the group's browser and profile, nothing else.
  static BrowserProfile throwAwayWorkspace(const BrowserGroup& group, const std::string& profileName);

 private:
  template <class F>
  void edit(F&& change) {
    BrowserGroup g = deps_.group();
    change(g);
    deps_.group.set(g);
  }
  void writeSelectedProfile();

  Dependencies deps_;
  std::vector<SimpleDetectedProfile> availableProfiles_;
  std::string selectedProfileId_;
  std::optional<LoadedFirefoxProfiles> firefoxProfiles_;
  bool hasLoadedProfiles_ = false;

  std::string newURL_;
  bool isEditingURL_ = false;
  std::optional<int> editingURLIndex_;
  int editingURLWindow_ = 0;
  std::string editingURLText_;
  std::optional<std::string> urlProblem_;
  bool isURLsExpanded_ = false;
};

}  // namespace lw
