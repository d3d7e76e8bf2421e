/*
 * Shows the onboarding page that names the first workspace, picks its browser and ticks the open
 * applications to include. The flow object holds the state: user input goes straight into its
 * setters, and its change notices bring the widgets up to date, whichever side made the change.
 * The application area is a stack of three pages, for scanning, nothing found and the list.
 * Updates made from code must not come back as user input, so the handlers listen to user-only
 * signals where Qt has them, and signals are blocked where it does not.
 */
#include "onboarding/create_workspace_step.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/json_fwd.h"
#include "base/string_table.h"
#include "onboarding/onboarding_flow.h"
#include "ui/common/app_icon_provider.h"
#include "ui/common/onboarding_style.h"

namespace lw {

namespace {
constexpr int kIconSize = 16;
// The values are page positions in the stack, so they must match the order in which the
// constructor adds the pages.
enum StateIndex { scanning = 0, empty = 1, list = 2 };

QLabel* caption(const QString& text, const char* name, QWidget* parent) {
  return makeLabel(text, name, 11, QFont::DemiBold, Tone::secondary, parent);
}

// An icon fitted into the 16 × 16 box; an empty box keeps the rows lined up when there is none.
QIcon boxedIcon(const QIcon& icon) {
  QPixmap box(kIconSize, kIconSize);
  box.fill(Qt::transparent);
  if (!icon.isNull()) {
    QPainter painter(&box);
    icon.paint(&painter, box.rect());
  }
  return QIcon(box);
}

// The text is read up to its terminating zero, as only the pointer is passed on; the enum texts
// must therefore stay null-terminated literals.
QString browserName(BrowserType type) { return QString::fromUtf8(json::enumText(type).data()); }
}  // namespace

CreateWorkspaceStep::CreateWorkspaceStep(OnboardingFlow& flow, const StringTable& strings, QWidget* parent)
    : QWidget(parent), flow_(flow), strings_(strings) {
  setObjectName("createWorkspaceStep");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(makeLabel(tr("Create your first workspace"), "createTitle", 17, QFont::Medium, Tone::label, this));

  auto* nameBlock = new QVBoxLayout;
  nameBlock->setSpacing(6);
  nameBlock->addWidget(caption(tr("NAME"), "nameCaption", this));
  name_ = new QLineEdit(QString::fromStdString(flow.selectedWorkspaceName()), this);
  name_->setObjectName("workspaceName");
  name_->setPlaceholderText(tr(onboarding::kDefaultWorkspaceName));
  QFont fieldFont = name_->font();
  fieldFont.setPointSize(13);
  name_->setFont(fieldFont);
  // textEdited fires for typing but not for setText, so a name set from the flow's notice is not
  // sent back to the flow.
  connect(name_, &QLineEdit::textEdited, this,
          [this](const QString& text) { flow_.setSelectedWorkspaceName(text.toStdString()); });
  nameBlock->addWidget(name_);
  column->addLayout(nameBlock);

  auto* browserBlock = new QVBoxLayout;
  browserBlock->setSpacing(6);
  browserBlock->addWidget(caption(tr("BROWSER"), "browserCaption", this));
  browser_ = new QComboBox(this);
  browser_->setObjectName("browserPicker");
  browser_->setIconSize(QSize(kIconSize, kIconSize));
  browser_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // activated fires only when the user chooses an entry, so refilling the picker never changes the
  // flow's browser. The entry's data carries the browser type as an integer, because the position
  // depends on which browsers are installed.
  connect(browser_, &QComboBox::activated, this, [this](int index) {
    if (index < 0) return;
    flow_.setSelectedBrowserType(static_cast<BrowserType>(browser_->itemData(index).toInt()));
  });
  browserBlock->addWidget(browser_);
  column->addLayout(browserBlock);

  auto* appsBlock = new QVBoxLayout;
  appsBlock->setSpacing(6);
  auto* header = new QHBoxLayout;
  header->addWidget(caption(tr("APPS OPEN RIGHT NOW"), "appsCaption", this));
  header->addStretch(1);
  count_ = makeLabel(QString(), "selectionCount", 11, QFont::Normal, Tone::tertiary, this);
  header->addWidget(count_);
  appsBlock->addLayout(header);

  states_ = new QStackedWidget(this);
  states_->setObjectName("appsState");
  auto* scanningPage = new QWidget(states_);
  auto* scanningLine = new QHBoxLayout(scanningPage);
  scanningLine->setContentsMargins(0, 0, 0, 0);
  scanningLine->setSpacing(8);
  auto* spinner = new QProgressBar(scanningPage);
  // An empty range turns the bar into a busy indicator without a measured progress.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(16, 16);
  scanningLine->addWidget(spinner, 0, Qt::AlignTop);
  scanningLine->addWidget(makeLabel(tr("Looking at what you have open\u2026"), "scanningText", 12, QFont::Normal,
                                    Tone::secondary, scanningPage),
                          1, Qt::AlignTop);
  states_->addWidget(scanningPage);
  auto* emptyText = makeLabel(tr("No open apps found. You can add them later."), "emptyText", 12, QFont::Normal,
                              Tone::tertiary, states_);
  emptyText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  states_->addWidget(emptyText);

  auto* scroll = new QScrollArea(states_);
  scroll->setObjectName("appsList");
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea#appsList { border: 1px solid %1; border-radius: 8px; }")
                            .arg(toneColor(this, Tone::quaternary).name(QColor::HexArgb)));
  list_ = new QWidget(scroll);
  list_->setBackgroundRole(QPalette::Base);
  list_->setAutoFillBackground(true);
  listColumn_ = new QVBoxLayout(list_);
  listColumn_->setContentsMargins(10, 8, 22, 8);
  listColumn_->setSpacing(6);
  scroll->setWidget(list_);
  states_->addWidget(scroll);
  appsBlock->addWidget(states_, 1);
  column->addLayout(appsBlock, 1);

