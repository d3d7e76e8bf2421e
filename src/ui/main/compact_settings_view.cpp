/*
 * Draws the compact settings panel: a title bar with a Done button, a segmented tab picker and a
 * scroll area holding the page of the selected tab. Choosing a tab runs setSelectedTab(), which
 * builds that page anew from the model and replaces the old one. Controls are filled from the
 * model before their handlers are connected, or use signals that only user actions emit, so
 * opening a page stores nothing. Each change is written at once, so Done has nothing to save. The
 * handlers refer to the view's own model, which outlives the pages because they are the view's
 * children.
 */
#include "ui/main/compact_settings_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "hotkeys/hotkey_text.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

using Model = CompactSettingsModel;

// Passes the length explicitly, since a string_view need not end in a null character.
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QLabel* headline(const QString& text, QWidget* parent, bool topPadding = false) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  if (topPadding) label->setContentsMargins(0, 8, 0, 0);
  return label;
}

// Small print in the palette's placeholder colour, at 0.85 of the normal size: a 10 point font
// becomes 8.5.
QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  label->setFont(font);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QVBoxLayout* tabLayout(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(15);
  layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  return layout;
}

// A stored switch: shows the stored value (or its default) and writes only when clicked.
QCheckBox* toggle(Model& model, const Model::BoolSetting& setting, const QString& label, QWidget* parent,
                  const QString& tooltip = {}) {
  auto* box = new QCheckBox(label, parent);
  // The settings key doubles as the object name, so the box can be found by the key it edits.
  box->setObjectName(qtext(setting.key));
  box->setChecked(model.value(setting));
  if (!tooltip.isEmpty()) box->setToolTip(tooltip);
  // clicked, unlike toggled, is not emitted by setChecked(), so filling the box never writes. The
  // setting is copied into the handler, while the model is held by reference and must outlive the
  // box.
  QObject::connect(box, &QCheckBox::clicked, parent, [&model, setting](bool on) { model.setValue(setting, on); });
  return box;
}

struct Segment {
  QString title;
  std::string_view symbol;  // may be empty
};

// Segmented picker: one checkable button per segment, none checked when nothing matches.
QWidget* segmented(const QString& label, const QString& name, const std::vector<Segment>& segments, int selected,
                   QWidget* parent, std::function<void(int)> picked) {
  // The returned row owns its buttons and their group, so deleting the row removes the whole
  // picker. A selected index of -1 leaves every button unchecked.
  auto* row = new QWidget(parent);
  row->setObjectName(name);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(label, row));
  auto* group = new QButtonGroup(row);
  group->setExclusive(true);
  for (int i = 0; i < static_cast<int>(segments.size()); ++i) {
    auto* button = new QToolButton(row);
    button->setText(segments[static_cast<std::size_t>(i)].title);
    if (!segments[static_cast<std::size_t>(i)].symbol.empty()) {
      button->setIcon(symbolIcon(segments[static_cast<std::size_t>(i)].symbol));
      button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    button->setCheckable(true);
    button->setChecked(i == selected);
    // The button's id is its index in segments, so picked receives a position that callers use
    // directly in their own option arrays.
    group->addButton(button, i);
    layout->addWidget(button);
  }
  layout->addStretch();
  // idClicked comes only from clicks, so neither the initial selection nor a later setChecked()
  // calls picked.
  QObject::connect(group, &QButtonGroup::idClicked, row, std::move(picked));
  return row;
}

// Builds a segmented picker for a stored text. The options must be in display order, as the
// clicked id indexes the same array when the choice is written back.
template <std::size_t N>
QWidget* textPicker(Model& model, const Model::TextSetting& setting, const QString& label,
                    const std::array<std::string_view, N>& options, QWidget* parent) {
  std::vector<Segment> segments;
  // Stays -1 when the stored text matches no option. Nothing is highlighted then, and the stored
  // text remains until the user clicks a segment.
  int selected = -1;
  const std::string stored = model.value(setting);
  for (std::size_t i = 0; i < N; ++i) {
    segments.push_back({qtext(options[i]), {}});
    if (options[i] == stored) selected = static_cast<int>(i);
  }
  return segmented(label, qtext(setting.key), segments, selected, parent, [&model, setting, options](int id) {
    model.setValue(setting, options[static_cast<std::size_t>(id)]);
  });
}

}  // namespace

