/*
 * Builds the concrete widgets and sheets behind the editor's declarations, so that callers need
 * only the base types and not each widget's header. Some functions return a newly allocated view,
 * others open a sheet and return nothing. Bindings and callbacks are moved straight into the
 * widget or sheet, which from then on works on the caller's data through them; no state is kept
 * here.
 */
#include "ui/pickers/editor_picker_views.h"

#include "ui/editor/editor_section.h"
#include "ui/editor/profile_color_picker.h"
#include "ui/editor/section_add_button.h"
#include "ui/pickers/app_list_picker_view.h"
#include "ui/pickers/application_picker.h"
#include "ui/pickers/environment_list_picker_view.h"
#include "ui/pickers/environment_picker.h"
#include "ui/pickers/folder_item_row.h"
#include "ui/pickers/icon_picker.h"
#include "ui/pickers/url_row.h"

namespace lw::EditorPickerViews {

// No pointer is kept here, so the row's lifetime rests with the parent or the caller.
BoundView* draggableURLRow(DraggableURLRowArgs args, QWidget* parent) {
  return new DraggableURLRow(std::move(args), parent);
}

BoundView* applicationPicker(Binding<std::vector<ApplicationInfo>> applications,
                             std::function<std::optional<std::vector<SpaceLayout>>()> spaceLayouts,
                             Binding<bool> addRequest, bool showsAddButton, const ApplicationPickerServices& services,
                             QWidget* parent) {
  // The layouts arrive as a function, so the picker can ask for them again, whereas showsAddButton
  // is a plain value settled at creation.
  return new ApplicationPicker(std::move(applications), std::move(spaceLayouts), std::move(addRequest), showsAddButton,
                               services, parent);
}

void presentAppOptionTemplatePicker(Binding<std::vector<AppOption>> customOptions, QWidget* parent,
                                    std::function<void()> onClosed) {
  // The sheet function takes the parent first, unlike this one.
  presentOptionTemplateSheet(parent, std::move(customOptions), std::move(onClosed));
}

void presentAppListPicker(Binding<std::vector<ApplicationInfo>> applications, QWidget* parent,
                          std::function<void()> onClosed) {
  AppListPickerView::present(std::move(applications), parent, std::move(onClosed));
}

BoundView* environmentPicker(Binding<std::vector<AppOption>> credentials, Binding<bool> addRequest, bool showsAddButton,
                             Dialogs& dialogs, AWSProfileDropdownModel::Sources aws, QWidget* parent) {
  // The braces bundle the dialogs and the AWS sources into the picker's single dependency
  // argument.
  return new EnvironmentPicker(std::move(credentials), std::move(addRequest), showsAddButton, {dialogs, std::move(aws)},
                               parent);
}

BoundView* folderItemRow(Binding<FolderItem> folderItem, std::function<void()> onRemove, QWidget* parent) {
  return new FolderItemRow(std::move(folderItem), std::move(onRemove), parent);
}

BoundView* iconPicker(Binding<std::string> iconSymbol, QWidget* parent) {
  return new IconPicker(std::move(iconSymbol), parent);
}

BoundView* profileColorPicker(Binding<ProfileColor> color, QWidget* parent) {
  return new ProfileColorPicker(std::move(color), parent);
}

void presentWhitelistAppListPicker(Binding<std::vector<std::string>> whitelistApps, QWidget* parent,
                                   std::function<void()> onClosed) {
  WhitelistAppListPickerView::present(std::move(whitelistApps), parent, std::move(onClosed));
}

QAbstractButton* sectionAddButton(std::function<void()> action, bool isDisabled, QWidget* parent) {
  // The disabled state is passed by value, not as a binding; a later change on the caller's side
  // does not reach the button through this call.
  return new SectionAddButton(std::move(action), isDisabled, parent);
}

}  // namespace lw::EditorPickerViews
