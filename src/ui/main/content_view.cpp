/*
 * Builds the workspace sidebar and detail pane and keeps them in step with the model. Clicks, keys
 * and drags become calls on model_; when the profile store then changes, its subscription queues a
 * single refresh that brings rows, quick links and detail pane up to date. The renaming state and
 * the sidebar order live outside that store, so code that changes them must call applyRenaming or
 * scheduleRefresh itself. Two flags steer this: rowsStale_ says the row data must be read again,
 * and rebuildingList_ keeps the list's own update from being taken for user input. Panes and
 * rename rows are removed with deleteLater, because a refresh may start inside one of their
 * signals.
 */
#include "ui/main/content_view.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "store/profile_manager.h"
#include "ui/common/save_failure_alert.h"
#include "ui/common/symbol_icon.h"
#include "ui/editor/workspace_detail_factory.h"
#include "ui/main/first_workspace_empty_state.h"
#include "ui/main/profile_sidebar_row.h"
#include "ui/main/quick_link_sidebar_row.h"
#include "ui/main/whats_new_manager.h"
#include "ui/main/workspace_list.h"

namespace lw {

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

QLabel* sectionHeader(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(11);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  label->setForegroundRole(QPalette::PlaceholderText);
  label->setContentsMargins(12, 6, 12, 2);
  return label;
}

// The placeholder of a pane with nothing to show.
QWidget* unavailablePlaceholder(const QString& title, const char* symbol, const QString& description, QWidget* parent) {
  auto* pane = new QWidget(parent);
  pane->setObjectName("noWorkspaceSelected");
  auto* layout = new QVBoxLayout(pane);
  layout->addStretch();
  auto* icon = new QLabel(pane);
  icon->setPixmap(tintedSymbol(symbol, 48, pane->palette().color(QPalette::PlaceholderText)));
  icon->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  auto* heading = new QLabel(title, pane);
  heading->setObjectName("title");
  heading->setAlignment(Qt::AlignCenter);
  QFont font = heading->font();
  font.setPointSizeF(font.pointSizeF() * 1.4);
  font.setBold(true);
  heading->setFont(font);
  layout->addWidget(heading);
  auto* text = new QLabel(description, pane);
  text->setObjectName("description");
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  text->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(text);
  layout->addStretch();
  return pane;
}

}  // namespace

// The sidebar and the detail host have to exist before refresh() at the end, which fills both. The
// subscriptions are made just before it, once their callbacks have widgets to work on.
ContentView::ContentView(Dependencies deps, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent),
      model_(std::move(deps.model)),
      detailFactory_(deps.detailFactory),
      deeplinks_(deps.deeplinks),
      whatsNew_(deps.model.whatsNew),  // a reference: unchanged by the move above
      makeWhatsNewSheet_(std::move(deps.makeWhatsNewSheet)) {
  setObjectName("contentView");
  setChildrenCollapsible(false);
  QWidget* sidebar = buildSidebar();
  addWidget(sidebar);
  detailHost_ = new QWidget(this);
  detailHost_->setObjectName("detailHost");
  auto* hostLayout = new QVBoxLayout(detailHost_);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  addWidget(detailHost_);
  // The user can fold the sidebar away; the detail pane always stays.
  setCollapsible(0, true);
  setCollapsible(1, false);
  setStretchFactor(1, 1);
  setSizes({240, 660});
  // splitterMoved comes from a dragged handle and not from setSizes, so the widths set by
  // fitSidebarToRows do not count as the user's choice.
  connect(this, &QSplitter::splitterMoved, this, [this] { sidebarSizedByUser_ = true; });

  // A change to the profiles makes the row data stale; a new selection or banner needs a refresh
  // too, but the rows can keep the data they have.
  storeSubscription_ = model_.store().observeDidChange([this](ProfileManager::Property property) {
    using P = ProfileManager::Property;
    if (property == P::profiles) scheduleRefresh();
    if (property == P::selectedProfileId || property == P::pendingEnvVarMigrationBanner) scheduleRefresh(false);
  });
  whatsNewSubscription_ = whatsNew_.observeChanges([this] { presentWhatsNewIfNeeded(); });
  // The view is not visible yet, so this first refresh leaves the migration notice to showEvent.
  refresh();
}

ContentView::~ContentView() = default;