// The order matters at the end: setSelectedTab() uses both tabs_ and scroll_, so the picker and
// the scroll area must exist before the first page is built.
CompactSettingsView::CompactSettingsView(Settings& settings, AppearanceManager& appearance,
                                         std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), model_(settings, appearance), dismiss_(std::move(dismiss)) {
  setObjectName("compactSettingsView");
  setWindowTitle(tr("Settings"));
  setFixedSize(kWidth, kHeight);
  auto* layout = new QVBoxLayout(this);

  auto* bar = new QHBoxLayout;
  bar->addWidget(headline(tr("Settings"), this), 1);
  auto* done = new QPushButton(tr("Done"), this);
  done->setObjectName("doneButton");
  // The dismiss callback may be empty, in which case the button does nothing.
  connect(done, &QPushButton::clicked, this, [this] {
    if (dismiss_) dismiss_();
  });
  bar->addWidget(done);
  layout->addLayout(bar);

  std::vector<Segment> segments;
  // tr() needs null-terminated text; data() suffices because title() returns string literals.
  for (Model::Tab tab : Model::kTabs) segments.push_back({tr(Model::title(tab).data()), Model::symbol(tab)});
  QWidget* picker = segmented(QString(), "tabPicker", segments, 0, this,
                              [this](int id) { setSelectedTab(Model::kTabs[static_cast<std::size_t>(id)]); });
  picker->setAccessibleName(tr("Settings Tab"));
  // segmented() returns only the row, so the button group is looked up among its children. It is
  // kept to let setSelectedTab() check the right button.
  tabs_ = picker->findChild<QButtonGroup*>();
  layout->addWidget(picker);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("tabScroll");
  scroll_->setWidgetResizable(true);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setFrameShape(QFrame::NoFrame);
  layout->addWidget(scroll_, 1);
  setSelectedTab(Model::Tab::general);
}

// Serves both clicks in the picker and calls from code. The page is rebuilt even if the tab is
// already selected, so its controls show the values stored at that moment.
void CompactSettingsView::setSelectedTab(Model::Tab tab) {
  selectedTab_ = tab;
  // Brings the picker into line when the tab is set from code; the exclusive group unchecks the
  // previous button. As setChecked() does not emit idClicked, this does not call back into
  // setSelectedTab().
  for (std::size_t i = 0; i < Model::kTabs.size(); ++i)
    if (Model::kTabs[i] == tab) tabs_->button(static_cast<int>(i))->setChecked(true);
  // Created without a parent, because the scroll area takes ownership in setWidget() and deletes
  // the widget it held before. The host adds margins and a stretch around the page, keeping short
  // pages at the top.
  auto* host = new QWidget;
  auto* hostLayout = new QVBoxLayout(host);
  hostLayout->setSpacing(20);
  switch (tab) {
    case Model::Tab::general:
      page_ = buildGeneral();
      break;
    case Model::Tab::shortcuts:
      page_ = buildShortcuts();
      break;
    case Model::Tab::accounts:
      page_ = buildAccounts();
      break;
    case Model::Tab::advanced:
      page_ = buildAdvanced();
      break;
  }
  hostLayout->addWidget(page_);
  hostLayout->addStretch();
  // The previous tab's page and its view state go with the old host.
  scroll_->setWidget(host);
}

