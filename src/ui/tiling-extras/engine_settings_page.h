#pragma once
// The tiling engine's general settings page, built in code over `EngineSettingsModel`: how repeated
// actions behave, gaps, the strip sizes, the title bar, the menu-bar icon, the default shortcut set,
// export and import, and the todo section. Every change is stored at once. The application never
// shows this page.

#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "base/observers.h"
#include "ui/shortcuts/hotkey_recorder_controller.h"
#include "ui/tiling-extras/engine_settings_model.h"

class QCheckBox;
class QComboBox;
class QLabel;

class QPushButton;
class QSlider;

namespace lw {

class ShortcutPrefsModel;
class TilingShortcutRecorder;

// A number field that stores into a Float setting half a second after the last keystroke.
class AutoSaveFloatField : public QLineEdit {
  Q_OBJECT

 public:
  explicit AutoSaveFloatField(Executor& main, QWidget* parent = nullptr);
  AutoSaveFloatFieldModel& model() { return model_; }

 private:
  AutoSaveFloatFieldModel model_;
};

class SettingsViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRowAnimationMs = 300;
  static constexpr const char* kProposedFileName = "TilvaneConfig.json";

  // `backend` serves the todo recorders' test grab; `hooks` go to both recorders.
  SettingsViewController(EngineSettingsModel::Dependencies deps, Executor& main, HotkeyBackend* backend = nullptr,
                         HotkeyRecorderHooks hooks = {}, QWidget* parent = nullptr);
  ~SettingsViewController() override;

  EngineSettingsModel& model() { return *model_; }

  void loadControlStates();
  void loadTodoSection();
  void updateCycleSizesVisibility(bool animated);
  void updateTodoVisibility(bool animated);

  const std::vector<QCheckBox*>& cycleSizeCheckboxes() const { return cycleSizeCheckboxes_; }
  // The row animation running now, if any (it deletes itself at its end).
  QPropertyAnimation* cycleSizesAnimation() const { return cycleSizesAnimation_; }
  QPropertyAnimation* todoAnimation() const { return todoAnimation_; }
  QWidget* aboutTodoWindow() const { return aboutTodo_; }

 protected:
  // The file panels; none when cancelled. Virtual so tests can answer without a panel.
  virtual std::optional<std::filesystem::path> runSavePanel();
  virtual std::optional<std::filesystem::path> runOpenPanel();

 private:
  QWidget* buildGeneralSection();
  QWidget* buildWindowSection();
  QWidget* buildTodoSection();
  QWidget* buildShortcutSetSection();
  void buildCycleSizeCheckboxes();
  void loadCycleSizeStates();
  void setRowVisible(QWidget* row, bool visible, bool animated, QPointer<QPropertyAnimation>& slot);
  void toggleDoubleClickTitleBar(bool on);
  void restoreDefaults();
  void showTodoModeHelp();

  std::shared_ptr<EngineSettingsModel> model_;
  Executor& main_;
  bool loading_ = false;

  QCheckBox* launchOnLoginCheckbox_ = nullptr;
  QLabel* versionLabel_ = nullptr;
  QCheckBox* hideMenuBarIconCheckbox_ = nullptr;
  QComboBox* subsequentExecutionPopUpButton_ = nullptr;
  QCheckBox* allowAnyShortcutCheckbox_ = nullptr;
  QCheckBox* checkForUpdatesAutomaticallyCheckbox_ = nullptr;
  QPushButton* checkForUpdatesButton_ = nullptr;
  QSlider* gapSlider_ = nullptr;
  QLabel* gapLabel_ = nullptr;
  QCheckBox* cursorAcrossCheckbox_ = nullptr;
  QCheckBox* doubleClickTitleBarCheckbox_ = nullptr;
  QSlider* stageSlider_ = nullptr;
  QLabel* stageLabel_ = nullptr;
  QWidget* cycleSizesView_ = nullptr;
  std::vector<QCheckBox*> cycleSizeCheckboxes_;
  QCheckBox* todoCheckbox_ = nullptr;
  QWidget* todoView_ = nullptr;
  AutoSaveFloatField* todoAppWidthField_ = nullptr;
  QComboBox* todoAppWidthUnitPopUpButton_ = nullptr;
  QComboBox* todoAppSidePopUpButton_ = nullptr;
  TilingShortcutRecorder* toggleTodoShortcutView_ = nullptr;
  TilingShortcutRecorder* reflowTodoShortcutView_ = nullptr;
  QPointer<QWidget> aboutTodo_;
  QPointer<QPropertyAnimation> cycleSizesAnimation_;
  QPointer<QPropertyAnimation> todoAnimation_;

  std::unique_ptr<ShortcutPrefsModel> todoShortcuts_;
  Subscription configImported_;
  Subscription menuBarIconHidden_;
  Subscription updatesChanged_;
};

}  // namespace lw