QWidget* ContentView::buildSidebar() {
  auto* sidebar = new QWidget(this);
  sidebar->setObjectName("sidebar");
  sidebar->setMinimumWidth(220);
  sidebar->setMaximumWidth(460);
  auto* layout = new QVBoxLayout(sidebar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);

  auto* toolbar = new QHBoxLayout;
  toolbar->setContentsMargins(12, 6, 8, 0);
  auto* title = new QLabel(tr("Workspaces"), sidebar);
  title->setObjectName("columnTitle");
  QFont titleFont = title->font();
  titleFont.setBold(true);
  title->setFont(titleFont);
  toolbar->addWidget(title, 1);
  auto* add = new QToolButton(sidebar);
  add->setObjectName("addWorkspaceButton");
  add->setIcon(symbolIcon("plus"));
  add->setText(tr("Add Workspace"));
  add->setToolTip(tr("Add Workspace"));
  add->setAutoRaise(true);
  add->setPopupMode(QToolButton::InstantPopup);
  auto* addMenu = new QMenu(add);
  addMenu->setObjectName("addWorkspaceMenu");
  addMenu->addAction(symbolIcon("plus.circle"), tr("New Workspace..."), this,
                     [this] { reportSave(model_.newWorkspace(), tr("The new workspace was not saved.")); });
  addMenu->addAction(symbolIcon("camera"), tr("Capture current setup..."), this,
                     [this] { model_.captureCurrentSetup(); });
  add->setMenu(addMenu);
  toolbar->addWidget(add);
  layout->addLayout(toolbar);

  search_ = new QLineEdit(sidebar);
  search_->setObjectName("searchField");
  search_->setPlaceholderText(tr("Search Workspaces"));
  search_->setClearButtonEnabled(true);
  // The search text lives in the model and not in the store, so no notification follows and the
  // refresh is done here at once. The quick links are left out because they depend on the selected
  // workspace, which typing does not change.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    model_.setSearchText(text.toStdString());
    rowsStale_ = true;
    refreshRows();
    refreshDetail();
  });
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(8, 0, 8, 0);
  searchRow->addWidget(search_);
  layout->addLayout(searchRow);

  layout->addWidget(sectionHeader(tr("Workspaces"), sidebar));
  // Rows are painted, not widgets: only those in view cost anything.
  list_ = new QListView(sidebar);
  list_->setObjectName("workspaceList");
  list_->setFrameShape(QFrame::NoFrame);
  // The view may measure one row and use its height for the others, so the delegate must give rows
  // of equal height.
  list_->setUniformItemSizes(true);
  listModel_ = new WorkspaceListModel(list_);
  list_->setModel(listModel_);
  list_->setItemDelegate(new WorkspaceRowDelegate(list_));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setDefaultDropAction(Qt::MoveAction);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter sees Return before the list does, which lets it start a rename instead of
  // activating the row.
  list_->installEventFilter(this);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // refreshRows clears the highlight when the search hides the selected workspace. Without this
    // check that would also deselect it in the store, and clearing the search would not bring it
    // back.
    if (rebuildingList_) return;
    const auto selected = list_->selectionModel()->selectedRows();
    model_.select(selected.isEmpty() ? std::nullopt : listModel_->idAt(selected.front().row()));
  });
  connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (auto id = listModel_->idAt(index.row())) startRenameAtDoubleClick(*id);
  });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // A click below the last row gives an invalid index, whose row is -1; no workspace is there,
    // so no menu opens.
    auto id = listModel_->idAt(list_->indexAt(at).row());
    if (!id) return;
    QMenu* menu = makeContextMenu(*id, this);
    // A new menu is built for each request with the view as parent, so without this the closed
    // ones would pile up until the view goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list_->viewport()->mapToGlobal(at));
  });
  // A drag in the list: the order store takes the move; the rows follow from it.
  listModel_->setMoveRequest([this](int first, int last, int destination) {
    if (rebuildingList_) return;
    // Both ends are included: first 2 and last 4 give the positions {2, 3, 4}. The destination is
    // passed on as the list model reports it.
    std::set<int> positions;
    for (int row = first; row <= last; ++row) positions.insert(row);
    model_.moveRows(positions, destination);
    // The sidebar order is kept apart from the profile store, so its change brings no store
    // notification and the refresh is asked for here.
    scheduleRefresh();
  });
  layout->addWidget(list_, 1);
  noMatches_ = new QLabel(sidebar);
  noMatches_->setObjectName("searchEmptyState");
  noMatches_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  noMatches_->setWordWrap(true);
  noMatches_->setContentsMargins(12, 16, 12, 0);
  noMatches_->setForegroundRole(QPalette::PlaceholderText);
  noMatches_->hide();
  // The label has the same stretch as the list. refreshRows shows one and hides the other, so
  // whichever is visible fills the space.
  layout->addWidget(noMatches_, 1);

  quickLinksHeader_ = sectionHeader(tr("Quick Links").toUpper(), sidebar);
  layout->addWidget(quickLinksHeader_);
  quickLinks_ = new QListWidget(sidebar);
  quickLinks_->setObjectName("quickLinkList");
  quickLinks_->setFrameShape(QFrame::NoFrame);
  quickLinks_->setSelectionMode(QAbstractItemView::NoSelection);
  quickLinks_->setMaximumHeight(160);
  layout->addWidget(quickLinks_);

  layout->addWidget(buildFooter());
  return sidebar;
}

