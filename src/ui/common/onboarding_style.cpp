/*
 * Styles onboarding widgets through their palette and font, animates their entrance and limits
 * labels to a number of lines. setTone writes the colour from toneColor into the palette, and
 * makeLabel builds on it. LineLimitedLabel breaks its full text into lines itself in shownLines;
 * relayout then sets them as text and fixes the height, and runs again on each change of text,
 * width or font.
 */
#include "ui/common/onboarding_style.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QSequentialAnimationGroup>
#include <QTextLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace lw {

QColor toneColor(const QWidget* widget, Tone tone) {
  QColor colour = widget->palette().color(QPalette::WindowText);
  switch (tone) {
    case Tone::label:
      break;
    case Tone::secondary:
      // The alpha is replaced, not multiplied, so switching a widget from secondary to tertiary
      // gives 0.42 whatever tone it had before.
      colour.setAlphaF(0.62);
      break;
    case Tone::tertiary:
      colour.setAlphaF(0.42);
      break;
    case Tone::quaternary:
      colour.setAlphaF(0.22);
      break;
  }
  return colour;
}

void setTone(QWidget* widget, Tone tone) {
  QPalette palette = widget->palette();
  const QColor colour = toneColor(widget, tone);
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  widget->setPalette(palette);
}

QLabel* makeLabel(const QString& text, const char* objectName, int pointSize, QFont::Weight weight, Tone tone,
                  QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  QFont font = label->font();
  font.setPointSize(pointSize);
  font.setWeight(weight);
  label->setFont(font);
  setTone(label, tone);
  return label;
}

void playEntrance(QWidget* widget, int durationMs, int delayMs, int rise) {
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(0);
  widget->setGraphicsEffect(effect);
  const QMargins base = widget->contentsMargins();
  // What the top margin gains the bottom one loses, so the content shifts down while the total
  // margin, and with it the space the widget asks for, stays the same. A rise of 8 adds 8 above
  // and takes 8 below.
  widget->setContentsMargins(base + QMargins(0, rise, 0, -rise));

  auto* group = new QSequentialAnimationGroup(widget);
  if (delayMs > 0) group->addPause(delayMs);
  auto* motion = new QVariantAnimation(group);
  motion->setDuration(durationMs);
  motion->setEasingCurve(QEasingCurve::OutCubic);
  motion->setStartValue(0.0);
  motion->setEndValue(1.0);
  QPointer<QWidget> target = widget;
  QObject::connect(motion, &QVariantAnimation::valueChanged, widget, [target, effect, base, rise](const QVariant& v) {
    const double progress = v.toDouble();
    effect->setOpacity(progress);
    // Adding 0.5 rounds to the nearest whole pixel: with a rise of 8 and progress 0.9, 0.8 is left
    // and the offset is 1, not 0.
    const int offset = static_cast<int>(rise * (1 - progress) + 0.5);
    target->setContentsMargins(base + QMargins(0, offset, 0, -offset));
  });
  // The effect costs a render pass: gone once the widget stands in place.
  QObject::connect(group, &QAbstractAnimation::finished, widget, [target, base] {
    target->setContentsMargins(base);
    // Clearing the effect also deletes it. The raw pointer in the handler above stays valid until
    // here, as the last valueChanged comes before finished.
    target->setGraphicsEffect(nullptr);
  });
  group->addAnimation(motion);
  group->start(QAbstractAnimation::DeleteWhenStopped);
}

// At least one line is kept: with a limit of 0 the comparison in shownLines would never match and
// no text would be cut.
LineLimitedLabel::LineLimitedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), fullText_(text), maxLines_(std::max(maxLines, 1)) {
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  relayout();
}

void LineLimitedLabel::setFullText(const QString& text) {
  if (text == fullText_) return;
  fullText_ = text;
  relayout();
}

QStringList LineLimitedLabel::shownLines() const {
  // A label without any width yet is laid out as if it were 1 pixel wide.
  const int width = std::max(contentsRect().width(), 1);
  const QFontMetricsF metrics(font());
  QStringList lines;
  const QStringList paragraphs = fullText_.split('\n');
  for (qsizetype p = 0; p < paragraphs.size(); ++p) {
    const QString& paragraph = paragraphs[p];
    QTextLayout layout(paragraph, font());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      QString text = paragraph.mid(line.textStart(), line.textLength());
      // True on the last line allowed: with a limit of 2, once one line is stored. Text is left
      // over if this paragraph goes on or another follows.
      if (static_cast<int>(lines.size()) + 1 == maxLines_) {
        const bool more = line.textStart() + line.textLength() < paragraph.size() || p + 1 < paragraphs.size();
        // The whole rest of the paragraph is passed on, so the last line fills up to the edge
        // before it is cut. The added ellipsis matters when that rest fits but more paragraphs
        // follow: "One\nTwo" limited to one line shows "One…".
        if (more)
          text = metrics.elidedText(paragraph.mid(line.textStart()) + QStringLiteral("\u2026"), Qt::ElideRight, width);
        lines << text.trimmed();
        layout.endLayout();
        return lines;
      }
      lines << text.trimmed();
    }
    layout.endLayout();
    if (paragraph.isEmpty()) lines << QString();
  }
  return lines;
}

QSize LineLimitedLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  // Counts paragraphs, not wrapped lines: one line break and a limit of 3 give 2. The height
  // actually used is the one relayout fixes.
  const int lines = std::min<int>(maxLines_, static_cast<int>(fullText_.count('\n')) + 1);
  return {metrics.horizontalAdvance(fullText_.section('\n', 0, 0)), lines * metrics.lineSpacing()};
}

QSize LineLimitedLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void LineLimitedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  relayout();
}

void LineLimitedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) relayout();
}

// Fixing the height can cause another resize, but the same width gives the same lines and height,
// so it settles. The accessible name keeps the uncut text for screen readers.
void LineLimitedLabel::relayout() {
  const QStringList lines = shownLines();
  setText(lines.join('\n'));
  setFixedHeight(static_cast<int>(lines.size()) * QFontMetrics(font()).lineSpacing());
  setAccessibleName(fullText_);
}

}  // namespace lw
