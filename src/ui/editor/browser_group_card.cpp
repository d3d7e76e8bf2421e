/*
 * Builds the card for one browser group: a header with the browser and profile choosers, a warning
 * line, the window arrangement and the list of URLs. The widgets are made once, and refresh() then
 * fills and shows them from the model. User actions mostly go through act(), which runs a change
 * on the model and then refreshes, so the widgets follow the model and not each other. The URL
 * rows and the space chip are the exceptions to being made once: they are built again when what
 * they stand for changes.
 */
#include "ui/editor/browser_group_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/common/confirming_delete_button.h"
#include "ui/common/symbol_icon.h"
#include "ui/editor/chip_button.h"
#include "ui/editor/monitor_space_pickers.h"
#include "ui/editor/picker_models.h"
#include "ui/editor/radial_menu.h"

namespace lw {

namespace {

using Column = BrowserGroupCardModel::ProfileColumn;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

QLabel* caption(const QString& text, double points, QFont::Weight weight, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(points);
  font.setWeight(weight);
  label->setFont(font);
  QPalette muted = label->palette();
  muted.setColor(QPalette::WindowText, secondaryColor(label->palette()));
  label->setPalette(muted);
  return label;
}

// The parent must not be null, as it supplies the pixel ratio the symbol is drawn for. The tint is
// fixed here, so the label keeps its colour until it is given a new pixmap.
QLabel* symbolLabel(const char* symbol, int size, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(tintedSymbol(symbol, size, color, parent->devicePixelRatioF()));
  return label;
}

void setPoints(QWidget* widget, double points) {
  QFont font = widget->font();
  font.setPointSizeF(points);
  widget->setFont(font);
}

// A column that takes what width the row leaves, content leading.
QVBoxLayout* column(QWidget* widget, int spacing) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  layout->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return layout;
}

void setFieldText(QLineEdit* field, const std::string& text) {
  // Never under the user's cursor: the field is the source while it has focus.
  if (field->hasFocus()) return;
  const QString shown = qtext(text);
  // Setting equal text is avoided because setText() moves the cursor to the end and drops the undo
  // history.
  if (field->text() != shown) field->setText(shown);
}

}  // namespace

// The hook runs before the list opens, so the popup already shows what the hook put in. Without a
// hook this is a plain combo box.
void RebuildingComboBox::showPopup() {
  if (aboutToShow) aboutToShow();
  QComboBox::showPopup();
}

BrowserGroupCard::BrowserGroupCard(EditorItemViews::BrowserGroupCardArgs args, QWidget* parent)
    : BoundView(parent), args_(std::move(args)) {
  // Read from the member: the parameter was moved from in the initialiser list.
  const auto& s = args_.services;
  // The model has to exist before refresh() at the end of the constructor, which reads everything
  // it shows from it.
  model_ = std::make_unique<BrowserGroupCardModel>(
      BrowserGroupCardModel::Dependencies{args_.group, args_.profileName, args_.onChange, args_.onDelete, s.detector,
                                          s.firefoxProfilesFor, s.isInstalled, s.labels, s.openSingleURL});
  setObjectName("browserGroupCard");
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(12, 12, 12, 12);
  stack->setSpacing(10);

  auto* top = new QWidget(this);
  auto* topColumn = new QVBoxLayout(top);
  topColumn->setContentsMargins(0, 0, 0, 0);
  topColumn->setSpacing(8);
  topColumn->addWidget(buildHeader());
  warningLine_ = new QWidget(top);
  warningLine_->setObjectName("profileWarning");
  auto* warningRow = new QHBoxLayout(warningLine_);
  warningRow->setContentsMargins(0, 0, 0, 0);
  warningRow->setSpacing(4);
  auto* warningIcon = symbolLabel("exclamationmark.triangle.fill", 11, warningColor(), warningLine_);
  warningRow->addWidget(warningIcon, 0, Qt::AlignTop);
  warningText_ = new QLabel(warningLine_);
  warningText_->setObjectName("profileWarningText");
  warningText_->setWordWrap(true);  // long texts wrap, never cut
  setPoints(warningText_, 10);
  QPalette orange = warningText_->palette();
  orange.setColor(QPalette::WindowText, warningColor());
  warningText_->setPalette(orange);
  warningRow->addWidget(warningText_, 1);
  topColumn->addWidget(warningLine_);
  stack->addWidget(top);

  stack->addWidget(buildArrangement());
  stack->addWidget(buildURLs());
  // Comes last, because it touches widgets from all three builders. It also hides the parts that
  // do not apply to the group, so the builders need not decide that themselves.
  refresh();
}

