#pragma once
// One launch option of an application on one line: checkbox, kind symbol, name (a "Name" field
// while editing), the kind's value editor, and delete with confirmation. Rules in
// ApplicationOptionRowModel.

#include "ui/editor/editor_section.h"
#include "ui/pickers/application_option_row_model.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lw {

class ConfirmingDeleteButton;
class Dialogs;

class ApplicationOptionRow final : public BoundView {
  Q_OBJECT
 public:
  ApplicationOptionRow(Binding<AppOption> option, std::function<void()> onDelete, Dialogs& dialogs,
                       QWidget* parent = nullptr);

  void refresh() override;
  // Runs the folder or file panel of the option's kind.
  void browseForPath();

  const ApplicationOptionRowModel& model() const { return model_; }
  QCheckBox* enabledBox() const { return enabled_; }
  QLabel* nameLabel() const { return nameLabel_; }
  QLineEdit* nameField() const { return nameField_; }
  QLineEdit* valueField() const { return value_; }
  QPushButton* browseButton() const { return browse_; }
  ConfirmingDeleteButton* deleteButton() const { return delete_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ApplicationOptionRowModel model_;
  Dialogs& dialogs_;
  QCheckBox* enabled_;
  QLabel* symbol_;
  QLabel* nameLabel_;
  QLineEdit* nameField_;
  QLineEdit* value_;
  QPushButton* browse_ = nullptr;
  ConfirmingDeleteButton* delete_;
};

}  // namespace lw
