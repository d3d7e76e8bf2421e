/*
 * Shows window arrangements in a three-column popup over a dim layer, and provides the chip button
 * that opens it. The button holds the model and passes it to a new popup at each opening. A click
 * on a cell stores the choice in the model, lets the button redraw its chip, then closes the
 * popup. Hiding the popup is the common end of choosing and dismissing: there the model is told
 * and onClosed runs.
 */
#include "ui/editor/radial_menu.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "ui/common/symbol_icon.h"

namespace lw {

namespace {
// Passes the length along because a string_view need not end in a null character.
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The grid's rounded background with its shadow; the cells sit on it.
class GridBackground final : public QWidget {
 public:
  explicit GridBackground(QWidget* parent) : QWidget(parent) {
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 51));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 8);
    // The widget takes ownership of the effect, which also covers its children, so the cells are
    // rendered through it.
    setGraphicsEffect(shadow);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Cells neither selected nor hovered paint no fill, so this colour is what shows behind them.
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
  }
};
}  // namespace

// ---- WindowArrangementIcon ----

WindowArrangementIcon::WindowArrangementIcon(WindowArrangement arrangement, QColor color, QSize size, QWidget* parent)
    : QWidget(parent), arrangement_(arrangement), color_(color) {
  setFixedSize(size);
  // Mouse events pass to the widget behind, so the icon can lie on a button without taking its
  // clicks.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WindowArrangementIcon::setArrangement(WindowArrangement arrangement, QColor color) {
  arrangement_ = arrangement;
  color_ = color;
  update();
}

void WindowArrangementIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintArrangementGlyph(painter, QRectF(rect()), arrangement_, color_);
}

// ---- RadialMenuButton ----

RadialMenuButton::RadialMenuButton(WindowArrangement arrangement, bool isSelected, QWidget* parent)
    : QAbstractButton(parent), arrangement_(arrangement), selected_(isSelected) {
  setFixedSize(80, 80);
  // paintEvent() draws this text, and assistive tools read it as the button's name.
  setText(qtext(displayName(arrangement)));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void RadialMenuButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void RadialMenuButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void RadialMenuButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = accentColor(palette());
  // A stroke is centred on its path, so the 2-pixel selected outline needs 1 pixel outside the
  // box: in an 80-pixel cell the box spans 1 to 79 and the stroke 0 to 80.
  QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  painter.setBrush(selected_ ? accent : hovered_ ? accentColor(palette(), 0.1) : QColor(Qt::transparent));
  QPen pen = selected_ ? QPen(accent, 2) : QPen(QColor(128, 128, 128, 77), 1);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  pen.setMiterLimit(10);
  painter.setPen(pen);
  painter.drawRoundedRect(box, 8, 8);

  const QColor content = selected_ ? QColor(Qt::white) : palette().color(QPalette::WindowText);
  QFont f = font();
  f.setPixelSize(10);
  f.setWeight(QFont::Medium);
  QFontMetrics metrics(f);
  // The 72 is the 80-pixel cell less 4 on each side and must match the width used by drawText()
  // below, or the lines would wrap differently from what was measured. The cap at two lines keeps
  // a long name from pushing the glyph upwards.
  const int textHeight = std::min(metrics.boundingRect(QRect(0, 0, 72, 1000), Qt::TextWordWrap, text()).height(),
                                  2 * metrics.lineSpacing());
  // Centres glyph, 6-pixel gap and text as one block. With text 24 high, top is (80 - 50) / 2 =
  // 15, and the text starts at 15 + 26 = 41.
  const int top = (height() - (20 + 6 + textHeight)) / 2;
  paintArrangementGlyph(painter, QRectF((width() - 24) / 2.0, top, 24, 20), arrangement_, content);
  painter.setFont(f);
  painter.setPen(content);
  painter.drawText(QRect(4, top + 26, width() - 8, textHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   text());
}

// ---- RadialMenuView ----

RadialMenuView::RadialMenuView(RadialMenuModel& model, std::function<void()> chosen, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), model_(model) {
  setFixedSize(kSide, kSide);
  setAttribute(Qt::WA_TranslucentBackground);
  // The popup frees itself once closed, so it has to be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* background = new GridBackground(this);
  background->setGeometry(gridRect());
  auto* grid = new QGridLayout(background);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  for (std::size_t i = 0; i < kRadialMenuArrangements.size(); ++i) {
    const WindowArrangement arrangement = kRadialMenuArrangements[i];
    auto* cell = new RadialMenuButton(arrangement, model_.isSelected(arrangement), background);
    // The choice is stored before chosen() runs, because that callback reads the model again to
    // redraw the chip. close() defers the deletion, so the cell survives its own click signal.
    connect(cell, &QAbstractButton::clicked, this, [this, arrangement, chosen] {
      model_.choose(arrangement);
      if (chosen) chosen();
      close();
    });
    // Fills row by row: index 5 lands in row 1, column 2. gridRect() has room for three rows, so
    // more than nine arrangements would need a larger grid.
    grid->addWidget(cell, static_cast<int>(i / 3), static_cast<int>(i % 3));
    cells_[i] = cell;
  }
}

QRect RadialMenuView::gridRect() const {
  // Cells keep their size: the 280-point square leaves what is around the grid to the dim layer.
  const int side = 3 * kCell;
  // Cells of 80 make a 240-pixel grid that starts at (280 - 240) / 2 = 20. kCell has to agree with
  // the fixed size set in RadialMenuButton.
  return {(kSide - side) / 2, (kSide - side) / 2, side, side};
}

void RadialMenuView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 77));
}