BrowserGroupCard::~BrowserGroupCard() = default;

QWidget* BrowserGroupCard::buildHeader() {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(24);
  row->setAlignment(Qt::AlignBottom);

  auto* browser = new QWidget(header);
  auto* browserColumn = column(browser, 4);
  browserColumn->addWidget(caption(tr("Browser"), 13, QFont::Medium, browser));
  browserMenu_ = new RebuildingComboBox(browser);
  browserMenu_->setObjectName("browserMenu");
  setPoints(browserMenu_, 13);
  browserMenu_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The options are fetched anew each time the user opens the menu, so the list can change between
  // two openings without a refresh of the card.
  browserMenu_->aboutToShow = [this] { rebuildBrowserMenu(); };
  // activated() reports a choice by the user and not a change of index made by code, so rebuilding
  // the menu does not come back here as a choice. The item data holds the browser type as a
  // number, put there by rebuildBrowserMenu().
  connect(browserMenu_, &QComboBox::activated, this, [this](int index) {
    const auto type = static_cast<BrowserType>(browserMenu_->itemData(index).toInt());
    act([this, type] { model_->chooseBrowser(type); });
  });
  browserColumn->addWidget(browserMenu_);
  row->addWidget(browser, 1, Qt::AlignBottom);

  // Safari: the window group by name.
  windowGroupColumn_ = new QWidget(header);
  auto* groupColumn = column(windowGroupColumn_, 4);
  groupColumn->addWidget(caption(tr("Window Group"), 13, QFont::Medium, windowGroupColumn_));
  windowGroupField_ = new QLineEdit(windowGroupColumn_);
  windowGroupField_->setObjectName("windowGroupField");
  windowGroupField_->setPlaceholderText(tr("Default"));
  setPoints(windowGroupField_, 13);
  // textEdited() is silent when code calls setText(), so text that refresh() writes into the field
  // is not sent back to the model as an edit.
  connect(windowGroupField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { act([this, text] { model_->editProfileDirectory(text.toStdString()); }); });
  groupColumn->addWidget(windowGroupField_);
  row->addWidget(windowGroupColumn_, 1, Qt::AlignBottom);

  // No browser: an empty area that keeps the header's layout.
  emptyColumn_ = new QWidget(header);
  // Takes the same stretch as the column it stands in for, so the browser menu keeps its width
  // when no profile column is shown.
  emptyColumn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  row->addWidget(emptyColumn_, 1);

  profileColumn_ = new QWidget(header);
  auto* profile = column(profileColumn_, 4);
  auto* title = new QHBoxLayout;
  title->setSpacing(6);
  title->addWidget(caption(tr("Profile"), 13, QFont::Medium, profileColumn_));
  refreshButton_ = new QToolButton(profileColumn_);
  refreshButton_->setObjectName("refreshProfilesButton");
  refreshButton_->setAutoRaise(true);
  refreshButton_->setIcon(QIcon(tintedSymbol("arrow.clockwise", 10, secondaryColor(palette()), devicePixelRatioF())));
  // With no drawing for the symbol the button would be blank, so a text arrow takes its place.
  if (refreshButton_->icon().isNull()) refreshButton_->setText(QStringLiteral("\u21BB"));
  refreshButton_->setToolTip(tr("Refresh profiles"));
  connect(refreshButton_, &QToolButton::clicked, this,
          [this] { act([this] { model_->loadBrowserProfiles(BrowserGroupCardModel::Load::byUser); }); });
  title->addWidget(refreshButton_);
  title->addStretch(1);
  profile->addLayout(title);
  profileMenu_ = new QComboBox(profileColumn_);
  profileMenu_->setObjectName("profileMenu");
  setPoints(profileMenu_, 13);
  profileMenu_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Handles choices by the user; the selection that refreshProfileColumn() makes does not arrive
  // here. The item data is the profile's id, which can differ from the title shown.
  connect(profileMenu_, &QComboBox::activated, this, [this](int index) {
    const std::string id = profileMenu_->itemData(index).toString().toStdString();
    act([this, id] { model_->chooseProfile(id); });
  });
  profile->addWidget(profileMenu_);
  profileField_ = new QLineEdit(profileColumn_);
  profileField_->setObjectName("profileNameField");
  profileField_->setPlaceholderText(tr("Enter profile name"));
  setPoints(profileField_, 13);
  // Writes the same model field as the window group field above. refreshProfileColumn() shows at
  // most one of the two, so they do not compete.
  connect(profileField_, &QLineEdit::textEdited, this,
          [this](const QString& text) { act([this, text] { model_->editProfileDirectory(text.toStdString()); }); });
  profile->addWidget(profileField_);
  row->addWidget(profileColumn_, 1, Qt::AlignBottom);

  // The removal does not go through act(), so no refresh of this card follows it. The message is
  // left empty here and filled in by refresh().
  remove_ = new ConfirmingDeleteButton(
      tr("Delete Browser?"), {}, [this] { model_->remove(); }, header);
  remove_->setObjectName("removeBrowserButton");
  remove_->setFlat(true);
  remove_->setIcon(QIcon(tintedSymbol("trash", 12, QColor(Qt::red), devicePixelRatioF())));
  remove_->setFixedSize(24, 26);
  remove_->setToolTip(tr("Remove this browser"));
  row->addWidget(remove_, 0, Qt::AlignBottom);
  return header;
}

