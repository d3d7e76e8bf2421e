#pragma once
// The editor of one workspace in the main window's detail pane: a fixed header (icon, name,
// summary, "Launch Workspace", the tab picker) over one scroll area per tab. Every rule is
// ProfileDetailModel's; this view draws the working copy and forwards each edit.

#include <QPalette>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "base/observers.h"
#include "ui/common/middle_elided_label.h"
#include "ui/editor/profile_detail_model.h"
#include "ui/editor/workspace_detail_factory.h"
#include "ui/pickers/application_picker_model.h"
#include "ui/pickers/aws_profile_dropdown_model.h"
#include "ui/shortcuts/hotkey_recorder_controller.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace lw {

class AnalyticsService;
class BoundView;
class DeeplinkLauncher;
class Dialogs;
class MonitorLabels;
class MonitorManager;
class SpaceCountSnapshot;
class ProfileIconView;
class ProfileManager;
class WorkspaceSettingsSection;
class WorkspaceSubtitleView;

// What every editor of a window is built with; each reference outlives the editors.
struct WorkspaceEditorServices {
  ProfileManager& store;
  WorkspaceLaunchService& launcher;
  Executor& main;
  NotificationCenter* notifications;
  const SimpleProfileDetector& detector;
  std::function<std::optional<LoadedFirefoxProfiles>()> loadFirefoxProfiles;
  std::function<bool(BrowserType)> isInstalled;
  Dialogs& dialogs;
  HotkeyRecorderHooks hotkeyHooks;  // the workspace hotkey field's recording mode
  // The browser cards' monitor and Desktop choosers.
  MonitorManager& monitors;
  const MonitorLabels& monitorLabels;
  SpaceCountSnapshot& spaceCounts;
  // Opens one URL in a workspace's first browser; returns at once.
  std::function<void(const std::string& url, const BrowserProfile& workspace)> openSingleURL;
  DeeplinkLauncher& deeplinks;  // the deeplink rows' "Open" and test
  AnalyticsService& analytics;
  // The application the desktop opens a dropped item with, answered on the main thread.
  std::function<void(const std::string& item, std::function<void(std::optional<OpeningApplication>)>)>
      defaultApplication;
  AWSProfileDropdownModel::Sources aws;  // where the AWS profile chooser reads the AWS files
};

class ProfileDetailView : public QWidget {
  Q_OBJECT

 public:
  ProfileDetailView(const BrowserProfile& profile, WorkspaceEditorServices& services, QWidget* parent = nullptr);
  ~ProfileDetailView() override;

  // The workspace as the store holds it now; the editor stays and keeps its tab.
  void setProfile(const BrowserProfile& profile);
  ProfileDetailModel& model() { return *model_; }

  QTabBar* tabs() const { return tabs_; }
  QScrollArea* scrollArea(WorkspaceDetailSection section) const;
  QPushButton* launchButton() const { return launch_; }
  QLabel* nameLabel() const { return name_; }
  WorkspaceSettingsSection* settingsSection() const { return settings_; }
  void selectSection(WorkspaceDetailSection section);

  // Draws the working copy again; only what changed is touched.
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildHeader();
  QScrollArea* buildPage(const char* name, const std::vector<BoundView*>& cards);
  std::vector<BoundView*> overviewSections();
  std::vector<BoundView*> settingsSections();
  void applyColors();
  void closeSheets();
  // An alert over the window naming the folder and the reason.
  void showSaveFailure(const SaveResult& saved);

  WorkspaceEditorServices& services_;
  std::unique_ptr<ProfileDetailModel> model_;
  ProfileIconView* icon_ = nullptr;
  MiddleElidedLabel* name_ = nullptr;
  WorkspaceSubtitleView* subtitle_ = nullptr;
  QPushButton* launch_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  std::vector<BoundView*> cards_;
  WorkspaceSettingsSection* settings_ = nullptr;
  Subscription replaced_;
  Subscription storeChanges_;
  std::optional<ProfileColor> shownColor_;
  bool appeared_ = false;
};

// The detail pane's editor: one stays while a workspace is selected and receives each stored
// workspace the window hands in.
class ProfileEditorDetailFactory final : public WorkspaceDetailFactory {
 public:
  explicit ProfileEditorDetailFactory(WorkspaceEditorServices services) : services_(std::move(services)) {}
  QWidget* makeDetailView(const BrowserProfile& profile, QWidget* parent) override;
  bool updateDetailView(QWidget* view, const BrowserProfile& profile) override;

 private:
  WorkspaceEditorServices services_;
};

}  // namespace lw
