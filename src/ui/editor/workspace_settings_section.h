#pragma once
// The "Workspace Settings" card of the editor's Settings tab: icon and colour, this computer's
// Desktop-conflict choice, the workspace hotkey, the minimised-window and quitting choices and the
// apps kept open. Every rule is WorkspaceSettingsModel's.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/editor/editor_section.h"
#include "ui/editor/workspace_settings_model.h"
#include "ui/shortcuts/hotkey_recorder_controller.h"

class QCheckBox;
class QComboBox;
class QToolButton;

namespace lw {

class HotkeyRecorderView;
class ProfileManager;

class WorkspaceSettingsSection final : public BoundView {
  Q_OBJECT
 public:
  // `changed` redraws the editor after an edit made here.
  WorkspaceSettingsSection(ProfileDetailModel& editor, ProfileManager& store, Executor& main,
                           HotkeyRecorderHooks hotkeyHooks, std::function<void()> changed, QWidget* parent);
  ~WorkspaceSettingsSection() override;

  void refresh() override;

  WorkspaceSettingsModel& model() { return model_; }
  QComboBox* policyMenu() const { return policy_; }
  QLabel* policyHelp() const { return policyHelp_; }
  QCheckBox* hotkeySwitch() const { return hotkey_; }
  QCheckBox* leaveMinimizedSwitch() const { return leaveMinimized_; }
  QCheckBox* quitIrrelevantSwitch() const { return quitIrrelevant_; }
  QWidget* shortcutRow() const { return shortcutRow_; }
  HotkeyRecorderView* recorder() const { return recorder_; }
  QWidget* appsToKeepOpen() const { return keepOpen_; }
  QToolButton* addKeptAppButton() const { return addKeptApp_; }
  // The rows of the apps kept open, in list order.
  std::vector<QWidget*> keptAppRows() const;

 private:
  QWidget* toggleRow(const QString& title, const QString& subtitle, QCheckBox*& toggle,
                     void (WorkspaceSettingsModel::*set)(bool));
  void refreshKeptApps();

  ProfileDetailModel& editor_;
  WorkspaceSettingsModel model_;
  std::function<void()> changed_;
  std::unique_ptr<HotkeyRecorderController> recorderController_;
  BoundView* icon_ = nullptr;
  BoundView* color_ = nullptr;
  QComboBox* policy_ = nullptr;
  QLabel* policyHelp_ = nullptr;
  QCheckBox* hotkey_ = nullptr;
  QWidget* shortcutRow_ = nullptr;
  HotkeyRecorderView* recorder_ = nullptr;
  QCheckBox* leaveMinimized_ = nullptr;
  QCheckBox* quitIrrelevant_ = nullptr;
  QWidget* keepOpen_ = nullptr;
  QToolButton* addKeptApp_ = nullptr;
  QLabel* noKeptApps_ = nullptr;
  QVBoxLayout* keptRows_ = nullptr;
  std::optional<std::vector<std::string>> shownKeptApps_;
};

}  // namespace lw
