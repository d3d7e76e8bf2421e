/*
 * Draws the controls for choosing a window arrangement: chip buttons, arrangement glyphs and the
 * popup list that opens under a chip. A chip takes its content as a list of parts, and both its
 * size hint and its painting measure them through partSize, so the space requested matches the
 * space drawn. A popup is constructed, filled by setContent and then placed by showUnder, in that
 * order, because placement needs the finished size. A click on a row runs the handler given to
 * setContent, while hiding the popup runs onClosed.
 */
#include "ui/editor/chip_button.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/common/symbol_icon.h"
#include "ui/editor/picker_models.h"
#include "ui/editor/radial_menu_model.h"

namespace lw {

QColor secondaryColor(const QPalette& palette, qreal opacity) {
  QColor c = palette.color(QPalette::WindowText);
  // The 0.55 dims the text colour before the caller's opacity applies, so a caller that needs an
  // exact alpha divides by it: 0.3 / 0.55 gives 0.3.
  c.setAlphaF(0.55 * opacity);
  return c;
}

QColor accentColor(const QPalette& palette, qreal opacity) {
  QColor c = palette.color(QPalette::Highlight);
  c.setAlphaF(opacity);
  return c;
}

QColor warningColor() { return QColor(255, 149, 0); }

void paintArrangementGlyph(QPainter& painter, const QRectF& frame, WindowArrangement arrangement, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The outline's stroke stays inside the frame.
  painter.setPen(QPen(color, 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(frame.adjusted(0.75, 0.75, -0.75, -0.75), 2, 2);
  // The region is computed from the frame's size alone, so the frame's x and y are added when it
  // is drawn. With no region, just the outline remains.
  if (auto region = arrangementRegion(arrangement, frame.width(), frame.height())) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(
        QRectF(frame.x() + region->origin.x, frame.y() + region->origin.y, region->size.width, region->size.height), 1,
        1);
  }
  painter.restore();
}

// ---- ChipButton ----

ChipButton::ChipButton(int horizontalPadding, int verticalPadding, int spacing, QWidget* parent)
    : QAbstractButton(parent), hPad_(horizontalPadding), vPad_(verticalPadding), spacing_(spacing) {
  setCursor(Qt::PointingHandCursor);
  // Tab reaches the chip but a mouse click does not focus it, so clicking leaves the focus ring of
  // paintEvent off.
  setFocusPolicy(Qt::TabFocus);
}

void ChipButton::setParts(std::vector<Part> parts) {
  parts_ = std::move(parts);
  QStringList texts;
  for (const auto& part : parts_)
    if (!part.text.isEmpty()) texts << part.text;
  // The parts are painted by hand, not set as the button's text, so the accessible name has to be
  // joined from them; parts without text add nothing.
  setAccessibleName(texts.join(' '));
  updateGeometry();
  update();
}

QSize ChipButton::partSize(const Part& part) const {
  // A pixmap takes precedence over text. Its size counts in logical pixels: 24 device pixels at a
  // ratio of 2 measure 12.
  if (!part.pixmap.isNull()) return part.pixmap.deviceIndependentSize().toSize();
  QFontMetrics metrics(part.font);
  return {metrics.horizontalAdvance(part.text), metrics.height()};
}

QSize ChipButton::sizeHint() const {
  int width = 0, height = 0;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    QSize s = partSize(parts_[i]);
    // The gap goes before each part but the first. Parts 12 and 40 wide with spacing 4 and padding
    // 6 give 12 + 4 + 40 + 2 * 6 = 68.
    width += s.width() + (i ? spacing_ : 0);
    height = std::max(height, s.height());
  }
  return {width + 2 * hPad_, height + 2 * vPad_};
}

void ChipButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half of the 0.5 pen falls outside the path, so an inset of 0.25 keeps the outline within the
  // widget.
  QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  painter.setPen(QPen(secondaryColor(palette(), 0.3 / 0.55), 0.5));
  painter.setBrush(secondaryColor(palette(), 0.1 / 0.55));
  painter.drawRoundedRect(box, 4, 4);
  int x = hPad_;
  for (const auto& part : parts_) {
    QSize s = partSize(part);
    int y = (height() - s.height()) / 2;
    if (!part.pixmap.isNull()) {
      painter.drawPixmap(QPoint(x, y), part.pixmap);
    } else {
      painter.setFont(part.font);
      painter.setPen(part.color);
      painter.drawText(QRect(x, y, s.width(), s.height()), Qt::AlignCenter, part.text);
    }
    x += s.width() + spacing_;
  }
  if (hasFocus()) {
    painter.setPen(QPen(accentColor(palette()), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 4, 4);
  }
}

// ---- PickerPopup ----

namespace {

class PickerRowButton final : public QAbstractButton {
 public:
  // The row is copied, so the button does not depend on the caller's vector after setContent
  // returns.
  PickerRowButton(const PickerRow& row, QWidget* parent) : QAbstractButton(parent), row_(row) {
    setText(QString::fromStdString(row.text));
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
  }
  bool selected() const { return row_.selected; }
  QSize sizeHint() const override { return {160, QFontMetrics(font()).height() + 12}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), row_.selected ? accentColor(palette(), 0.1) : QColor(Qt::transparent));
    const int glyph = 12;
    const int y = (height() - glyph) / 2;
    painter.drawPixmap(12, y, tintedSymbol(row_.symbol, glyph, accentColor(palette()), devicePixelRatioF()));
    painter.setPen(palette().color(QPalette::WindowText));
    // The text stops where the checkmark begins, whether or not the row is selected. At width 160
    // it starts at 32 and is 104 wide, ending at 136, which is also 160 - 12 - 12.
    painter.drawText(QRect(12 + glyph + 8, 0, width() - 12 - glyph - 8 - 12 - glyph, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    if (row_.selected)
      painter.drawPixmap(width() - 12 - glyph, y,
                         tintedSymbol("checkmark", glyph, accentColor(palette()), devicePixelRatioF()));
  }

 private:
  PickerRow row_;
};

}  // namespace

PickerPopup::PickerPopup(int width, QWidget* parent) : QFrame(parent, Qt::Popup) {
  setFixedWidth(width);
  setFrameShape(QFrame::StyledPanel);
  // close() deletes the popup, so it must live on the heap, and pointers to it or its row buttons
  // must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 12, 0, 8);
  layout_->setSpacing(8);
}

// Appends to the layout and to rowButtons_ without clearing either, so it is meant to run once per
// popup.
void PickerPopup::setContent(const QString& title, const std::vector<PickerRow>& rows, const QString& footer,
                             std::function<void(std::size_t)> onPick) {
  auto* heading = new QLabel(title, this);
  QFont f = heading->font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  heading->setFont(f);
  heading->setContentsMargins(12, 0, 12, 0);
  heading->setObjectName("pickerTitle");
  layout_->addWidget(heading);

  auto* list = new QVBoxLayout;
  list->setSpacing(0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto* button = new PickerRowButton(rows[i], this);
    // Each connection holds its own copy of the handler and the row's index, which matches the
    // position in rowButtons_ as well.
    connect(button, &QAbstractButton::clicked, this, [onPick, i] { onPick(i); });
    list->addWidget(button);
    rowButtons_.push_back(button);
  }
  layout_->addLayout(list);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  auto* dividerRow = new QHBoxLayout;
  dividerRow->setContentsMargins(12, 0, 12, 0);
  dividerRow->addWidget(divider);
  layout_->addLayout(dividerRow);

  auto* note = new QLabel(footer, this);
  QFont small = note->font();
  small.setPixelSize(10);
  note->setFont(small);
  note->setWordWrap(true);
  note->setContentsMargins(12, 0, 12, 0);
  note->setObjectName("pickerFooter");
  QPalette p = note->palette();
  p.setColor(QPalette::WindowText, secondaryColor(palette()));
  note->setPalette(p);
  layout_->addWidget(note);
}

void PickerPopup::showUnder(QWidget* anchor) {
  // Must come first: the clamping and flipping below read width() and height().
  adjustSize();
  QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
  if (QScreen* screen = anchor->screen()) {
    QRect area = screen->availableGeometry();
    // Keeps the popup on the screen horizontally. With an area from 0 to 1919 and a width of 240,
    // an anchor at 1800 moves to 1679. The inner max keeps the bounds ordered for std::clamp when
    // the popup is wider than the screen, which then pins it to the left edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    // Without room below, the popup goes above the anchor with the same gap of 4. An anchor at y
    // 1000 and a popup 300 high give 696.
    if (at.y() + height() > area.bottom()) at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height() - 4);
  }
  move(at);
  show();
}

void PickerPopup::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  // The callback is taken out before it runs, so a second hide, even one caused by the callback
  // itself, does not call it again.
  if (auto closed = std::exchange(onClosed, nullptr)) closed();
}

}  // namespace lw