  // The first fill shows what the flow already knows, since notices report only later changes.
  // Both calls need the widgets made above, so they cannot move further up.
  rebuildBrowsers();
  rebuildApplications();

  // The callback captures this widget and uses its children, so the subscription must not outlive
  // it; keeping it in a member ties the two together.
  subscription_ = flow.observeDidChange([this](OnboardingFlow::Property property) {
    using P = OnboardingFlow::Property;
    switch (property) {
      case P::workspaceName:
        // While the user types, the flow already holds the same text and the field is left alone.
        // Setting it again would send the cursor to the end in the middle of an edit.
        if (name_->text().toStdString() != flow_.selectedWorkspaceName())
          name_->setText(QString::fromStdString(flow_.selectedWorkspaceName()));
        break;
      // Both notices need the full rebuild: the selection can only be shown by finding its type
      // among the entries for the installed browsers.
      case P::browserType:
      case P::installedBrowsers:
        rebuildBrowsers();
        break;
      case P::scan:
        rebuildApplications();
        break;
      case P::selection:
        refreshSelection();
        break;
      default:
        break;
    }
  });
}

// Names the visible page. The default branch stands for the list, so a new page would also be
// reported as "list" until it gets its own case.
QString CreateWorkspaceStep::shownState() const {
  switch (states_->currentIndex()) {
    case scanning:
      return "scanning";
    case empty:
      return "empty";
    default:
      return "list";
  }
}

void CreateWorkspaceStep::rebuildBrowsers() {
  // Clearing and refilling move the current index several times; the blocker keeps those steps
  // from reaching listeners.
  const QSignalBlocker blocker(browser_);
  browser_->clear();
  const auto& icons = flow_.browserIcons();
  for (BrowserType type : flow_.installedBrowsers()) {
    const auto icon = icons.find(type);
    browser_->addItem(boxedIcon(icon == icons.end() ? QIcon() : AppIconProvider::icon(icon->second)), browserName(type),
                      static_cast<int>(type));
  }
  // If the selected type is not among the installed ones, findData gives -1 and the picker shows
  // no choice, while the flow keeps its value.
  browser_->setCurrentIndex(browser_->findData(static_cast<int>(flow_.selectedBrowserType())));
}

void CreateWorkspaceStep::rebuildApplications() {
  // Deletion waits for the event loop, so a row whose own signal is still being handled is not
  // destroyed under it. The layout items removed next do not own the rows; they include the
  // stretch from the last fill, which would otherwise pile up.
  for (QCheckBox* row : rows_) row->deleteLater();
  while (QLayoutItem* item = listColumn_->takeAt(0)) delete item;
  // Both lists are emptied before anything else so that refreshSelection, which runs at the end in
  // all three cases, does not touch rows awaiting deletion.
  rows_.clear();
  rowPaths_.clear();
  // Scanning is tested first, so the "no open apps" text cannot show before the scan has finished.
  if (flow_.isScanningApps()) {
    states_->setCurrentIndex(scanning);
  } else if (flow_.runningApplications().empty()) {
    states_->setCurrentIndex(empty);
  } else {
    const auto& icons = flow_.appIcons();
    for (const ApplicationInfo& app : flow_.runningApplications()) {
      const auto icon = icons.find(app.path);
      auto* row = new QCheckBox(QString::fromStdString(app.name), list_);
      row->setObjectName("applicationRow");
      row->setIconSize(QSize(kIconSize, kIconSize));
      row->setIcon(boxedIcon(icon == icons.end() ? QIcon() : AppIconProvider::icon(icon->second)));
      QFont font = row->font();
      font.setPointSize(13);
      row->setFont(font);
      // The handler needs its own copy, since it outlives this loop and the flow's list may be
      // replaced by a later scan. The path, not the position, identifies the application to the
      // flow.
      const std::string path = app.path;
      connect(row, &QCheckBox::toggled, this,
              [this, path](bool checked) { flow_.setApplicationSelected(path, checked); });
      listColumn_->addWidget(row);
      // The two lists run in parallel: the path at position i belongs to the row at position i,
      // and refreshSelection relies on it.
      rows_.push_back(row);
      rowPaths_.push_back(path);
    }
    // Takes up the spare height so that a short list stays at the top.
    listColumn_->addStretch(1);
    states_->setCurrentIndex(list);
  }
  refreshSelection();
}

// Brings the ticks and the count in line with the flow without making rows again, so a change of
// selection keeps the list and its scroll position.
void CreateWorkspaceStep::refreshSelection() {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // Without the blocker, setChecked would emit toggled, and the row's handler would write the
    // value back to the flow in the middle of its own notice.
    const QSignalBlocker blocker(rows_[i]);
    rows_[i]->setChecked(flow_.isApplicationSelected(rowPaths_[i]));
  }
  // Depends on the applications found, not on the ticks: with some found and none ticked the count
  // still shows, and with none found it is hidden.
  count_->setVisible(!flow_.runningApplications().empty());
  count_->setText(QString::fromStdString(flow_.selectionCountText(strings_)));
}

}  // namespace lw