QWidget* BrowserGroupCard::buildArrangement() {
  arrangement_ = new QWidget(this);
  arrangement_->setObjectName("windowArrangementBlock");
  auto* block = new QVBoxLayout(arrangement_);
  block->setContentsMargins(0, 0, 0, 0);
  block->setSpacing(4);
  block->addWidget(caption(tr("Window Arrangement"), 13, QFont::Medium, arrangement_));
  auto* choosers = new QHBoxLayout;
  // Kept so that refresh() can later swap the space chip inside this same row.
  choosersRow_ = choosers;
  choosers->setSpacing(8);
  const auto& s = args_.services;
  Binding<BrowserGroup> group = args_.group;
  // The first argument reads the group live and writes one field by copying the whole group,
  // changing it and storing it back. The second sends a choice to the model through act(), so the
  // rest of the card follows.
  arrangementChip_ = new RadialMenuTriggerButton(
      {[group] { return group().windowArrangement; },
       [group](const WindowArrangement& a) {
         BrowserGroup g = group();
         g.windowArrangement = a;
         group.set(g);
       }},
      [this](WindowArrangement a) { act([this, a] { model_->setWindowArrangement(a); }); }, arrangement_);
  arrangementChip_->setObjectName("arrangementPicker");
  choosers->addWidget(arrangementChip_);
  monitorChip_ = new MonitorPickerButton(
      s.monitors, s.labels,
      {[group] { return group().preferredMonitor; },
       [group](const std::string& label) {
         BrowserGroup g = group();
         g.preferredMonitor = label;
         group.set(g);
       }},
      [this](const std::string& label) { act([this, label] { model_->setPreferredMonitor(label); }); }, arrangement_);
  monitorChip_->setObjectName("monitorPicker");
  choosers->addWidget(monitorChip_);
  // Placed before the stretch is added: the first call appends its chip to the row, and after the
  // stretch it would sit at the far right.
  placeSpaceChip(choosers);
  choosers->addStretch(1);
  block->addLayout(choosers);
  return arrangement_;
}

