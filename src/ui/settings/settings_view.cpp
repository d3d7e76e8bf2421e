/*
 * Draws the settings window from the state its model holds. A sidebar choice, setSelectedTab and a
 * pending tab all end in the model's select(), whose onSelectionChanged callback then updates the
 * sidebar's selection and badges and replaces the page column. The view keeps no selected tab of
 * its own. The constructor builds the sidebar and scroll area first, because the callback and the
 * notification observer set up after them use both.
 */
#include "ui/settings/settings_view.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

#include "base/notification_center.h"
#include "base/settings.h"
#include "ui/common/symbol_icon.h"
#include "ui/settings/settings_blocks.h"
#include "ui/settings/settings_view_model.h"

namespace lw {

namespace {

constexpr const char* kSelectTabNotification = "larchwise.preferences.selectTab";
// Each sidebar item keeps its tab here as an int; the selection handler and refreshSidebar cast it
// back.
constexpr int kTabRole = Qt::UserRole;

// The raw value doubles as the source text for translation. It is copied into a std::string
// because translate() needs a terminated C string, which a string_view does not promise.
QString tabTitle(SettingsTab tab) {
  const std::string title(rawValue(tab));
  return QCoreApplication::translate("SettingsTab", title.c_str());
}

}  // namespace

SettingsView::SettingsView(Dependencies deps, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      model_(std::make_unique<SettingsViewModel>(
          SettingsViewModel::Dependencies{deps_.settings, deps_.analytics, deps_.takeInitialTab})) {
  setObjectName("settingsView");
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(560, 420);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setChildrenCollapsible(false);
  splitter_->addWidget(buildSidebar());

  detail_ = new QScrollArea(splitter_);
  detail_->setObjectName("settingsDetail");
  detail_->setWidgetResizable(true);
  detail_->setFrameShape(QFrame::NoFrame);
  detail_->setBackgroundRole(QPalette::Base);
  splitter_->addWidget(detail_);
  // Extra width goes to the page; the sidebar keeps its size when the window grows.
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  // These are proportions of a 900-wide view, 260 to 640; the splitter adjusts them to the width
  // it really has.
  splitter_->setSizes({kSidebarIdealWidth, 900 - kSidebarIdealWidth});
  layout->addWidget(splitter_);

  model_->onSelectionChanged = [this] {
    refreshSidebar();
    showSelectedPage();
  };
  // The first drawing is done by hand: the model starts on General without a select(), so no
  // callback has run yet.
  refreshSidebar();
  showSelectedPage();

  selectTab_ =
      deps_.notifications.addObserver(kSelectTabNotification, [this](const auto&) { model_->takePendingTab(); });
}

// The callback captures this view, so it is cut before the members it uses are destroyed.
SettingsView::~SettingsView() { model_->onSelectionChanged = nullptr; }

SettingsTab SettingsView::selectedTab() const { return model_->selectedTab(); }

void SettingsView::setSelectedTab(SettingsTab tab) { model_->select(tab); }

QWidget* SettingsView::buildSidebar() {
  sidebar_ = new QListWidget(this);
  sidebar_->setObjectName("settingsSidebar");
  sidebar_->setAccessibleName(tr("Preferences"));
  sidebar_->setMinimumWidth(kSidebarMinimumWidth);
  sidebar_->setMaximumWidth(kSidebarMaximumWidth);
  sidebar_->setFrameShape(QFrame::NoFrame);
  sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
  const QColor accent = palette().color(QPalette::Highlight);
  for (SettingsTab tab : SettingsViewModel::sidebarTabs()) {
    auto* item = new QListWidgetItem(sidebar_);
    item->setData(kTabRole, static_cast<int>(tab));
    item->setData(Qt::AccessibleTextRole, tabTitle(tab));

    auto* row = new QWidget(sidebar_);
    row->setObjectName(QString("sidebarRow:%1").arg(tabTitle(tab)));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 5, 8, 5);
    line->setSpacing(8);
    auto* icon = new QLabel(row);
    icon->setPixmap(tintedSymbol(symbolName(tab), 16, accent, devicePixelRatioF()));
    line->addWidget(icon);
    auto* title = new QLabel(tabTitle(tab), row);
    title->setObjectName("rowTitle");
    line->addWidget(title);
    // Every row gets a badge; refreshSidebar decides which ones are visible.
    auto* badge = new BadgeText(tr("NEW"), Qt::red, row);
    line->addWidget(badge, 0, Qt::AlignVCenter);
    line->addStretch(1);
    item->setSizeHint(row->sizeHint());
    sidebar_->setItemWidget(item, row);
  }
  // The item is null when the current row is cleared, as happens for a tab that is not listed, and
  // then the model's selection must stay as it is.
  connect(sidebar_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (item) model_->select(static_cast<SettingsTab>(item->data(kTabRole).toInt()));
  });
  return sidebar_;
}

