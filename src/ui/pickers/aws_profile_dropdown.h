#pragma once
// The AWS profile chooser: the chosen name on a borderless button that opens a popup list of the
// user's profiles (searchable from six on), or a notice when there are none. The profiles are
// read again each time the chooser comes on screen.

#include "ui/editor/editor_section.h"
#include "ui/pickers/aws_profile_dropdown_model.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace lw {

class AWSProfileDropdown final : public BoundView {
  Q_OBJECT
 public:
  AWSProfileDropdown(Binding<std::string> value, bool isEnabled, bool autoSelectSingle,
                     AWSProfileDropdownModel::Sources sources, QWidget* parent = nullptr);

  void refresh() override;
  void setControlEnabled(bool enabled);
  AWSProfileDropdownModel& model() { return model_; }
  QPushButton* field() const { return button_; }
  // The open list, if any.
  QFrame* popup() const { return popup_; }
  void openPicker();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillRows();

  AWSProfileDropdownModel model_;
  bool isEnabled_;
  QStackedWidget* pages_;
  QPushButton* button_;
  QLabel* buttonText_;
  QFrame* popup_ = nullptr;
  QLineEdit* search_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
};

}  // namespace lw