// Makes the space chip for the group's current browser. The first call adds it to the row; later
// calls put the new chip in the old one's place, so the order of the choosers stays the same.
void BrowserGroupCard::placeSpaceChip(QHBoxLayout* choosers) {
  const auto& s = args_.services;
  Binding<BrowserGroup> group = args_.group;
  SpacePickerFields fields;
  // Read through the binding at each call and not copied, so the space picker sees a monitor
  // chosen after the chip was made.
  fields.monitorName = [group] { return group().preferredMonitor; };
  // The group stores the desktop as a 64-bit number and the picker works with int, so both
  // directions convert. No choice stays no choice and does not turn into desktop 0.
  fields.selectedSpace = {[group]() -> std::optional<int> {
                            const auto desktop = group().preferredDesktop;
                            return desktop ? std::optional<int>(static_cast<int>(*desktop)) : std::nullopt;
                          },
                          [group](const std::optional<int>& desktop) {
                            BrowserGroup g = group();
                            g.preferredDesktop = desktop ? std::optional<std::int64_t>(*desktop) : std::nullopt;
                            group.set(g);
                          }};
  fields.spaceLayouts = args_.spaceLayouts;
  // The Desktop the last capture saw this browser on: the chip is made again for another browser.
  spaceChipBrowser_ = group().browserType;
  // The identity is copied into the chip's fields once, which is why another browser needs another
  // chip. A browser without an identity leaves the field unset.
  if (auto id = appIdentity(spaceChipBrowser_)) fields.appIdentity = std::string(*id);
  fields.onSpaceSelected = [this](std::optional<int> desktop) {
    act([this, desktop] { model_->setPreferredDesktop(desktop); });
  };
  auto* chip = new SpacePickerButton(s.monitors, s.labels, s.spaceCounts, std::move(fields), arrangement_);
  chip->setObjectName("spacePicker");
  if (spaceChip_) {
    delete choosers->replaceWidget(spaceChip_, chip);  // the old item is ours to free
    // Deletion waits for the event loop, and the old chip has already left the layout. Hidden at
    // once, it cannot linger on top of its successor.
    spaceChip_->hide();
    spaceChip_->deleteLater();
  } else {
    choosers->addWidget(chip);
  }
  // Set last, since the swap above still needs the old pointer.
  spaceChip_ = chip;
}

QWidget* BrowserGroupCard::buildURLs() {
  urls_ = new QWidget(this);
  urls_->setObjectName("urlSection");
  auto* section = new QVBoxLayout(urls_);
  section->setContentsMargins(0, 0, 0, 0);
  section->setSpacing(8);

  urlsHeader_ = new QToolButton(urls_);
  urlsHeader_->setObjectName("urlsHeader");
  urlsHeader_->setAutoRaise(true);
  urlsHeader_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  urlsHeader_->setText(tr("URLs"));
  QFont headerFont = urlsHeader_->font();
  headerFont.setPointSizeF(13);
  headerFont.setWeight(QFont::Medium);
  urlsHeader_->setFont(headerFont);
  connect(urlsHeader_, &QToolButton::clicked, this, [this] { act([this] { model_->toggleURLsExpanded(); }); });
  auto* headerRow = new QHBoxLayout;
  headerRow->setSpacing(6);
  headerRow->addWidget(urlsHeader_);
  urlsBadge_ = new QLabel(urls_);
  urlsBadge_->setObjectName("urlCountBadge");
  QFont badgeFont = urlsBadge_->font();
  badgeFont.setPointSizeF(10);
  badgeFont.setWeight(QFont::Medium);
  urlsBadge_->setFont(badgeFont);
  // The accent colour is written into the style text here, so the badge keeps the colour it had
  // when the card was built.
  urlsBadge_->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 8px; padding: 2px 6px;")
                                .arg(accentColor(palette()).name()));
  headerRow->addWidget(urlsBadge_);
  headerRow->addStretch(1);
  section->addLayout(headerRow);

  // Holds everything below the section's heading, so refreshURLs() can fold the section by hiding
  // this one widget.
  urlList_ = new QWidget(urls_);
  urlList_->setObjectName("urlList");
  auto* list = new QVBoxLayout(urlList_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(6);
  emptyURLs_ = new QWidget(urlList_);
  emptyURLs_->setObjectName("noURLs");
  auto* emptyRow = new QHBoxLayout(emptyURLs_);
  emptyRow->setContentsMargins(0, 6, 0, 6);
  emptyRow->addWidget(symbolLabel("link", 13, secondaryColor(palette()), emptyURLs_));
  emptyRow->addWidget(caption(tr("No URLs configured"), 13, QFont::Normal, emptyURLs_));
  emptyRow->addStretch(1);
  list->addWidget(emptyURLs_);
  // The window blocks get a container of their own. rebuildURLList() can then empty and refill it
  // while the notice above and the entry field below stay in place, along with the field's focus.
  auto* windows = new QWidget(urlList_);
  windowsColumn_ = new QVBoxLayout(windows);
  windowsColumn_->setContentsMargins(0, 0, 0, 0);
  windowsColumn_->setSpacing(6);
  list->addWidget(windows);

  auto* addRow = new QHBoxLayout;
  addRow->setSpacing(8);
  addRow->addWidget(symbolLabel("plus", 13, secondaryColor(palette()), urlList_));
  addURL_ = new QLineEdit(urlList_);
  addURL_->setObjectName("addURLField");
  setPoints(addURL_, 14);
  // Typing goes straight to the model without act(), so a keystroke updates the problem mark and
  // leaves the rest of the card alone. The label is created further down, before any typing can
  // happen.
  connect(addURL_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_->setNewURL(text.toStdString());
    urlProblem_->setVisible(model_->urlProblem().has_value());  // a mended text loses its mark
  });
  // Return does go through act(), as an added URL changes the list. The refresh in it skips the
  // focused field, so the text is compared and set by hand afterwards.
  connect(addURL_, &QLineEdit::returnPressed, this, [this] {
    act([this] { model_->addNewURL(); });
    // The field is the source while focused: show what the model kept.
    const QString kept = qtext(model_->newURL());
    if (addURL_->text() != kept) addURL_->setText(kept);
  });
  addRow->addWidget(addURL_, 1);
  list->addLayout(addRow);
  // Says why the URL just typed (here or in a row being edited) was not kept.
  urlProblem_ = caption({}, 12, QFont::Normal, urlList_);
  urlProblem_->setObjectName("urlProblemLabel");
  QPalette warn = urlProblem_->palette();
  warn.setColor(QPalette::WindowText, QColor(255, 59, 48));
  urlProblem_->setPalette(warn);
  urlProblem_->hide();
  list->addWidget(urlProblem_);
  section->addWidget(urlList_);
  return urls_;
}

