/*
 * Draws a card as a translucent rounded fill with an outline over it, and leaves the painter's
 * state as it found it.
 */
#include "ui/editor/workspace_item_card_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

namespace lw {

void WorkspaceItemCardStyle::paint(QPainter& painter, const QRectF& content, const QPalette& palette) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  box.addRoundedRect(content, cornerRadius, cornerRadius);
  QColor fill = palette.color(QPalette::WindowText);
  fill.setAlphaF(0.04);
  painter.fillPath(box, fill);
  QColor stroke = palette.color(QPalette::WindowText);
  stroke.setAlphaF(0.08);
  QPen pen(stroke, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  painter.strokePath(box, pen);
  painter.restore();
}

void WorkspaceItemCardStyle::paint(QWidget& widget) const {
  QPainter painter(&widget);
  // A 100 × 40 widget gives a 99 × 39 box at (0.5, 0.5), so the 1-wide line covers exactly the
  // outermost pixels.
  paint(painter, QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5), widget.palette());
}

}  // namespace lw
