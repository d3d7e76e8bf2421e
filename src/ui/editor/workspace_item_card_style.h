#pragma once
// The card look of the editor's item rows: a faint rounded fill behind the content and a faint
// 1-point outline on its edge, both in the palette's text colour. It adds no padding and clips
// nothing: callers pad their content first and paint the card in their paint event.

#include <QtGlobal>

class QPainter;
class QPalette;
class QRectF;
class QWidget;

namespace lw {

struct WorkspaceItemCardStyle {
  qreal cornerRadius = 6;

  // The fill, then the outline centred on the edge of `content`.
  void paint(QPainter& painter, const QRectF& content, const QPalette& palette) const;
  // A widget's whole rect as the content, moved in by half the line so the outline is not cut
  // off at the widget's edge.
  void paint(QWidget& widget) const;
};

}  // namespace lw