QWidget* ContentView::buildFooter() {
  auto* footer = new QWidget(this);
  auto* layout = new QVBoxLayout(footer);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* divider = new QFrame(footer);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  layout->addWidget(divider);

  auto* button = new QPushButton(footer);
  button->setObjectName("settingsButton");
  button->setFlat(true);
  button->setFixedHeight(34);
  button->setToolTip(tr("Open Settings (Ctrl+,)"));
  auto* label = new QHBoxLayout(button);
  label->setContentsMargins(12, 0, 12, 0);
  label->setSpacing(8);
  auto* gear = new QLabel(button);
  gear->setPixmap(tintedSymbol("gearshape", 13, palette().color(QPalette::PlaceholderText)));
  label->addWidget(gear);
  auto* text = new QLabel(tr("Settings"), button);
  label->addWidget(text);
  label->addStretch();
  auto* keys = new QLabel(tr("Ctrl+,"), button);
  QFont small = keys->font();
  small.setPointSizeF(11);
  keys->setFont(small);
  keys->setForegroundRole(QPalette::PlaceholderText);
  label->addWidget(keys);
  // The labels lie on top of the button; letting the mouse through makes a press or hover on the
  // text reach the button itself.
  for (QWidget* part : {static_cast<QWidget*>(gear), static_cast<QWidget*>(text), static_cast<QWidget*>(keys)})
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(button, &QPushButton::clicked, this, [this] { model_.openSettings(); });
  // Ctrl+, itself is the window's File menu command: a second binding would make both ambiguous.
  layout->addWidget(button);
  return footer;
}

// The actions capture the id by value, since they run after this call has returned and the list
// may have been rebuilt by then. The caller decides the menu's lifetime through the parent or a
// delete-on-close attribute.
QMenu* ContentView::makeContextMenu(const Uuid& id, QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName("workspaceContextMenu");
  menu->addAction(tr("Launch Workspace"), this, [this, id] { model_.launchWorkspace(id); });
  menu->addSeparator();
  menu->addAction(tr("Rename"), this, [this, id] {
    model_.startRename(id);
    // Starting a rename changes model state that the store does not announce, so the rename row is
    // put in place directly.
    applyRenaming();
  });
  menu->addAction(tr("Duplicate"), this,
                  [this, id] { reportSave(model_.duplicate(id), tr("The copy of the workspace was not saved.")); });
  menu->addSeparator();
  QAction* up = menu->addAction(symbolIcon("arrow.up"), tr("Move Up"), this, [this, id] {
    model_.moveStep(id, -1);
    scheduleRefresh();
  });
  // Whether a move is possible is worked out once, when the menu is built. It is refused at the
  // ends of the order and while a search is active.
  up->setEnabled(model_.canMoveWorkspace(id, -1));
  QAction* down = menu->addAction(symbolIcon("arrow.down"), tr("Move Down"), this, [this, id] {
    model_.moveStep(id, 1);
    scheduleRefresh();
  });
  down->setEnabled(model_.canMoveWorkspace(id, 1));
  menu->addSeparator();
  menu->addAction(tr("Delete"), this, [this, id] {
    model_.requestDelete(id);
    presentDeleteAlertIfNeeded();
  });
  return menu;
}

