/*
 * Provides the titled groups, rows and small labels that settings pages are assembled from. A
 * group holds an inner layout which callers fill through addRow or rows(), and both row classes
 * take their heading from the same title column, so they look alike. What the user does leaves a
 * row through the callback given at construction; setOn and setShortcut carry values the other
 * way. Widgets are owned by their Qt parents, with one deliberate exception in the shortcut row's
 * destructor.
 */
#include "ui/settings/settings_blocks.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/shortcuts/shortcut_recorder_coordinator.h"
#include "ui/shortcuts/shortcut_recorder_view.h"

namespace lw {

namespace {

QFont sized(QFont font, qreal points, QFont::Weight weight = QFont::Normal) {
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

}  // namespace

// The rows get a layout of their own, so they can stand 12 apart while the headline keeps a gap of
// 8 to the first one.
SettingsGroup::SettingsGroup(const QString& title, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(8);
  auto* headline = new QLabel(title, this);
  headline->setObjectName("groupTitle");
  headline->setTextFormat(Qt::PlainText);
  headline->setFont(sized(headline->font(), 13, QFont::DemiBold));
  column->addWidget(headline);
  rows_ = new QVBoxLayout;
  rows_->setSpacing(12);
  rows_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(rows_);
}

// The group is created without a parent, so the caller has to place it. The layout passed in must
// not belong to a widget or layout yet; it becomes part of the group and its spacing is
// overwritten.
SettingsGroup* settingsGroupOf(const QString& title, QLayout* content) {
  auto* group = new SettingsGroup(title);
  content->setSpacing(12);
  group->rows()->addLayout(content);
  return group;
}

SettingsGroup* settingsGroupOf(const QString& title, QWidget* content) {
  auto* group = new SettingsGroup(title);
  group->rows()->addWidget(content);  // full width, unlike a row
  return group;
}

// Uses a palette role, not a fixed colour, so the text follows a switch between light and dark.
QLabel* settingsSecondaryLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setForegroundRole(QPalette::PlaceholderText);
  label->setWordWrap(true);
  return label;
}

// Takes the row over from whatever parent it had, so a row may be built with none.
void SettingsGroup::addRow(QWidget* row) {
  row->setParent(this);
  rows_->addWidget(row);
}

// Without a subtitle no second label is made; an empty string, by contrast, still creates one and
// takes up its line.
QWidget* settingsTitleColumn(const QString& title, const std::optional<QString>& subtitle, QWidget* parent) {
  auto* column = new QWidget(parent);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* titleLabel = new QLabel(title, column);
  titleLabel->setObjectName("rowTitle");
  titleLabel->setTextFormat(Qt::PlainText);
  titleLabel->setFont(sized(titleLabel->font(), 13));
  layout->addWidget(titleLabel);
  if (subtitle) {
    auto* subtitleLabel = new QLabel(*subtitle, column);
    subtitleLabel->setObjectName("rowSubtitle");
    subtitleLabel->setTextFormat(Qt::PlainText);
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setFont(sized(subtitleLabel->font(), 13));
    subtitleLabel->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(subtitleLabel);
  }
  return column;
}

SettingsCheckbox::SettingsCheckbox(const QString& title, const std::optional<QString>& subtitle, bool isOn,
                                   std::function<void(bool)> setOn, QWidget* parent)
    : QWidget(parent), setOn_(std::move(setOn)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  row->addWidget(settingsTitleColumn(title, subtitle, this), 1);
  toggle_ = new QCheckBox(this);
  toggle_->setObjectName("switch");
  toggle_->setAccessibleName(title);
  // Set before the signal is connected, so the starting value is not reported as a change.
  toggle_->setChecked(isOn);
  row->addWidget(toggle_, 0, Qt::AlignVCenter);
  connect(toggle_, &QCheckBox::toggled, this, [this](bool on) {
    // An empty callback is allowed; calling it unchecked would throw.
    if (setOn_) setOn_(on);
  });
}

bool SettingsCheckbox::isOn() const { return toggle_->isChecked(); }

// Shows a value without running the callback. Without the blocker, a page that refreshes its
// switch from storage would write the same value straight back. The blocker lifts itself when the
// function returns.
void SettingsCheckbox::setOn(bool on) {
  const QSignalBlocker quiet(toggle_);
  toggle_->setChecked(on);
}

// The coordinator is built in the initialiser list because the recorder created in the body keeps
// a reference to it.
SettingsShortcut::SettingsShortcut(const QString& title, const QString& subtitle, Settings& settings, Executor& main,
                                   std::string defaultsKey, const Value& binding,
                                   std::function<void(const Value&)> setBinding, QWidget* parent)
    : QWidget(parent),
      coordinator_(std::make_unique<ShortcutRecorderCoordinator>(settings, main, std::move(defaultsKey),
                                                                 std::move(setBinding))) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(16);
  auto* titles = settingsTitleColumn(title, subtitle, this);
  // A fixed title width makes the recorders of stacked rows line up in one column.
  titles->setFixedWidth(kTitleWidth);
  row->addWidget(titles);
  recorder_ = new ShortcutRecorderView(*coordinator_, binding, this);
  recorder_->setObjectName("shortcutRecorder");
  recorder_->setAccessibleName(title);
  recorder_->setFixedSize(kRecorderWidth, kRecorderHeight);
  row->addWidget(recorder_, 0, Qt::AlignCenter);
  row->addStretch(1);
}

// Left to itself, destruction would run the other way round: members such as coordinator_ go
// before QWidget deletes its children. Deleting a child also takes it off the parent's list, so it
// is not deleted twice.
SettingsShortcut::~SettingsShortcut() {
  // The recorder refers to the coordinator: it goes first.
  delete recorder_;
}

void SettingsShortcut::setShortcut(const Value& binding) { recorder_->updateFromBinding(binding); }

BadgeText::BadgeText(const QString& text, const QColor& color, QWidget* parent) : QLabel(text, parent), color_(color) {
  setObjectName("badge");
  setTextFormat(Qt::PlainText);
  setFont(sized(font(), 10, QFont::Medium));
  setContentsMargins(6, 2, 6, 2);
  // Changes a copy of the palette in the text role only, so the other colours stay as inherited.
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, color_);
  setPalette(colours);
  // Fixed in both directions, so a layout cannot stretch the badge beyond its text and margins.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Paints the rounded background at 15 percent of the badge's colour, then lets QLabel draw the
// text over it.
void BadgeText::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor pale = color_;
  pale.setAlphaF(0.15);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 4, 4);
  painter.fillPath(shape, pale);
  // Ended by hand because QLabel opens its own painter on this widget, and only one may be active
  // on it at a time.
  painter.end();
  QLabel::paintEvent(event);
}

}  // namespace lw