// Returns a page without a parent, like the other build functions; setSelectedTab() puts it into a
// layout, which gives it one.
QWidget* CompactSettingsView::buildGeneral() {
  auto* page = new QWidget;
  page->setObjectName("generalPage");
  auto* layout = tabLayout(page);
  layout->addWidget(headline(tr("Appearance"), page));
  std::vector<Segment> modes;
  // If no listed mode equals the current one, the first is highlighted, unlike the text pickers,
  // which then highlight nothing.
  int selected = 0;
  for (std::size_t i = 0; i < AppearanceManager::kAllModes.size(); ++i) {
    const auto mode = AppearanceManager::kAllModes[i];
    modes.push_back({tr(AppearanceManager::label(mode).data()), AppearanceManager::symbol(mode)});
    if (mode == model_.colorSchemeMode()) selected = static_cast<int>(i);
  }
  layout->addWidget(segmented(tr("Color Scheme"), "colorScheme", modes, selected, page, [this](int id) {
    model_.setColorSchemeMode(AppearanceManager::kAllModes[static_cast<std::size_t>(id)]);
  }));

  layout->addWidget(headline(tr("Startup & Behavior"), page, true));
  layout->addWidget(toggle(model_, Model::kLaunchAtLogin, tr("Launch at Login"), page));

  layout->addWidget(headline(tr("App Switcher"), page, true));
  layout->addWidget(textPicker(model_, Model::kAppSwitcherStyle, tr("Style"), Model::kAppSwitcherStyles, page));
  layout->addWidget(toggle(model_, Model::kShowAppPreviews, tr("Show App Previews"), page));
  layout->addWidget(toggle(model_, Model::kSoundEffects, tr("Sound Effects"), page));

  auto* speed = new QWidget(page);
  auto* speedLayout = new QVBoxLayout(speed);
  speedLayout->setContentsMargins(0, 0, 0, 0);
  speedLayout->addWidget(new QLabel(tr("Animation Speed"), speed));
  auto* sliderRow = new QHBoxLayout;
  sliderRow->addWidget(new QLabel(tr("Slow"), speed));
  auto* slider = new QSlider(Qt::Horizontal, speed);
  slider->setObjectName("animationSpeed");
  slider->setAccessibleName(tr("Speed"));
  // A slider without steps: hundredths of the range.
  constexpr double kResolution = 100.0;
  // QSlider holds whole numbers, so the speed is stored as an offset from the minimum: (2.0 - 0.5)
  // * 100 gives positions 0 to 150.
  slider->setRange(0, static_cast<int>((Model::kAnimationSpeedMaximum - Model::kAnimationSpeedMinimum) * kResolution));
  // The default speed 1.0 lands on (1.0 - 0.5) * 100 = 50. A stored 3.0 would give 250, which
  // QSlider limits to 150; since the handler is connected later, this does not overwrite the
  // stored value.
  slider->setValue(
      static_cast<int>((model_.value(Model::kAnimationSpeed) - Model::kAnimationSpeedMinimum) * kResolution));
  // Turns the position back into a speed: 75 becomes 0.5 + 75 / 100 = 1.25. The signal also fires
  // during a drag, so intermediate speeds are written too.
  connect(slider, &QSlider::valueChanged, this, [this](int value) {
    model_.setValue(Model::kAnimationSpeed, Model::kAnimationSpeedMinimum + value / kResolution);
  });
  sliderRow->addWidget(slider, 1);
  sliderRow->addWidget(new QLabel(tr("Fast"), speed));
  speedLayout->addLayout(sliderRow);
  layout->addWidget(speed);
  return page;
}

// Lists the shortcut texts as plain labels; the reset button is the only control here that changes
// them.
QWidget* CompactSettingsView::buildShortcuts() {
  auto* page = new QWidget;
  page->setObjectName("shortcutsPage");
  auto* layout = tabLayout(page);
  layout->addWidget(headline(tr("Keyboard Shortcuts"), page));
  layout->addWidget(caption(tr("Customize keyboard shortcuts for quick access to Larchwise features."), page));
  auto* rows = new QVBoxLayout;
  rows->setSpacing(10);
  // Filled in the order of kShortcutRows, so index i in the reset handler means the same row in
  // both.
  std::vector<QLabel*> texts;
  for (const Model::ShortcutRow& row : Model::kShortcutRows) {
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(tr(row.title.data()), page));
    line->addStretch();
    auto* text = new QLabel(qtext(shortcutDisplayText(model_.value(row.setting))), page);
    text->setObjectName(qtext(row.setting.key));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    text->setFont(mono);
    text->setContentsMargins(10, 4, 10, 4);
    text->setAutoFillBackground(true);
    text->setBackgroundRole(QPalette::Base);
    text->setFrameShape(QFrame::StyledPanel);
    line->addWidget(text);
    rows->addLayout(line);
    texts.push_back(text);
  }
  layout->addLayout(rows);
  auto* reset = new QPushButton(tr("Reset to Defaults"), page);
  reset->setObjectName("resetShortcutsButton");
  // Resets the model first, then reads each text back through it, so the labels show what is now
  // stored. The page is the connection's context, so the handler goes away together with the
  // labels it points to.
  connect(reset, &QPushButton::clicked, page, [this, texts] {
    model_.resetShortcutsToDefaults();
    for (std::size_t i = 0; i < texts.size(); ++i)
      texts[i]->setText(qtext(shortcutDisplayText(model_.value(Model::kShortcutRows[i].setting))));
  });
  layout->addWidget(reset, 0, Qt::AlignLeft);
  return page;
}