// renameRow_ is a QPointer and turns null if the list deletes the widget, so the stored id alone
// does not prove that a row exists.
ProfileSidebarRow* ContentView::rowFor(const Uuid& id) const {
  return renameRow_ && renameRowId_ == id ? renameRow_.data() : nullptr;
}

// A wide window gives the sidebar the room its rows ask for (up to 460, the detail keeping 560), so
// their subtitles are not cut; a narrow one keeps it at 240.
void ContentView::fitSidebarToRows() {
  // A dragged divider keeps its place, and a width of 0 means the sidebar is folded, which a
  // resize must not undo. list_ is still null if a resize arrives before the sidebar is built.
  if (sidebarSizedByUser_ || !list_ || sizes().value(0) == 0) return;
  // Room for the scroll bar is counted even while it is hidden, so the width does not jump when
  // the list grows past the window.
  const int wanted = rowsWidth_ + 2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width() + 8;
  const int room = width() - handleWidth() - 560;
  // With a 5 pixel handle, a width of 1000 leaves room 435, so a wanted 500 becomes 435. A width
  // of 700 leaves 135, and the inner max raises the upper bound to 240; std::clamp needs it to be
  // no lower than the lower bound.
  const int sidebar = std::clamp(wanted, 240, std::max(240, std::min(460, room)));
  if (sidebar != sizes().value(0)) setSizes({sidebar, std::max(0, width() - handleWidth() - sidebar)});
}

void ContentView::resizeEvent(QResizeEvent* event) {
  // The base class shares out the new width first, so that sizes() below gives current values.
  QSplitter::resizeEvent(event);
  fitSidebarToRows();
}

void ContentView::showEvent(QShowEvent* event) {
  QSplitter::showEvent(event);
  fitSidebarToRows();
  if (event->spontaneous()) return;  // the window manager re-showing it is no new appearance
  model_.onAppear();
  // A banner may have been set before the window was shown, when refresh() skipped it for want of
  // a visible view.
  presentMigrationNoticeIfNeeded();
}

// Return starts a rename when the model agrees, and the event is then swallowed. When it declines,
// with nothing selected or a rename already under way, the key goes on to the list as usual.
bool ContentView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (model_.handleReturnKey()) {
        applyRenaming();
        return true;
      }
      return false;
    }
  }
  return QSplitter::eventFilter(watched, event);
}

// Store changes can arrive from inside a row's own signal (a rename): rebuild afterwards.
void ContentView::scheduleRefresh(bool rowsChanged) {
  // This comes before the pending check so that a row change can join a refresh already queued. If
  // a selection change queues one and the profiles change before it runs, the one refresh also
  // reads the rows again.
  if (rowsChanged) rowsStale_ = true;
  if (refreshPending_) return;
  refreshPending_ = true;
  // With this view as context, the queued call is dropped if the view is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before refresh(), so a change raised during the refresh queues another one
        // instead of being lost.
        refreshPending_ = false;
        refresh();
      },
      Qt::QueuedConnection);
}

void ContentView::refresh() {
  refreshRows();
  refreshQuickLinks();
  refreshDetail();
  if (isVisible()) presentMigrationNoticeIfNeeded();
}

