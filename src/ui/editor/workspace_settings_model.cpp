/*
 * Turns the settings controls' writes into edits of the editor's working copy, each followed by a
 * save, and answers which dependent rows are shown. The Desktop-conflict policy bypasses the
 * working copy and goes through the two Store functions. Kept apps are removed by position and
 * name together.
 */
#include "ui/editor/workspace_settings_model.h"

#include "ui/editor/profile_detail_model.h"

namespace lw {

const SpaceConflictPolicyText& policyText(SpaceConflictPolicy policy) {
  for (const auto& text : kSpaceConflictPolicyTexts)
    if (text.policy == policy) return text;
  // A policy without a row in the table gets the first row's text, so the returned reference is
  // valid for any value.
  return kSpaceConflictPolicyTexts.front();
}

WorkspaceSettingsModel::WorkspaceSettingsModel(ProfileDetailModel& editor, Store store)
    : editor_(editor), store_(std::move(store)) {}

SpaceConflictPolicy WorkspaceSettingsModel::spaceConflictPolicy() const {
  return store_.storedPolicy().value_or(SpaceConflictPolicy::alwaysAskUser);
}

// `field` must refer into the editor's working copy, since the save that follows takes no value of
// its own. An equal value returns before the save, so setting a switch to its present state writes
// nothing.
template <class T>
void WorkspaceSettingsModel::saveIfChanged(T& field, T value) {
  if (field == value) return;
  field = std::move(value);
  editor_.saveEditedProfile();
}

void WorkspaceSettingsModel::setIconSymbol(const std::string& symbol) {
  saveIfChanged(editor_.edited().iconSymbol, symbol);
}
void WorkspaceSettingsModel::setProfileColor(ProfileColor color) {
  saveIfChanged(editor_.edited().profileColor, color);
}
void WorkspaceSettingsModel::setHotkeyEnabled(bool on) { saveIfChanged(editor_.edited().hotkeyEnabled, on); }
void WorkspaceSettingsModel::setLeaveMinimizedApps(bool on) { saveIfChanged(editor_.edited().leaveMinimizedApps, on); }
void WorkspaceSettingsModel::setQuitIrrelevantApps(bool on) { saveIfChanged(editor_.edited().quitIrrelevantApps, on); }

void WorkspaceSettingsModel::setHotkeyShortcut(std::optional<std::string> shortcut) {
  editor_.edited().hotkeyShortcut = std::move(shortcut);
  editor_.saveEditedProfile();
}

bool WorkspaceSettingsModel::showsShortcutRow() const { return editor_.editedProfile().hotkeyEnabled; }
bool WorkspaceSettingsModel::showsAppsToKeepOpen() const { return editor_.editedProfile().quitIrrelevantApps; }

bool WorkspaceSettingsModel::removeWhitelistApp(std::size_t position, const std::string& confirmedName) {
  auto& apps = editor_.edited().whitelistApps;
  // The range is checked first, so a shortened list is not read past its end. If "b" was confirmed
  // at 1 in [a, b, c] and "a" has gone since, position 1 holds "c": nothing is erased or saved.
  if (position >= apps.size() || apps[position] != confirmedName) return false;
  apps.erase(apps.begin() + static_cast<std::ptrdiff_t>(position));
  editor_.saveEditedProfile();
  return true;
}

std::string WorkspaceSettingsModel::keptAppName(const std::string& entry, const apps::ApplicationFolders& folders) {
  // Entries come from synced workspaces: only a plain id is looked up, never a path.
  if (entry.empty() || entry.find('/') != std::string::npos || entry.starts_with('.')) return entry;
  // An id with no installed entry falls back to the stored text.
  auto installed = apps::findDesktopEntry(folders, entry);
  return installed ? installed->name : entry;
}

std::string WorkspaceSettingsModel::removalMessage(const std::string& name) {
  return "Are you sure you want to remove \"" + name + "\" from Apps to Keep Open?";
}

}  // namespace lw
