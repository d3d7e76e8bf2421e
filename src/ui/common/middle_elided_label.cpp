/*
 * Keeps the full text apart from the shortened one that QLabel displays, and shortens again
 * whenever text, width or font changes. Size hints come from the full text.
 */
#include "ui/common/middle_elided_label.h"

#include <QEvent>
#include <QResizeEvent>

namespace lw {

MiddleElidedLabel::MiddleElidedLabel(QString full, QWidget* parent, Qt::TextElideMode mode)
    : QLabel(parent), full_(std::move(full)), mode_(mode) {
  // Ignored lets a layout make the label narrower than its hint; otherwise long text would hold
  // the window wide.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  elide();
}

void MiddleElidedLabel::setFullText(const QString& full) {
  if (full == full_) return;
  full_ = full;
  elide();
  // The shortened text can come out unchanged while the hint differs, so layouts are told
  // explicitly.
  updateGeometry();
}

QSize MiddleElidedLabel::sizeHint() const {
  // Measuring the shown text instead would keep a once shortened label from asking for its full
  // width again.
  return {fontMetrics().horizontalAdvance(full_), QLabel::sizeHint().height()};
}

QSize MiddleElidedLabel::minimumSizeHint() const { return {minimumWidth(), QLabel::minimumSizeHint().height()}; }

void MiddleElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void MiddleElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) elide();
}

void MiddleElidedLabel::elide() { setText(fontMetrics().elidedText(full_, mode_, std::max(0, width()))); }

}  // namespace lw
