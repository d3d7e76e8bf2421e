#pragma once
// The row that edits one environment item: enabled switch, kind marker, name (a key field for a new
// variable), the value editor of its kind, warnings, the paste notice and a delete that asks
// first. The rules live in CredentialRowModel.

#include <memory>

#include "ui/editor/credential_row_model.h"
#include "ui/editor/editor_section.h"
#include "ui/editor/workspace_item_card_style.h"
#include "ui/pickers/aws_profile_dropdown_model.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QHBoxLayout;
class QToolButton;
class QPushButton;

namespace lw {

class Dialogs;
class PasteWholeLineEdit;
class ConfirmingDeleteButton;

class CredentialRow final : public BoundView {
  Q_OBJECT
 public:
  struct Services {
    Dialogs& dialogs;
    AWSProfileDropdownModel::Sources aws;
  };

  CredentialRow(Binding<AppOption> option, std::function<void()> onDelete,
                CredentialRowModel::PasteHandler onPasteMultipleEnvVars, Services services, QWidget* parent = nullptr);
  ~CredentialRow() override;

  void refresh() override;
  CredentialRowModel& model() { return model_; }
  PasteWholeLineEdit* valueField() const { return valueField_; }
  // Runs the file or folder panel of a path item.
  void browseForPath(AppOptionType kind);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ValueEditorKey {
    AppOptionType type;
    bool aws;
    bool operator==(const ValueEditorKey&) const = default;
  };

  // A line under the name: it starts under the name, past the header's toggle and marker.
  QWidget* indented(QWidget* content);
  void buildValueEditor(const AppOption& item);
  void showNameForm();
  void refreshValueEditor(const AppOption& item);

  CredentialRowModel model_;
  Services services_;
  WorkspaceItemCardStyle card_;

  QCheckBox* enabled_;
  QLabel* dot_;
  QLabel* symbol_;
  QStackedWidget* nameArea_;
  QLineEdit* keyField_;
  QLineEdit* nameField_;
  QLabel* nameLabel_;
  QLabel* subtitle_;
  ConfirmingDeleteButton* delete_;
  QWidget* secretWarning_;
  QWidget* nameWarning_;
  QWidget* toast_;
  QLabel* toastText_;
  QHBoxLayout* valueLine_;
  QWidget* valueEditor_ = nullptr;
  std::optional<ValueEditorKey> editorKey_;
  PasteWholeLineEdit* valueField_ = nullptr;  // every kind but the AWS chooser
  QToolButton* reveal_ = nullptr;
  QPushButton* browse_ = nullptr;
  BoundView* awsDropdown_ = nullptr;
  QWidget* awsHint_;
  QWidget* pathStatus_;
  QLabel* pathMark_;
  QLabel* pathText_;
};

}  // namespace lw