// Fills the menu from the model's options and selects the group's browser. It runs when the menu
// is about to open and when refresh() finds that the selected entry is not the stored browser.
void BrowserGroupCard::rebuildBrowserMenu() {
  const auto options = model_->browserOptions();
  const BrowserType current = model_->group().browserType;
  // Clearing and refilling moves the current index several times; the blocker keeps these steps
  // from being signalled.
  QSignalBlocker quiet(browserMenu_);
  browserMenu_->clear();
  for (const auto& option : options) {
    browserMenu_->addItem(qtext(option.title), static_cast<int>(option.type));
    const int index = browserMenu_->count() - 1;
    // An option that is not enabled stays in the list but cannot be picked. The cast works because
    // a combo box uses a QStandardItemModel unless it is given another model.
    if (!option.enabled)
      if (auto* item = qobject_cast<QStandardItemModel*>(browserMenu_->model())->item(index)) item->setEnabled(false);
    if (option.type == current) browserMenu_->setCurrentIndex(index);
  }
}

// The action must finish its change before it returns, because the refresh reads the model right
// after it. A change that comes later needs a refresh of its own.
void BrowserGroupCard::act(const std::function<void()>& action) {
  action();
  refresh();
}

// Runs at each show event, not just the first, so a card that was hidden asks for the profiles
// again when it returns. The argument tells the model that this was not the user pressing the
// refresh button.
void BrowserGroupCard::showEvent(QShowEvent* event) {
  BoundView::showEvent(event);
  act([this] { model_->loadBrowserProfiles(BrowserGroupCardModel::Load::automatic); });
}

void BrowserGroupCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // Half a pixel is taken off each side because the pen is centred on the path. In a card 100 wide
  // the path runs from 0.5 to 99.5, and the 1-pixel line fills exactly the first and last pixel
  // columns; on the bare edge half of it would be cut off.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  // Fill and outline are the theme's text colour at 3% and 8% opacity, so the card stands out on
  // light and dark backgrounds alike.
  QColor primary = palette().color(QPalette::WindowText);
  primary.setAlphaF(0.03f);
  painter.fillPath(shape, primary);
  primary.setAlphaF(0.08f);
  painter.setPen(QPen(primary, 1));
  painter.drawPath(shape);
}