void RadialMenuView::mousePressEvent(QMouseEvent* event) {
  // The press reached the view itself: it fell on the dim layer (outside clicks close the popup too).
  event->accept();
  model_.dismiss();
  close();
}

// Choosing, pressing the dim layer and clicking outside all lead here, so dismiss() also follows
// choose() and runs a second time after a dim-layer press; it must tolerate both. onClosed is
// emptied before it is called, so another hide can't run it twice.
void RadialMenuView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  model_.dismiss();
  if (auto closed = std::exchange(onClosed, nullptr)) closed();
}

// ---- RadialMenuTriggerButton ----

RadialMenuTriggerButton::RadialMenuTriggerButton(Binding<WindowArrangement> selectedArrangement,
                                                 std::function<void(WindowArrangement)> onArrangementSelected,
                                                 QWidget* parent)
    : ChipButton(8, 4, 6, parent), model_(std::move(selectedArrangement), std::move(onArrangementSelected)) {
  setToolTip(tr("Set window arrangement"));
  connect(this, &QAbstractButton::clicked, this, &RadialMenuTriggerButton::open);
  reevaluate();
}

RadialMenuTriggerButton::~RadialMenuTriggerButton() {
  // An open popup is a child and is destroyed only later, by the base class, when this button's
  // own members are already gone; it must not call back then.
  if (popup_) popup_->onClosed = nullptr;
}

// Colour and pixel ratio are baked into the pixmaps, so a change of either shows only after
// another call.
void RadialMenuTriggerButton::reevaluate() {
  const QColor secondary = secondaryColor(palette());
  const qreal ratio = devicePixelRatioF();
  std::vector<Part> parts{{tintedSymbol("grid.circle", 14, secondary, ratio), {}, {}, {}}};
  const WindowArrangement current = model_.selectedArrangement();
  if (current != WindowArrangement::none) {
    // At ratio 2 the pixmap has 24 by 20 real pixels, while painting still uses 12 by 10. A new
    // pixmap's content is undefined, hence the transparent fill.
    QPixmap glyph(QSize(12, 10) * ratio);
    glyph.setDevicePixelRatio(ratio);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    paintArrangementGlyph(painter, QRectF(0, 0, 12, 10), current, secondary);
    // The painter must release the pixmap before it is copied into the parts.
    painter.end();
    parts.push_back({glyph, {}, {}, {}});
  }
  setParts(std::move(parts));
  setAccessibleName(tr("Window arrangement: %1").arg(qtext(displayName(current))));
}

void RadialMenuTriggerButton::open() {
  if (popup_) return;
  model_.open();
  auto* view = new RadialMenuView(
      model_, [this] { reevaluate(); }, this);
  view->onClosed = [] {};
  popup_ = view;
  QPoint at = mapToGlobal(QPoint(width() / 2 - RadialMenuView::kSide / 2, height() + 4));
  if (QScreen* s = screen()) {
    QRect area = s->availableGeometry();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // doesn't allow; on a screen narrower than the popup it is pinned to the left edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - RadialMenuView::kSide)));
    // Flips above the button when there is no room below: with the area's bottom at 1079 and a
    // 24-pixel button at 1000, 1028 + 280 is too far, so y becomes 1000 - 280 - 4 = 716.
    if (at.y() + RadialMenuView::kSide > area.bottom())
      at.setY(mapToGlobal(QPoint(0, 0)).y() - RadialMenuView::kSide - 4);
  }
  view->move(at);
  view->show();
}

}  // namespace lw
