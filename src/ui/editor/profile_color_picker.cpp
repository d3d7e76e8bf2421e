/*
 * Draws the workspace's colour as a round button and lets the user change it in a popup grid. The
 * buttons hold a function instead of a colour and call it at each paint, so a repaint is enough to
 * follow the binding. A click in the grid writes the binding and then runs the callback given by
 * the picker, which closes the popup and repaints the swatch. The popup deletes itself on closing,
 * so the picker keeps only a guarded pointer to it.
 */
#include "ui/editor/profile_color_picker.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/common/profile_icon_view.h"

namespace lw {

namespace {

constexpr int kSwatch = 20;

// A value absent from the table gives an empty string. The length is passed along, so the text
// need not end in a null character.
QString rawText(ProfileColor color) {
  for (const auto& [value, text] : json::EnumTexts<ProfileColor>::entries)
    if (value == color) return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  return {};
}

}  // namespace

ColorSwatchButton::ColorSwatchButton(std::function<QColor()> fill, QSize cell, QWidget* parent)
    : QAbstractButton(parent), fill_(std::move(fill)), cell_(cell) {
  setFixedSize(cell_);
  setCursor(Qt::PointingHandCursor);
}

void ColorSwatchButton::setOutline(qreal opacity, qreal width) {
  outlineOpacity_ = opacity;
  outlineWidth_ = width;
  update();
}

void ColorSwatchButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The circle is centred in the cell: a 28-point cell leaves (28 - 20) / 2 = 4 points on each
  // side.
  const QRectF circle(QPointF((width() - kSwatch) / 2.0, (height() - kSwatch) / 2.0), QSizeF(kSwatch, kSwatch));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill_());
  painter.drawEllipse(circle);
  // The outline takes the palette's text colour, so it follows a light or dark theme. It is drawn
  // after the fill and without a brush, which would otherwise cover the colour.
  QColor outline = palette().color(QPalette::WindowText);
  outline.setAlphaF(outlineOpacity_);
  painter.setPen(QPen(outline, outlineWidth_));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(circle);
}

ProfileColorPopover::ProfileColorPopover(Binding<ProfileColor> selectedColor, std::function<void()> onSelection,
                                         int columns, QWidget* parent)
    : QFrame(parent, Qt::Popup), selectedColor_(std::move(selectedColor)), onSelection_(std::move(onSelection)) {
  setObjectName("profileColorPopover");
  // Closing the frame destroys it, so whoever keeps a pointer to it needs one that notices, such
  // as `QPointer`.
  setAttribute(Qt::WA_DeleteOnClose);
  // A press on the swatch that closes the popup must not open it again.
  setAttribute(Qt::WA_NoMouseReplay);
  setFrameShape(QFrame::StyledPanel);
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(12);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(kSpacing);
  grid->setVerticalSpacing(8);
  // Read once: the strong outline marks the colour bound when the popup was built and does not
  // follow later changes.
  const ProfileColor selected = selectedColor_();
  int index = 0;
  for (const auto& [color, text] : json::EnumTexts<ProfileColor>::entries) {
    // A plain copy for the lambdas below, which outlive this loop.
    const ProfileColor value = color;
    auto* swatch = new ColorSwatchButton([value] { return qColor(value); }, QSize(kColumnWidth, kColumnWidth), this);
    swatch->setObjectName(QStringLiteral("color") + rawText(value));
    swatch->setAccessibleName(rawText(value));
    swatch->setToolTip(rawText(value));
    if (value == selected)
      swatch->setOutline(1.0, 2);
    else
      swatch->setOutline(0.2, 0.5);
    connect(swatch, &QAbstractButton::clicked, this, [this, value] { choose(value); });
    // Fills row by row; `columns` must not be zero. With six columns, index 7 lands in row 1,
    // column 1.
    grid->addWidget(swatch, index / columns, index % columns);
    swatches_.push_back(swatch);
    ++index;
  }
  column->addLayout(grid);
}

void ProfileColorPopover::choose(ProfileColor color) {
  // Written first, even when it is the colour already set, then the popup may close.
  selectedColor_.set(color);
  // Kept last, because the callback may close this frame and so start its deletion.
  if (onSelection_) onSelection_();
}

ProfileColorPicker::ProfileColorPicker(Binding<ProfileColor> selectedColor, QWidget* parent)
    : BoundView(parent), selectedColor_(std::move(selectedColor)) {
  setObjectName("profileColorPicker");
  auto* row = new QVBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  swatch_ = new ColorSwatchButton([this] { return qColor(selectedColor_()); }, QSize(kSwatch, kSwatch), this);
  swatch_->setObjectName("profileColorSwatch");
  swatch_->setAccessibleName(tr("Workspace colour"));
  swatch_->setOutline(0.3, 1);
  connect(swatch_, &QAbstractButton::clicked, this, [this] { showPopover(); });
  row->addWidget(swatch_);
}

// The swatch asks the binding for its colour while painting, so there is nothing to copy here.
void ProfileColorPicker::refresh() { swatch_->update(); }

void ProfileColorPicker::showPopover() {
  if (popover_ && popover_->isVisible()) return;
  popover_ = new ProfileColorPopover(
      selectedColor_,
      [this] {
        // The pointer turns null once the popup is deleted, hence the check.
        if (popover_) popover_->close();
        swatch_->update();
      },
      kColumns, this);
  popover_->adjustSize();
  // Beside the swatch, towards the leading side.
  const QPoint middle = swatch_->mapToGlobal(QPoint(isRightToLeft() ? swatch_->width() : 0, swatch_->height() / 2));
  const QSize size = popover_->sizeHint();
  // Leaves a gap of 4 points. Left to right, a swatch edge at 500 and a popup 240 wide give x =
  // 256, so the popup ends at 496; right to left it starts 4 points past the swatch's right edge.
  const int x = isRightToLeft() ? middle.x() + 4 : middle.x() - size.width() - 4;
  popover_->move(x, middle.y() - size.height() / 2);
  popover_->show();
}

}  // namespace lw
