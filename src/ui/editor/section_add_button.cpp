/*
 * Draws a tinted box with a plus and a label, and runs the given action on a click; an empty
 * action makes the click do nothing.
 */
#include "ui/editor/section_add_button.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/common/symbol_icon.h"

namespace lw {

SectionAddButton::SectionAddButton(std::function<void()> action, bool isDisabled, QWidget* parent)
    : QAbstractButton(parent) {
  setObjectName("sectionAddButton");
  setText(tr("Add"));
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
  QFont label = font();
  label.setPointSizeF(14);
  label.setWeight(QFont::Medium);
  setFont(label);
  setEnabled(!isDisabled);
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
}

void SectionAddButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(isEnabled() ? 1.0 : 0.5);
  // The Active group is named outright, so the accent stays the same in an inactive window or on a
  // disabled button, and the opacity alone shows the disabled state.
  const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
  QColor fill = accent;
  fill.setAlphaF(0.1);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()), 6, 6);
  painter.fillPath(box, fill);

  // "plus" at 13 points and the text, 4 apart, centred as one in the box.
  const int glyphSize = 13;
  const QPixmap plus = tintedSymbol("plus", glyphSize, accent, devicePixelRatioF());
  const int textWidth = fontMetrics().horizontalAdvance(text());
  // With a text 27 wide the total is 13 + 4 + 27 = 44, so in the 72-wide box the glyph starts at
  // 14 and the text at 31.
  const int total = glyphSize + 4 + textWidth;
  const int left = (width() - total) / 2;
  painter.drawPixmap(QPointF(left, (height() - glyphSize) / 2.0), plus);
  painter.setPen(accent);
  painter.drawText(QRect(left + glyphSize + 4, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace lw
