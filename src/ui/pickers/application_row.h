#pragma once
// One application of a workspace as a small card: icon, name, arrangement badge and switch; the
// arrangement, monitor and Desktop chips, "Add Option" and delete; then one row per launch option.
// Rules in ApplicationRowModel.

#include <functional>
#include <optional>
#include <vector>

#include "model/space_layout.h"
#include "ui/editor/editor_section.h"
#include "ui/pickers/application_row_model.h"

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace lw {

class ConfirmingDeleteButton;
class Dialogs;
class MonitorManager;
class MonitorPickerButton;
class RadialMenuTriggerButton;
class SpaceCountSnapshot;
class SpacePickerButton;
class WindowArrangementIcon;

// What every application row is built with; each reference outlives the rows.
struct ApplicationRowServices {
  MonitorManager& monitors;
  const MonitorLabels& labels;
  SpaceCountSnapshot& spaceCounts;
  AnalyticsService& analytics;
  Dialogs& dialogs;  // the option rows' path panels
  // Shows the option templates over `parent`; `onClosed` once the sheet is gone.
  std::function<void(Binding<std::vector<AppOption>> customOptions, QWidget* parent, std::function<void()> onClosed)>
      presentOptionTemplates;
};

class ApplicationRow final : public BoundView {
  Q_OBJECT
 public:
  ApplicationRow(Binding<ApplicationInfo> app, std::function<void()> onDelete,
                 std::function<std::optional<std::vector<SpaceLayout>>()> spaceLayouts,
                 const ApplicationRowServices& services, QWidget* parent = nullptr);

  void refresh() override;
  void addOption();

  ApplicationRowModel& model() { return model_; }
  QLabel* nameLabel() const { return name_; }
  QWidget* arrangementBadge() const { return badge_; }
  QCheckBox* enableSwitch() const { return switch_; }
  MonitorPickerButton* monitorChip() const { return monitorChip_; }
  SpacePickerButton* spaceChip() const { return spaceChip_; }
  QPushButton* addOptionButton() const { return addOption_; }
  ConfirmingDeleteButton* deleteButton() const { return delete_; }
  std::vector<BoundView*> optionRows() const { return options_->rows(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildControls(std::function<std::optional<std::vector<SpaceLayout>>()> spaceLayouts);
  Binding<std::vector<AppOption>> customOptions() const;

  Binding<ApplicationInfo> app_;
  ApplicationRowModel model_;
  const ApplicationRowServices& services_;
  QLabel* icon_ = nullptr;
  std::optional<std::string> iconPath_;  // whose icon is shown
  QLabel* name_ = nullptr;
  QWidget* badge_ = nullptr;
  WindowArrangementIcon* badgeGlyph_ = nullptr;
  QLabel* badgeText_ = nullptr;
  QCheckBox* switch_ = nullptr;
  RadialMenuTriggerButton* arrangementChip_ = nullptr;
  MonitorPickerButton* monitorChip_ = nullptr;
  SpacePickerButton* spaceChip_ = nullptr;
  QPushButton* addOption_ = nullptr;
  ConfirmingDeleteButton* delete_ = nullptr;
  QWidget* optionsBlock_ = nullptr;
  QVBoxLayout* optionsColumn_ = nullptr;
  std::optional<KeyedRows> options_;
};

}  // namespace lw
