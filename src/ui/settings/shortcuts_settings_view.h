#pragma once
// The page of the settings window's Shortcuts tab: the seven app-wide shortcuts in two groups, each
// row a recorder bound to its key, and "Reset to Defaults". It loads each time it comes on screen.

#include <QWidget>
#include <array>
#include <memory>

#include "base/observers.h"

#include "ui/settings/shortcuts_settings_model.h"

class QLabel;

namespace lw {

class Executor;
class GlobalHotKeyManager;
class Settings;
class ShortcutRecorderCoordinator;
class ShortcutRecorderView;

class ComprehensiveShortcutsSettings : public QWidget {
  Q_OBJECT

 public:
  // `registrations`, when given, tells each row why its shortcut could not be grabbed.
  ComprehensiveShortcutsSettings(Settings& settings, Executor& main, GlobalHotKeyManager* registrations = nullptr,
                                 QWidget* parent = nullptr);
  ~ComprehensiveShortcutsSettings() override;

  ShortcutsSettingsModel& model() { return model_; }
  ShortcutRecorderView* recorder(std::size_t row) const { return recorders_.at(row); }
  // The row's "Used by another application" line; hidden when the shortcut was grabbed.
  QLabel* problem(std::size_t row) const { return problems_.at(row); }
  void resetToDefaults() { model_.resetToDefaults(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class Port;
  QWidget* buildGroup(bool systemWide);
  void showProblems();

  Settings& settings_;
  Executor& main_;
  ShortcutsSettingsModel model_;
  std::array<std::unique_ptr<ShortcutRecorderCoordinator>, ShortcutsSettingsModel::kRowCount> coordinators_;
  std::array<ShortcutRecorderView*, ShortcutsSettingsModel::kRowCount> recorders_{};
  std::array<QLabel*, ShortcutsSettingsModel::kRowCount> problems_{};
  GlobalHotKeyManager* registrations_;
  Subscription registrationRounds_;
  std::array<std::unique_ptr<Port>, ShortcutsSettingsModel::kRowCount> ports_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lw
