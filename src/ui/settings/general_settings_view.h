#pragma once
// The General page: the appearance mode, start-up (launch at login over the desktop's autostart
// entry, the workspace to restore, the taskbar entry) and software updates. The launch-at-login switch shows what the
// session will really do; a change that cannot be written puts the switch back.

#include <QWidget>
#include <functional>
#include <vector>

#include "base/observers.h"
#include "ui/settings/appearance_manager.h"
#include "ui/settings/startup_workspace_picker_model.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace lw {

namespace platform {
class LoginItem;
}

class SettingsCheckbox;
class UpdateManager;

// A title, an optional subtitle and a menu of the three appearance modes.
class AppearanceModeDropdown : public QWidget {
  Q_OBJECT

 public:
  using Mode = AppearanceManager::ColorSchemeMode;

  AppearanceModeDropdown(const QString& title, const std::optional<QString>& subtitle, Mode selection,
                         std::function<void(Mode)> choose, QWidget* parent = nullptr);
  Mode selection() const;
  void setSelection(Mode mode);
  QComboBox* menu() const { return menu_; }

 private:
  QComboBox* menu_ = nullptr;
  std::function<void(Mode)> setSelection_;
};

// "When Larchwise starts" and its menu: nothing, the last used workspace, or one workspace.
class StartupWorkspacePicker : public QWidget {
  Q_OBJECT

 public:
  // `setSelection` stores the chosen entry's tag; it runs only when the user picks an entry.
  StartupWorkspacePicker(std::string stored, std::vector<StartupWorkspace> workspaces,
                         std::function<void(const std::string&)> setSelection, QWidget* parent = nullptr);
  // The workspaces changed: the menu is built again around the same stored text.
  void setWorkspaces(std::vector<StartupWorkspace> workspaces);
  QComboBox* menu() const { return menu_; }

 private:
  void rebuild();

  QComboBox* menu_ = nullptr;
  std::string stored_;
  std::vector<StartupWorkspace> workspaces_;
  std::function<void(const std::string&)> setSelection_;
};

class ComprehensiveGeneralSettings : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kLaunchOnStartupKey = "launchOnStartup";
  // Whether the main window has a taskbar entry; the shell follows it while the window is shown.
  static constexpr const char* kShowInTaskbarKey = "showDockIcon";

  struct Dependencies {
    Settings& settings;
    AppearanceManager& appearance;
    UpdateManager& updates;
    // False when the build has no update feed: the package manager updates the application.
    bool updatesConfigured = false;
    platform::LoginItem& loginItem;
    std::function<std::vector<StartupWorkspace>()> workspaces;
    // Calls back after every change of the workspace list.
    std::function<Subscription(std::function<void()>)> observeWorkspaces;
  };

  explicit ComprehensiveGeneralSettings(Dependencies deps, QWidget* parent = nullptr);
  ~ComprehensiveGeneralSettings() override;

 private:
  QWidget* buildAppearance();
  QWidget* buildStartup();
  QWidget* buildUpdates();
  void setLaunchAtLogin(bool on);
  void refreshUpdates();

  Dependencies deps_;
  SettingsCheckbox* launchAtLogin_ = nullptr;
  StartupWorkspacePicker* startupPicker_ = nullptr;
  SettingsCheckbox* showInTaskbar_ = nullptr;
  SettingsCheckbox* automaticChecks_ = nullptr;
  QLabel* lastChecked_ = nullptr;
  QLabel* interval_ = nullptr;
  QPushButton* check_ = nullptr;
  QProgressBar* spinner_ = nullptr;
  Subscription workspacesChanged_;
  Subscription updatesChanged_;
};

}  // namespace lw
