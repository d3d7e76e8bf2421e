#pragma once
// One folder of a workspace: whether it takes part in launches, its name and path, whether the
// launch opens it in the file manager, and a delete that asks first. The row writes only the two
// flags; removing is its owner's action.

#include "ui/editor/editor_section.h"
#include "ui/pickers/editor_picker_views.h"

class QCheckBox;
class QLabel;
class QToolButton;

namespace lw {

class ConfirmingDeleteButton;
class MiddleElidedLabel;

namespace EditorPickerViews {

class FolderItemRow final : public BoundView {
  Q_OBJECT
 public:
  FolderItemRow(Binding<FolderItem> folderItem, std::function<void()> onRemove, QWidget* parent = nullptr);

  void refresh() override;
  QCheckBox* enabledBox() const { return enabled_; }
  QLabel* nameLabel() const { return name_; }
  MiddleElidedLabel* pathLabel() const { return path_; }
  QToolButton* openAtLaunchButton() const { return openAtLaunch_; }
  ConfirmingDeleteButton* deleteButton() const { return delete_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Binding<FolderItem> folderItem_;
  std::function<void()> onRemove_;
  QCheckBox* enabled_;
  QLabel* name_;
  MiddleElidedLabel* path_;
  QToolButton* openAtLaunch_;
  ConfirmingDeleteButton* delete_;
  std::optional<bool> shownOpenAtLaunch_;
};

}  // namespace EditorPickerViews
}  // namespace lw