void BrowserGroupCard::refresh() {
  // One copy of the group serves the browser, profile and URL parts of this pass.
  const BrowserGroup group = model_->group();
  const bool hasBrowser = group.browserType != BrowserType::none;

  // The menu shows the stored browser even when it is no longer offered.
  if (browserMenu_->currentData().toInt() != static_cast<int>(group.browserType) || browserMenu_->count() == 0)
    rebuildBrowserMenu();
  // The profile column, the delete message and the warning are brought up to date even without a
  // browser, as the header stays visible then.
  refreshProfileColumn(group);
  remove_->setMessage(qtext(model_->removeMessage()));

  const std::string warning = model_->profileWarningText();
  warningLine_->setVisible(!warning.empty());
  setTextIfChanged(warningText_, qtext(warning));

  arrangement_->setVisible(hasBrowser);
  urls_->setVisible(hasBrowser);
  // The blocks below were just hidden, so their contents can wait until a browser is chosen and
  // refresh() runs again.
  if (!hasBrowser) return;
  arrangementChip_->reevaluate();
  monitorChip_->reevaluate();
  // The swap comes before reevaluate(), so that the call reaches the new chip and not the one
  // about to be deleted.
  if (group.browserType != spaceChipBrowser_) placeSpaceChip(choosersRow_);
  spaceChip_->reevaluate();
  refreshURLs(group);
}

void BrowserGroupCard::refreshProfileColumn(const BrowserGroup& group) {
  const Column shown = model_->profileColumn();
  windowGroupColumn_->setVisible(shown == Column::windowGroupField);
  emptyColumn_->setVisible(shown == Column::empty);
  // The menu and the name field share one column with its title and refresh button; the next two
  // lines pick which of them is seen.
  profileColumn_->setVisible(shown == Column::menu || shown == Column::nameField);
  profileMenu_->setVisible(shown == Column::menu);
  profileField_->setVisible(shown == Column::nameField);
  if (shown == Column::windowGroupField) setFieldText(windowGroupField_, group.profileDirectory);
  if (shown == Column::nameField) setFieldText(profileField_, group.profileDirectory);
  if (shown != Column::menu) return;

  QSignalBlocker quiet(profileMenu_);
  const auto options = model_->profileOptions();
  // The menu is refilled only when the options differ from those last shown. The selection below
  // is set in either case, since it can change while the options stay the same.
  if (options != shownProfiles_) {
    shownProfiles_ = options;
    profileMenu_->clear();
    for (const auto& option : options) profileMenu_->addItem(qtext(option.title), qtext(option.id));
  }
  // A choice left open selects nothing.
  profileMenu_->setCurrentIndex(profileMenu_->findData(qtext(model_->selectedProfileId())));
}

// A block without a heading yields null and is left out, so with fewer than two windows the result
// is empty.
std::vector<QLabel*> BrowserGroupCard::windowHeaders() const {
  std::vector<QLabel*> headers;
  for (QWidget* block : windowBlocks_)
    if (auto* header = block->findChild<QLabel*>("windowHeaderTitle")) headers.push_back(header);
  return headers;
}

void BrowserGroupCard::refreshURLs(const BrowserGroup& group) {
  const bool expanded = model_->isURLsExpanded();
  urlsHeader_->setIcon(QIcon(
      tintedSymbol(expanded ? "chevron.down" : "chevron.right", 10, secondaryColor(palette()), devicePixelRatioF())));
  // If the chevron cannot be drawn the button falls back to Qt's own arrow. NoArrow is needed
  // otherwise, because an arrow type would be shown in place of the icon.
  urlsHeader_->setArrowType(urlsHeader_->icon().isNull() ? (expanded ? Qt::DownArrow : Qt::RightArrow) : Qt::NoArrow);
  urlsBadge_->setVisible(!group.urls().empty());
  setTextIfChanged(urlsBadge_, QString::number(group.urls().size()));
  urlList_->setVisible(expanded);
  emptyURLs_->setVisible(group.urls().empty());
  addURL_->setPlaceholderText(qtext(model_->addURLPlaceholder()));
  setFieldText(addURL_, model_->newURL());
  urlProblem_->setVisible(model_->urlProblem().has_value());
  // The model's message serves as the key for the translation, so its wording must match the
  // translated source text.
  setTextIfChanged(urlProblem_, model_->urlProblem() ? tr(model_->urlProblem()->c_str()) : QString());

  // Everything that decides which rows exist and which one is being edited. Starting to edit a URL
  // changes this value even though the lists are the same, and so leads to a rebuild.
  Shown now{model_->windows(), model_->isEditingURL(), model_->editingURLWindow(), model_->editingURLIndex()};
  // Nothing changed in the structure, so the rows are refreshed in place. Rebuilding here would
  // destroy a row the user is typing in whenever some other part of the card caused a refresh.
  if (shownURLs_ == now) {
    for (const auto& window : rows_)
      for (BoundView* row : window) row->refresh();
    return;
  }
  shownURLs_ = now;
  rebuildURLList(now.windows);
}

