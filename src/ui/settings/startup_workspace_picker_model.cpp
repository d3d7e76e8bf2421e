/*
 * Builds the picker's rows and maps a stored text to the row it selects. Both functions turn
 * actions into text through StartupWorkspaceAction, so a row's tag and the selected tag match as
 * plain strings. Neither keeps state or changes its input.
 */
#include "ui/settings/startup_workspace_picker_model.h"

#include <algorithm>

#include "store/startup_workspace_action.h"

namespace lw {

std::vector<StartupWorkspacePickerModel::Entry> StartupWorkspacePickerModel::entries(
    const std::vector<StartupWorkspace>& workspaces) {
  std::vector<Entry> list{{Entry::Kind::item, StartupWorkspaceAction::none().storedValue(), "Do nothing"},
                          {Entry::Kind::item, StartupWorkspaceAction::lastUsed().storedValue(), "Last used workspace"}};
  if (workspaces.empty()) return list;
  list.push_back({Entry::Kind::divider, "", ""});
  for (const auto& workspace : workspaces)
    list.push_back({Entry::Kind::item, StartupWorkspaceAction::specific(workspace.id).storedValue(), workspace.name});
  return list;
}

std::string StartupWorkspacePickerModel::selectedTag(std::string_view stored,
                                                     const std::vector<StartupWorkspace>& workspaces) {
  const auto action = StartupWorkspaceAction::fromStoredValue(stored);
  // A workspace missing from the list has no row, so its tag would match nothing; the tag of "Do
  // nothing" is returned instead.
  if (auto id = action.workspaceID()) {
    const bool known = std::any_of(workspaces.begin(), workspaces.end(), [&](const auto& w) { return w.id == *id; });
    if (!known) return StartupWorkspaceAction::none().storedValue();
  }
  return action.storedValue();
}

}  // namespace lw