// Works in two stages: row data and widths are read again only when rowsStale_ is set, while the
// highlight, rename row, empty-search label and drag mode are brought in line on each call.
void ContentView::refreshRows() {
  const auto& selected = model_.store().selectedProfileId();
  // Stays set until the drag mode is updated. A return added in between would leave it set, and
  // the list would then ignore selections and drags.
  rebuildingList_ = true;
  std::optional<std::string> typed;
  if (rowsStale_) {
    rowsStale_ = false;
    const auto profiles = model_.filteredProfiles();
    // The sizes are compared first because this form of std::equal reads as many ids as there are
    // profiles and would run past the end of a shorter list.
    const bool sameRows = profiles.size() == listModel_->ids().size() &&
                          std::equal(profiles.begin(), profiles.end(), listModel_->ids().begin(),
                                     [](const BrowserProfile& p, const Uuid& id) { return p.id == id; });
    if (sameRows) {
      // The same workspaces in the same order: the rows only change what they show, and the scroll
      // position and a rename in progress stay.
      listModel_->setWorkspaces(profiles);
    } else {
      // A row being renamed keeps what was typed across the new list.
      if (renameRow_ && renameRow_->isRenaming()) typed = renameRow_->model().editingName();
      // The widget is tied to an index of the old list, so it is dropped before the rows are
      // replaced; applyRenaming below makes a new one and gives it the typed text.
      dropRenameRow();
      const int scrolled = list_->verticalScrollBar()->value();
      listModel_->setWorkspaces(profiles);
      list_->verticalScrollBar()->setValue(scrolled);
    }
    // Measured from zero, so the sidebar can also shrink once the widest workspace is renamed or
    // gone.
    rowsWidth_ = 0;
    for (int i = 0; i < listModel_->rowCount(); ++i)
      rowsWidth_ = std::max(rowsWidth_, WorkspaceRowDelegate::wholeWidth(list_->font(), listModel_->index(i)));
  }
  // -1 stands both for no selection and for a selected workspace that the search hides; either way
  // nothing is highlighted and the store's selection is left alone.
  const int row = selected ? listModel_->rowOf(*selected) : -1;
  QItemSelectionModel* selection = list_->selectionModel();
  if (row < 0) {
    selection->clearSelection();
  } else if (!selection->isRowSelected(row, {})) {
    selection->setCurrentIndex(listModel_->index(row), QItemSelectionModel::ClearAndSelect);
  }
  // Runs after the rows are replaced, since the rename row is attached to an index of the current
  // list.
  applyRenaming(typed);
  const bool nothing = model_.searchFindsNothing();
  if (nothing) noMatches_->setText(tr("No workspaces match \u201c%1\u201d").arg(qtext(model_.searchText())));
  noMatches_->setVisible(nothing);
  list_->setVisible(!nothing);
  // Rows move only when every workspace is listed in the sidebar's own order.
  list_->setDragDropMode(model_.canReorder() ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
  rebuildingList_ = false;

  fitSidebarToRows();
  // A newly selected workspace is brought into view; otherwise the list stays where the user left it.
  if (selected != shownSelection_) {
    shownSelection_ = selected;
    if (row >= 0) list_->scrollTo(listModel_->index(row));
  }
}

void ContentView::dropRenameRow() {
  if (!renameRow_) return;
  // Possibly inside the row's own signal: it goes once that returns.
  renameRow_->hide();
  renameRow_->deleteLater();
  renameRow_ = nullptr;
  // Both fields are cleared at once although the old widget lives until the event loop deletes it,
  // so applyRenaming can create its successor right away.
  renameRowId_.reset();
}

// A painted row has no widget to receive the double click, so a short-lived row model handles it
// by the rename row's own rules. Its two empty bindings are those for ending a rename and saving a
// name, which starting one does not need.
void ContentView::startRenameAtDoubleClick(const Uuid& id) {
  const BrowserProfile* profile = model_.store().profile(id);
  if (!profile) return;
  ProfileSidebarRowModel row(profile->name,
                             {[this, id] { return model_.renamingProfileId() == id; },
                              {},
                              {},
                              [this, id] {
                                model_.startRename(id);
                                applyRenaming();
                              }},
                             model_.executor());
  row.handleDoubleTap();
}

// Brings the rename row in line with the model's renaming id. It drops a row whose workspace is no
// longer listed or no longer being renamed, updates one that still fits, and otherwise creates
// one. Calling it again without a change keeps the same widget.
void ContentView::applyRenaming(const std::optional<std::string>& typed) {
  const auto renaming = model_.renamingProfileId();
  const int row = renaming ? listModel_->rowOf(*renaming) : -1;
  if (renameRow_ && (row < 0 || renameRowId_ != renaming)) dropRenameRow();
  if (row < 0) return;
  const BrowserProfile* profile = model_.store().profile(*renaming);
  if (!profile) return;
  const bool selected = model_.store().selectedProfileId() == renaming;
  if (renameRow_) {
    // The existing widget is reused so that the text being typed and the focus are not lost to a
    // refresh.
    renameRow_->setProfile(*profile, selected);
    return;
  }
  // The bindings outlive this call, so they capture a copy of the id.
  const Uuid id = *renaming;
  ProfileSidebarRowModel::Bindings bindings{
      [this, id] { return model_.renamingProfileId() == id; },
      [this] {
        model_.setRenamingProfileId(std::nullopt);
        // The binding can run inside the row's own signal, so the row is removed by a queued
        // refresh. Ending a rename alone changes no row data, hence false.
        scheduleRefresh(false);
      },
      [this, id](const std::string& name) { reportSave(model_.rename(id, name), tr("The new name was not saved.")); },
      [this, id] {
        model_.startRename(id);
        applyRenaming();
      }};
  auto* widget = new ProfileSidebarRow(*profile, selected, std::move(bindings), model_.executor());
  widget->setContentsMargins(WorkspaceRowDelegate::kMargin, 0, WorkspaceRowDelegate::kMargin, 0);
  // The list goes on painting the item beneath an index widget; without a filled background its
  // text would show through.
  widget->setAutoFillBackground(true);
  // The list takes ownership of the widget and lays it over the painted row.
  list_->setIndexWidget(listModel_->index(row), widget);
  renameRow_ = widget;
  renameRowId_ = id;
  widget->setRenaming(true);
  // Text carried over from a dropped row goes into both the row's model and its field, so that the
  // two agree.
  if (typed) {
    widget->model().setEditingName(*typed);
    widget->renameField()->setText(qtext(*typed));
  }
}

void ContentView::refreshQuickLinks() {
  auto shown = std::make_pair(model_.selectedProfileQuickLinks(), model_.selectedProfileApplications());
  // Links and applications are compared by value, so a refresh that changes neither leaves the
  // rows untouched.
  if (shownQuickLinks_ == shown) return;
  shownQuickLinks_ = shown;
  const auto& links = shown.first;
  // Item widgets go later, so a row inside its own click survives the call.
  quickLinks_->clear();
  for (const QuickLink& link : links) {
    auto* item = new QListWidgetItem(quickLinks_);
    item->setData(kIdRole, qtext(link.id.str()));
    auto* row = new QuickLinkSidebarRow(link, shown.second, deeplinks_, model_.executor());
    row->setContentsMargins(8, 0, 8, 0);
    // Width 0 asks for no horizontal room, and the height is at least 36: a row that wants 28 gets
    // 36, one that wants 44 gets 44.
    item->setSizeHint(QSize(0, std::max(36, row->sizeHint().height())));
    quickLinks_->setItemWidget(item, row);
  }
  quickLinksHeader_->setVisible(!links.empty());
  quickLinks_->setVisible(!links.empty());
}

// Leaves the pane alone when nothing it shows has changed, hands a changed profile to the existing
// editor, and replaces the pane in the remaining cases.
void ContentView::refreshDetail() {
  const auto kind = model_.detail();
  std::optional<BrowserProfile> profile;
  // detail() answers editor only when a workspace is selected, so p is not null here and *profile
  // below has a value.
  if (const BrowserProfile* p = model_.selectedProfile(); kind == ContentViewModel::Detail::editor) profile = *p;
  if (shownDetail_ && shownDetail_->first == kind && shownDetail_->second == profile) return;
  // The editor stays while some workspace is selected, so its tab survives another selection.
  if (detail_ && shownDetail_ && shownDetail_->first == kind && kind == ContentViewModel::Detail::editor &&
      detailFactory_.updateDetailView(detail_, *profile)) {
    // Reached when the factory could update the editor in place; if it returns false, the code
    // below builds a new one.
    shownDetail_.emplace(kind, profile);
    return;
  }
  shownDetail_.emplace(kind, profile);

  if (detail_) {
    // Possibly inside one of its own buttons' signals: let it finish first.
    detail_->hide();
    detail_->deleteLater();
  }
  switch (kind) {
    case ContentViewModel::Detail::editor:
      detail_ = detailFactory_.makeDetailView(*profile, detailHost_);
      break;
    case ContentViewModel::Detail::noSelection:
      detail_ = unavailablePlaceholder(tr("No Workspace Selected"), "folder",
                                       tr("Select a workspace from the sidebar to view its details"), detailHost_);
      break;
    case ContentViewModel::Detail::noSearchResults:
      detail_ =
          unavailablePlaceholder(tr("No Results"), "magnifyingglass",
                                 tr("No workspace matches the search. Clear it to see every workspace."), detailHost_);
      break;
    case ContentViewModel::Detail::firstWorkspace:
      detail_ = new FirstWorkspaceEmptyState(
          [this] { model_.captureCurrentSetup(); },
          [this] { reportSave(model_.createFirstWorkspaceManually(), tr("The new workspace was not saved.")); },
          detailHost_);
      break;
  }
  // The old pane is hidden but not yet deleted; a hidden widget takes no space in the layout, so
  // the new one fills the host.
  detailHost_->layout()->addWidget(detail_);
}

// One sheet at a time over the window; it closes itself when the manager stops presenting it.
void ContentView::presentWhatsNewIfNeeded() {
  if (!whatsNew_.isPresented() || !whatsNew_.currentEntry() || !makeWhatsNewSheet_) return;
  QWidget* host = window();
  // The sheet is found by name among the window's direct children. One that has finished is hidden
  // while it waits for deletion, so it does not block the next.
  if (auto* shown = host->findChild<QDialog*>("whatsNewSheet", Qt::FindDirectChildrenOnly); shown && shown->isVisible())
    return;
  QDialog* sheet = makeWhatsNewSheet_(*whatsNew_.currentEntry(), host);
  if (!sheet) return;
  sheet->setObjectName("whatsNewSheet");
  connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
  sheet->open();
}

// The model holds the workspace to delete and this only asks about it. open() returns at once, so
// the outcome is handled in the finished handler, and a second request while the alert is up opens
// no second alert.
void ContentView::presentDeleteAlertIfNeeded() {
  auto message = model_.deleteMessage();
  if (!message || deleteAlert_) return;
  deleteAlert_ = new QMessageBox(QMessageBox::Warning, tr(ContentViewModel::kDeleteTitle), qtext(*message),
                                 QMessageBox::NoButton, this);
  deleteAlert_->setObjectName("deleteAlert");
  deleteAlert_->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* remove = deleteAlert_->addButton(tr("Delete"), QMessageBox::DestructiveRole);
  remove->setObjectName("deleteButton");
  QPushButton* cancel = deleteAlert_->addButton(tr("Cancel"), QMessageBox::RejectRole);
  cancel->setObjectName("cancelButton");
  // Return pressed out of habit picks Cancel, so deleting takes a deliberate choice.
  deleteAlert_->setDefaultButton(cancel);
  deleteAlert_->setEscapeButton(cancel);
  connect(deleteAlert_, &QMessageBox::finished, this, [this, remove] {
    // Delete decides; Cancel, Escape or closing the alert leave the workspace.
    const bool confirmed = deleteAlert_->clickedButton() == remove;
    // Cleared after the clicked button is read and before the model acts, so a later request can
    // open a new alert.
    deleteAlert_ = nullptr;
    if (confirmed)
      reportSave(model_.confirmDelete(), tr("The workspace was not deleted."));
    else
      model_.cancelDelete();
  });
  deleteAlert_->open();
}

void ContentView::presentMigrationNoticeIfNeeded() {
  const auto& banner = model_.migrationBanner();
  // Called from each refresh of a visible view as well as on showing, so an open notice must stop
  // a second one.
  if (!banner || migrationNotice_) return;
  migrationNotice_ = new QMessageBox(QMessageBox::Information, tr(ContentViewModel::kMigrationTitle),
                                     qtext(banner->message()), QMessageBox::NoButton, this);
  migrationNotice_->setObjectName("migrationNotice");
  migrationNotice_->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* gotIt = migrationNotice_->addButton(tr("Got it"), QMessageBox::RejectRole);
  gotIt->setObjectName("gotItButton");
  migrationNotice_->setEscapeButton(gotIt);
  connect(migrationNotice_, &QMessageBox::finished, this, [this] {
    // Dismissing the banner changes the store and queues a refresh; by then both the pointer and
    // the banner are cleared, so the notice does not come back.
    migrationNotice_ = nullptr;
    model_.dismissMigrationBanner();
  });
  migrationNotice_->open();
}

// A successful save stays silent. The text names what was lost, and the result goes along so the
// alert can draw on it.
void ContentView::reportSave(const SaveResult& saved, const QString& whatWasNotSaved) {
  if (!saved) showSaveFailureAlert(window(), whatWasNotSaved, saved);
}

}  // namespace lw
