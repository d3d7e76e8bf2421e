/*
 * Builds one catalogue entry as a button whose contents are laid out once in the constructor; only
 * its hover look changes afterwards. Enter and leave events go through setHovered, which animates
 * from the current amount towards 1 or 0. Each step lands in applyHover, which stores the amount,
 * restyles the add badge and asks for a repaint, and paintEvent draws the box from that stored
 * amount. A click calls the callback given at construction; the row changes no data itself.
 */
#include "ui/pickers/environment_item_row.h"

#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/common/profile_icon_view.h"
#include "ui/common/symbol_icon.h"
#include "ui/pickers/picker_sheet_kit.h"

namespace lw {

namespace {

// The alpha is written on the 0 to 255 scale, like the three colour parts, not as the 0 to 1
// fraction passed in.
QString rgba(QColor color, qreal alpha) {
  color.setAlphaF(alpha);
  return QString("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

// Plain text keeps markup in a catalogue string from being interpreted. The ignored width hint
// lets the layout make the label narrower than its text, so a long text cannot force the row
// wider.
QLabel* rowText(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont font = label->font();
  font.setPointSizeF(14);
  label->setFont(font);
  return label;
}

}  // namespace

// Pairs each kind with the colour that environmentKindBadge names for it, so a change to one
// belongs in the other too. Grey is reached only by a value outside the listed kinds.
QColor environmentKindColor(AppOptionType type) {
  switch (type) {
    case AppOptionType::folder:
      return qColor(ProfileColor::orange);
    case AppOptionType::file:
      return qColor(ProfileColor::blue);
    case AppOptionType::textField:
      return qColor(ProfileColor::green);
    case AppOptionType::secretField:
      return qColor(ProfileColor::red);
    case AppOptionType::terminalCommand:
      return qColor(ProfileColor::purple);
    case AppOptionType::deeplink:
      return qColor(ProfileColor::cyan);
    case AppOptionType::dropdown:
      return qColor(ProfileColor::indigo);
  }
  return QColor(Qt::gray);
}

// The body reads item_, because the item parameter has already been moved from when it runs.
EnvironmentItemRow::EnvironmentItemRow(EnvironmentItem item, std::function<void()> onSelect, QWidget* parent)
    : QAbstractButton(parent), item_(std::move(item)) {
  setObjectName("environmentItemRow");
  setAccessibleName(QString::fromStdString(item_.name));
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, [onSelect = std::move(onSelect)] {
    if (onSelect) onSelect();
  });
  const QColor kind = environmentKindColor(item_.type);

  // A button's height is fixed to its hint: a row grows with its wrapped texts instead.
  QSizePolicy growing(QSizePolicy::Preferred, QSizePolicy::Minimum);
  growing.setHeightForWidth(true);
  setSizePolicy(growing);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(12);

  auto* symbol = new QLabel(this);
  symbol->setObjectName("kindSymbol");
  symbol->setFixedSize(30, 30);
  symbol->setAlignment(Qt::AlignCenter);
  // A radius of 15 is half the fixed 30 pixel side, which makes the square label a circle.
  // Changing one size means changing the other.
  symbol->setStyleSheet(QString("background: %1; border-radius: 15px;").arg(rgba(kind, 0.1)));
  symbol->setPixmap(tintedSymbol(item_.icon, 14, kind, devicePixelRatioF()));
  row->addWidget(symbol);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = rowText(QString::fromStdString(item_.name), this);
  name->setObjectName("itemName");
  name->setWordWrap(true);
  QFont medium = name->font();
  medium.setWeight(QFont::Medium);
  name->setFont(medium);
  texts->addWidget(name);
  // The sheet is narrow: a long name or description takes another line, and the row grows for it.
  auto* description = rowText(QString::fromStdString(item_.description), this);
  description->setObjectName("itemDescription");
  description->setWordWrap(true);
  QPalette muted = description->palette();
  muted.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
  description->setPalette(muted);
  texts->addWidget(description);
  // The stretch gives the texts all the width left over by the symbol and the two badges.
  row->addLayout(texts, 1);

  const EnvironmentKindBadge badge = environmentKindBadge(item_.type);
  auto* kindBadge = new QLabel(tr(badge.label), this);
  kindBadge->setObjectName("kindBadge");
  kindBadge->setStyleSheet(QString("color: %1; background: %2; border-radius: 4px; padding: 2px 6px; font-size: 10pt; "
                                   "font-weight: 500;")
                               .arg(kind.name(), rgba(kind, 0.1)));
  row->addWidget(kindBadge);

  badge_ = new QFrame(this);
  badge_->setObjectName("addBadge");
  auto* badgeBox = new QHBoxLayout(badge_);
  badgeBox->setContentsMargins(10, 6, 10, 6);
  badgeBox->addWidget(new PickerAddBadge(badge_));
  row->addWidget(badge_);

  // The children only draw: the click anywhere in the box is the row's.
  for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);

  animation_ = new QVariantAnimation(this);
  animation_->setDuration(150);
  animation_->setEasingCurve(QEasingCurve::InOutQuad);
  connect(animation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { applyHover(value.toReal()); });
  // Gives the badge its resting style now; otherwise it would have none until the first hover. It
  // needs badge_ to exist already.
  applyHover(0);
}

QSize EnvironmentItemRow::sizeHint() const { return layout()->sizeHint(); }

// isHovered_ flips at once while hover_ follows over the animation. Starting from hover_ avoids a
// jump: a pointer that leaves at 0.4 fades from 0.4 to 0, not from 1.
void EnvironmentItemRow::setHovered(bool hovered) {
  if (hovered == isHovered_) return;
  isHovered_ = hovered;
  // start() has no effect on a running animation, so a fade under way must be stopped before the
  // new one can begin.
  animation_->stop();
  animation_->setStartValue(hover_);
  animation_->setEndValue(hovered ? 1.0 : 0.0);
  animation_->start();
}

// The badge fill goes from 0.08 at rest to 0.15 at full hover. The border cannot fade in width, so
// it switches from 0 to 1 pixel once the amount passes 0.5; at exactly 0.5 it is still off. The
// #addBadge selector keeps the style off the widgets inside the frame.
void EnvironmentItemRow::applyHover(qreal amount) {
  hover_ = amount;
  const QColor accent = palette().color(QPalette::Highlight);
  badge_->setStyleSheet(QString("QFrame#addBadge { background: %1; border-radius: 6px; border: %2px solid %3; }")
                            .arg(rgba(accent, 0.08 + 0.07 * amount))
                            .arg(amount > 0.5 ? 1 : 0)
                            .arg(rgba(accent, 0.3)));
  update();
}

void EnvironmentItemRow::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  setHovered(true);
}

void EnvironmentItemRow::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  setHovered(false);
}

void EnvironmentItemRow::paintEvent(QPaintEvent*) {
  // At rest nothing is painted, so the sheet's own background shows through.
  if (hover_ <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  // Half a pixel of inset centres the 1 pixel pen inside the widget: at the left edge the line is
  // centred on 0.5 and covers 0 to 1, where a path along 0 would lose half its line to clipping.
  box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  QColor fill = palette().color(QPalette::Base);
  fill.setAlphaF(hover_);
  painter.fillPath(box, fill);
  QColor stroke(Qt::gray);
  stroke.setAlphaF(0.2 * hover_);
  painter.strokePath(box, QPen(stroke, 1));
}

}  // namespace lw
