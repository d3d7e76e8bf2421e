#pragma once
// The main window's content: the workspace sidebar and the detail pane in a splitter whose sidebar
// can be collapsed. Every decision is ContentViewModel's; this widget draws it and forwards input.

#include <QPointer>
#include <QSplitter>
#include <memory>
#include <optional>
#include <string>

#include "base/observers.h"
#include "ui/main/content_view_model.h"
#include "ui/main/whats_new_sheet.h"

class QLineEdit;
class QListView;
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
class WorkspaceListModel;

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
  QListView* workspaceList() const { return list_; }
  WorkspaceListModel* workspaceListModel() const { return listModel_; }
  // The row being renamed, the only row that is a widget; none for any other workspace.
  ProfileSidebarRow* rowFor(const Uuid& id) const;
  QWidget* detailPane() const { return detail_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildSidebar();
  QWidget* buildFooter();
  // `rowsChanged`: the list's workspaces, their order or what they show may differ, not only the
  // selection.
  void scheduleRefresh(bool rowsChanged = true);
  void refresh();
  void refreshRows();
  void dropRenameRow();
  void startRenameAtDoubleClick(const Uuid& id);
  void refreshQuickLinks();
  void refreshDetail();
  // An alert where the user acted when the change did not reach the disk.
  void reportSave(const SaveResult& saved, const QString& whatWasNotSaved);
  void presentDeleteAlertIfNeeded();
  void presentMigrationNoticeIfNeeded();
  void presentWhatsNewIfNeeded();
  // Gives the workspace being renamed its rename row (with `typed` as its text), takes it from
  // any other.
  void applyRenaming(const std::optional<std::string>& typed = std::nullopt);

  ContentViewModel model_;
  WorkspaceDetailFactory& detailFactory_;
  DeeplinkLauncher& deeplinks_;
  Subscription storeSubscription_;
  WhatsNewManager& whatsNew_;
  WhatsNewSheetFactory makeWhatsNewSheet_;
  Subscription whatsNewSubscription_;
  QLineEdit* search_ = nullptr;
  QListView* list_ = nullptr;
  WorkspaceListModel* listModel_ = nullptr;
  QPointer<ProfileSidebarRow> renameRow_;
  std::optional<Uuid> renameRowId_;
  QLabel* noMatches_ = nullptr;  // in the list's place while the search finds nothing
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
  bool rowsStale_ = true;
  bool sidebarSizedByUser_ = false;  // a dragged divider stays where the user put it
  int rowsWidth_ = 0;                // the widest row shown whole, measured when the rows change
  void fitSidebarToRows();
  bool rebuildingList_ = false;
};

}  // namespace lw
