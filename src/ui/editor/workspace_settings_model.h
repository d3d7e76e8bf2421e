#pragma once
// The "Workspace Settings" card's rules, Qt-free: every control but the Desktop-conflict choice
// edits the editor's working copy and saves it once per change (the shortcut on every write);
// the Desktop-conflict choice is this computer's own and goes straight to the store.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/arrangement.h"
#include "model/device_overlay.h"
#include "platform/apps/application_index.h"

namespace lw {

class ProfileDetailModel;

struct SpaceConflictPolicyText {
  SpaceConflictPolicy policy;
  std::string_view label;
  std::string_view help;
};
// In menu order. Moving an application to its Desktop moves its windows here; nothing is quit.
inline constexpr std::array<SpaceConflictPolicyText, 3> kSpaceConflictPolicyTexts{{
    {SpaceConflictPolicy::alwaysAskUser, "Ask me", "Ask before moving an app to its assigned Desktop."},
    {SpaceConflictPolicy::alwaysMoveAll, "Move it to its Desktop",
     "Move the app's windows to its assigned Desktop; nothing is quit."},
    {SpaceConflictPolicy::alwaysSkipAll, "Leave it where it is", "Keep the app and its window on the current Desktop."},
}};
const SpaceConflictPolicyText& policyText(SpaceConflictPolicy policy);

class WorkspaceSettingsModel {
 public:
  struct Store {
    // This computer's policy of the workspace; absent (no overlay, or none in it) reads as asking.
    std::function<std::optional<SpaceConflictPolicy>()> storedPolicy;
    std::function<void(SpaceConflictPolicy)> setSpaceConflictPolicy;
  };

  WorkspaceSettingsModel(ProfileDetailModel& editor, Store store);

  SpaceConflictPolicy spaceConflictPolicy() const;
  void setSpaceConflictPolicy(SpaceConflictPolicy policy) { store_.setSpaceConflictPolicy(policy); }

  void setIconSymbol(const std::string& symbol);
  void setProfileColor(ProfileColor color);
  void setHotkeyEnabled(bool on);
  // Saved on every write, even an unchanged one.
  void setHotkeyShortcut(std::optional<std::string> shortcut);
  void setLeaveMinimizedApps(bool on);
  void setQuitIrrelevantApps(bool on);

  bool showsShortcutRow() const;
  bool showsAppsToKeepOpen() const;
  // Removes the entry only while that position still holds the name the user confirmed: a sync
  // update meanwhile must not make the confirmation remove another app.
  bool removeWhitelistApp(std::size_t position, const std::string& confirmedName);
  static std::string removalMessage(const std::string& name);
  // The name a keep-open entry is shown by: the installed application's own name for a
  // desktop-file id, else the entry as it is stored (older lists hold names).
  static std::string keptAppName(const std::string& entry, const apps::ApplicationFolders& folders);

 private:
  template <class T>
  void saveIfChanged(T& field, T value);

  ProfileDetailModel& editor_;
  Store store_;
};

}  // namespace lw
