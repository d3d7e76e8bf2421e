#pragma once
// The main window's content: the workspace sidebar and the detail pane in a splitter whose sidebar
// can be collapsed. Every decision is ContentViewModel's; this widget draws it and forwards input.

#include <QSplitter>
#include <memory>
#include <optional>

#include "base/observers.h"
#include "ui/main/content_view_model.h"
#include "ui/main/whats_new_sheet.h"

class QLineEdit;
class QListWidget;
class QLabel;
class QMenu;
class QMessageBox;
class QToolButton;
class QPushButton;

namespace lw {

class DeeplinkLauncher;
class WorkspaceDetailFactory;
class ProfileSidebarRow;

class ContentView : public QSplitter {
  Q_OBJECT

 public:
  struct Dependencies {
    ContentViewModel::Dependencies model;
    WorkspaceDetailFactory& detailFactory;
    DeeplinkLauncher& deeplinks;  // opens the quick links
    // The What's New sheet, presented while the manager says so; none presents nothing.
    WhatsNewSheetFactory makeWhatsNewSheet;
  };

  // The store, settings, executor, launchers, What's New manager and detail factory outlive the view.
  explicit ContentView(Dependencies deps, QWidget* parent = nullptr);
  ~ContentView() override;

  ContentViewModel& model() { return model_; }

  // The context menu of a workspace row (also what a right click opens).
  QMenu* makeContextMenu(const Uuid& id, QWidget* parent);
  QListWidget* workspaceList() const { return list_; }
  ProfileSidebarRow* rowFor(const Uuid& id) const;
  QWidget* detailPane() const { return detail_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildSidebar();
  QWidget* buildFooter();
  void scheduleRefresh();
  void refresh();
  void refreshRows();
  void rebuildRows(const std::vector<BrowserProfile>& profiles);
  void refreshQuickLinks();
  void refreshDetail();
  // An alert where the user acted when the change did not reach the disk.
  void reportSave(const SaveResult& saved, const QString& whatWasNotSaved);
  void presentDeleteAlertIfNeeded();
  void presentMigrationNoticeIfNeeded();
  void presentWhatsNewIfNeeded();
  void applyRenaming();

  ContentViewModel model_;
  WorkspaceDetailFactory& detailFactory_;
  DeeplinkLauncher& deeplinks_;
  Subscription storeSubscription_;
  WhatsNewManager& whatsNew_;
  WhatsNewSheetFactory makeWhatsNewSheet_;
  Subscription whatsNewSubscription_;
  QLineEdit* search_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* quickLinksHeader_ = nullptr;
  QListWidget* quickLinks_ = nullptr;
  // The links and applications the quick-link rows show: unchanged ones keep their rows' state.
  std::optional<std::pair<std::vector<QuickLink>, std::vector<ApplicationInfo>>> shownQuickLinks_;
  QWidget* detailHost_ = nullptr;
  QWidget* detail_ = nullptr;
  // What the detail pane shows now, so unchanged state keeps the same widget.
  std::optional<std::pair<ContentViewModel::Detail, std::optional<BrowserProfile>>> shownDetail_;
  QMessageBox* deleteAlert_ = nullptr;
  QMessageBox* migrationNotice_ = nullptr;
  // The selection the sidebar last brought into view.
  std::optional<Uuid> shownSelection_;
  bool refreshPending_ = false;
  bool rebuildingList_ = false;
};

}  // namespace lw