// Replaces all window blocks and rows with new ones. The rows are stored by window and position,
// so rows_[w][p] belongs to windows[w][p].
void BrowserGroupCard::rebuildURLList(const WindowURLLists& windows) {
  // A row may be inside its own button's signal: old rows go later.
  for (QWidget* block : windowBlocks_) {
    block->hide();
    windowsColumn_->removeWidget(block);
    block->deleteLater();
  }
  // Both lists are emptied right away, although the widgets live until the event loop runs. A
  // refresh or a call to windowHeaders() in between must not reach blocks that are on their way
  // out.
  windowBlocks_.clear();
  rows_.clear();
  // A single window gets no heading, as there is no other to tell it from.
  const bool headed = windows.size() >= 2;
  for (std::size_t w = 0; w < windows.size(); ++w) {
    auto* block = new QWidget(windowsColumn_->parentWidget());
    block->setObjectName("urlWindow");
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(6);
    if (headed) {
      auto* header = new QWidget(block);
      header->setObjectName("windowHeader");
      auto* row = new QHBoxLayout(header);
      // The first heading sits flush with the top; later ones get 6 pixels to set the windows
      // apart.
      row->setContentsMargins(0, w == 0 ? 0 : 6, 0, 0);
      row->setSpacing(6);
      row->addWidget(symbolLabel("macwindow", 11, secondaryColor(palette()), header));
      auto* title = caption(tr("Window %1").arg(w + 1), 12, QFont::DemiBold, header);
      title->setObjectName("windowHeaderTitle");
      row->addWidget(title);
      // The count picks singular or plural. Two windows with 3 URLs and 1 URL are headed "Window 1
      // · 3 tabs" and "Window 2 · 1 tab".
      const auto count = windows[w].size();
      auto* tabs =
          caption(count == 1 ? tr("\u00B7 1 tab") : tr("\u00B7 %1 tabs").arg(count), 12, QFont::Normal, header);
      tabs->setObjectName("windowHeaderCount");
      row->addWidget(tabs);
      row->addStretch(1);
      // Joins the two labels into one name, so assistive technology can announce the heading as a
      // whole.
      header->setAccessibleName(title->text() + ' ' + tabs->text());
      blockColumn->addWidget(header);
    }
    std::vector<BoundView*> rows;
    for (std::size_t p = 0; p < windows[w].size(); ++p) {
      // The row is tied to its place in the lists, so a changed order needs new rows. Each wrapper
      // set below holds a copy of the callback it replaces; calling the replaced member instead
      // would make it call itself without end.
      auto args = model_->urlRow(static_cast<int>(w), static_cast<int>(p));
      // The card draws itself again after each of the row's actions.
      for (auto* action : {&args.onEdit, &args.onSave, &args.onDelete, &args.onMoveCompleted})
        *action = [this, inner = *action] { act(inner); };
      // The arguments are given away here, so the callbacks have to be wrapped before this call.
      BoundView* row = EditorPickerViews::draggableURLRow(std::move(args), block);
      rows.push_back(row);
      blockColumn->addWidget(row);
    }
    rows_.push_back(std::move(rows));
    windowsColumn_->addWidget(block);
    windowBlocks_.push_back(block);
  }
}

}  // namespace lw