void SettingsView::refreshSidebar() {
  // Moving the current row from code would emit currentItemChanged as if the user had chosen it,
  // so the list stays silent until this function returns.
  const QSignalBlocker quiet(sidebar_);
  QListWidgetItem* current = nullptr;
  for (int i = 0; i < sidebar_->count(); ++i) {
    QListWidgetItem* item = sidebar_->item(i);
    const auto tab = static_cast<SettingsTab>(item->data(kTabRole).toInt());
    if (tab == model_->selectedTab()) current = item;
    if (auto* badge = sidebar_->itemWidget(item)->findChild<BadgeText*>()) badge->setVisible(model_->showsBadge(tab));
  }
  // Development is not listed: nothing in the sidebar is selected while it shows.
  sidebar_->setCurrentItem(current);
  if (!current) sidebar_->clearSelection();
}

// Builds a complete new column for the selected tab, then swaps it in. The new page is made before
// the old one is deleted, so the two exist together for a moment and header_ and page_ already
// point at the new widgets. On the first call there is no old column, and deleting null does
// nothing.
void SettingsView::showSelectedPage() {
  const SettingsTab tab = model_->selectedTab();
  auto* content = new QWidget;
  content->setObjectName("settingsPageColumn");
  // The scroll area fills its widget's background: the page sits on the control background.
  content->setBackgroundRole(QPalette::Base);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(20);
  header_ = new QLabel(tabTitle(tab), content);
  header_->setObjectName("tabHeader");
  header_->setTextFormat(Qt::PlainText);
  QFont font = header_->font();
  font.setPointSizeF(17);
  font.setWeight(QFont::DemiBold);
  header_->setFont(font);
  header_->setContentsMargins(0, 0, 0, 4);
  column->addWidget(header_);
  page_ = makePage(tab);
  // The layout hands the page to the column widget as its child, so deleting the column later
  // deletes the page too.
  if (page_) column->addWidget(page_);
  column->addStretch(1);
  // The old column and its page go with the new one in place.
  delete detail_->takeWidget();
  detail_->setWidget(content);
}

QWidget* SettingsView::makePage(SettingsTab tab) {
  const SettingsPages& pages = deps_.pages;
  switch (tab) {
    case SettingsTab::general:
      return pages.general ? pages.general() : nullptr;
    case SettingsTab::shortcuts:
      return pages.shortcuts ? pages.shortcuts() : nullptr;
    case SettingsTab::sync:
      return pages.sync ? pages.sync() : nullptr;
    case SettingsTab::integrations:
      return pages.integrations ? pages.integrations() : nullptr;
    case SettingsTab::privacy:
      // The opt-in is read at each build, so returning to this tab picks up a value changed in
      // between.
      return pages.privacy ? pages.privacy(deps_.settings.boolValue("analytics_opted_in")) : nullptr;
    case SettingsTab::about:
      return pages.about ? pages.about() : nullptr;
    case SettingsTab::development:
      return pages.development ? pages.development() : nullptr;
  }
  return nullptr;
}

void SettingsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the view is shown again, but the model hears of the first one
  // alone. Later shows report no event and take no pending tab; from then on the notification does
  // that.
  if (appeared_) return;
  appeared_ = true;
  model_->appeared();
}

void SettingsView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Accepted even when there is no closeWindow, so Escape does not travel on to the parent
    // widget.
    event->accept();
    if (deps_.closeWindow) deps_.closeWindow();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace lw