// Mixes two kinds of controls: the account boxes have no handler and start unchecked whenever the
// page is built, while the sync controls below them read and write the model.
QWidget* CompactSettingsView::buildAccounts() {
  auto* page = new QWidget;
  page->setObjectName("accountsPage");
  auto* layout = tabLayout(page);
  layout->addWidget(headline(tr("Service Integrations"), page));
  layout->addWidget(caption(tr("Connect your accounts for seamless context switching across workspaces."), page));
  auto* accounts = new QVBoxLayout;
  accounts->setSpacing(8);
  for (const Model::AccountRow& account : Model::kAccountRows) {
    auto* line = new QHBoxLayout;
    auto* icon = new QLabel(page);
    icon->setFixedWidth(20);
    icon->setPixmap(tintedSymbol(account.symbol, 16, page->palette().color(QPalette::Highlight)));
    line->addWidget(icon);
    line->addWidget(new QLabel(qtext(account.name), page));
    line->addStretch();
    // View state only: nothing is stored and nothing connects.
    auto* connected = new QCheckBox(page);
    connected->setObjectName("account:" + qtext(account.name));
    connected->setAccessibleName(qtext(account.name));
    line->addWidget(connected);
    accounts->addLayout(line);
  }
  layout->addLayout(accounts);

  layout->addWidget(headline(tr("Sync Settings"), page, true));
  layout->addWidget(toggle(model_, Model::kContextSwitching, tr("Enable Context Switching"), page));
  auto* frequencyRow = new QHBoxLayout;
  frequencyRow->addWidget(new QLabel(tr("Sync Frequency"), page));
  frequencyRow->addStretch();
  auto* frequency = new QComboBox(page);
  frequency->setObjectName(qtext(Model::kSyncFrequency.key));
  frequency->setAccessibleName(tr("Frequency"));
  for (std::string_view option : Model::kSyncFrequencies) frequency->addItem(qtext(option));
  // An unknown stored text selects nothing and stays stored until the user picks.
  frequency->setCurrentIndex(frequency->findText(qtext(model_.value(Model::kSyncFrequency))));
  // activated is emitted only for a choice by the user, so setCurrentIndex() above stores nothing.
  // The index fits kSyncFrequencies because the items were added in that order.
  connect(frequency, &QComboBox::activated, this, [this](int index) {
    model_.setValue(Model::kSyncFrequency, Model::kSyncFrequencies[static_cast<std::size_t>(index)]);
  });
  frequencyRow->addWidget(frequency);
  layout->addLayout(frequencyRow);
  return page;
}

// The switches and the performance picker store their values through the shared helpers; the page
// needs no handlers of its own.
QWidget* CompactSettingsView::buildAdvanced() {
  auto* page = new QWidget;
  page->setObjectName("advancedPage");
  auto* layout = tabLayout(page);
  layout->addWidget(headline(tr("Developer Options"), page));
  layout->addWidget(
      toggle(model_, Model::kDebugMode, tr("Debug Mode"), page, tr("Enable detailed logging for troubleshooting")));
  layout->addWidget(
      toggle(model_, Model::kBetaFeatures, tr("Beta Features"), page, tr("Access experimental functionality")));
  layout->addWidget(headline(tr("Performance"), page, true));
  layout->addWidget(
      textPicker(model_, Model::kPerformanceMode, tr("Performance Mode"), Model::kPerformanceModes, page));
  layout->addWidget(headline(tr("Privacy"), page, true));
  layout->addWidget(toggle(model_, Model::kAnalytics, tr("Share Analytics"), page,
                           tr("Help improve Larchwise by sharing anonymous usage data")));
  layout->addWidget(caption(tr("All data is stored locally on this computer."), page));
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 8, 0, 0);
  // Neither button does anything.
  auto* logs = new QPushButton(tr("View Logs"), page);
  logs->setObjectName("viewLogsButton");
  buttons->addWidget(logs);
  auto* reset = new QPushButton(tr("Reset Settings"), page);
  reset->setObjectName("resetSettingsButton");
  // Changes a copy of the button's palette, so only this button's text turns red.
  QPalette red = reset->palette();
  red.setColor(QPalette::ButtonText, Qt::red);
  reset->setPalette(red);
  buttons->addWidget(reset);
  buttons->addStretch();
  layout->addLayout(buttons);
  return page;
}

}  // namespace lw
