#pragma once
// The list editors, rows and pickers the workspace editor embeds. Until their own editors exist
// they show the items read-only, and an add request is answered with a log line and reset.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/application_info.h"
#include "model/arrangement.h"
#include "model/folder_item.h"
#include "model/space_layout.h"
#include "ui/editor/binding.h"
#include "ui/pickers/aws_profile_dropdown_model.h"

class QAbstractButton;
class QWidget;

namespace lw {

class BoundView;
struct ApplicationPickerServices;
class Dialogs;

namespace EditorPickerViews {

// A workspace's applications; opens the installed-application sheet when `addRequest` turns true,
// then resets it. Files and folders dropped on it become options of the applications opening them.
BoundView* applicationPicker(Binding<std::vector<ApplicationInfo>> applications,
                             std::function<std::optional<std::vector<SpaceLayout>>()> spaceLayouts,
                             Binding<bool> addRequest, bool showsAddButton, const ApplicationPickerServices& services,
                             QWidget* parent);
// The launch-option templates of one application; `onClosed` once the sheet is gone.
void presentAppOptionTemplatePicker(Binding<std::vector<AppOption>> customOptions, QWidget* parent,
                                    std::function<void()> onClosed);
// The installed applications to add to a workspace; `onClosed` once the sheet is gone.
void presentAppListPicker(Binding<std::vector<ApplicationInfo>> applications, QWidget* parent,
                          std::function<void()> onClosed);
// A workspace's environment items, one row each; a secret's value stays masked until revealed.
// `aws` says where the AWS profile chooser looks for the user's AWS files.
BoundView* environmentPicker(Binding<std::vector<AppOption>> credentials, Binding<bool> addRequest, bool showsAddButton,
                             Dialogs& dialogs, AWSProfileDropdownModel::Sources aws, QWidget* parent);
// One folder; `onRemove` runs after the row's own confirmation.
BoundView* folderItemRow(Binding<FolderItem> folderItem, std::function<void()> onRemove, QWidget* parent);
BoundView* iconPicker(Binding<std::string> iconSymbol, QWidget* parent);
BoundView* profileColorPicker(Binding<ProfileColor> color, QWidget* parent);
// The sheet that adds installed applications to the apps kept open; `onClosed` once it is gone.
void presentWhitelistAppListPicker(Binding<std::vector<std::string>> whitelistApps, QWidget* parent,
                                   std::function<void()> onClosed);
// What one URL row of a browser window is handed by its owner.
struct DraggableURLRowArgs {
  std::string url;
  int index = 0;  // position within its window
  bool isEditing = false;
  Binding<std::string> editingText;
  Binding<std::vector<std::string>> urls;  // the window's list; a reorder writes it whole
  std::function<void()> onEdit;
  std::function<void()> onSave;
  std::function<void()> onDelete;  // after the row's own confirmation
  std::function<void()> onOpen;
  std::function<void()> onMoveCompleted;
  std::optional<int> dragScope;  // rows are dropped only onto rows of the same scope
};
// One URL: open, edit in place ("Save" or Return) and delete; a reorder ends with `onMoveCompleted`.
BoundView* draggableURLRow(DraggableURLRowArgs args, QWidget* parent);

// "+ Add" at the right of a section header.
QAbstractButton* sectionAddButton(std::function<void()> action, bool isDisabled, QWidget* parent);

}  // namespace EditorPickerViews
}  // namespace lw
