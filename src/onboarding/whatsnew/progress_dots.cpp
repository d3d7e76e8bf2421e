/*
 * Paints a row of page dots and eases the long, accented look from one dot to another.
 * `setCurrent` remembers the page being left and restarts a 200 ms animation; each tick stores
 * `progress_` and asks for a repaint, and `paintEvent` derives both dots' width and colour from
 * it. Before the first change both indices are equal and `progress_` is 1, so the current dot has
 * its full look at once.
 */
#include "onboarding/whatsnew/progress_dots.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "base/string_table.h"

namespace lw {

namespace {
constexpr double kDot = 6;
constexpr double kCurrentWidth = 18;
constexpr double kSpacing = 8;
}  // namespace

ProgressDots::ProgressDots(int total, int current, const StringTable& strings, QWidget* parent)
    : QWidget(parent),
      labelFormat_(strings.text("Slide %lld of %lld", "Slide %lld of %lld")),
      total_(std::max(total, 0)),
      current_(current),
      previous_(current) {
  setObjectName("progressDots");
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  animation_.setDuration(200);
  animation_.setEasingCurve(QEasingCurve::InOutQuad);
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    progress_ = value.toDouble();
    update();
  });
  updateAccessibleName();
}

void ProgressDots::setCurrent(int current) {
  if (current == current_) return;
  previous_ = current_;
  current_ = current;
  progress_ = 0;
  // Starting an animation that is already running does nothing, so it is stopped first; a change
  // in mid-move then begins again from 0.
  animation_.stop();
  animation_.start();
  updateAccessibleName();
  update();
}

void ProgressDots::updateAccessibleName() {
  // Indices count from zero, the spoken label from one: index 0 of 5 reads "Slide 1 of 5".
  setAccessibleName(
      QString::fromStdString(formatString(labelFormat_, {std::int64_t{current_} + 1, std::int64_t{total_}})));
}

QSize ProgressDots::sizeHint() const {
  // Without this case the sum below would give an empty row 18 - 6 - 8 = 4 pixels.
  if (total_ == 0) return {0, static_cast<int>(kDot)};
  // Five dots need 18 + 4 * 6 + 4 * 8 = 74 pixels. A move between two valid pages keeps that sum,
  // since one dot gains what the other loses.
  const double width = kCurrentWidth + (total_ - 1) * kDot + (total_ - 1) * kSpacing;
  return {static_cast<int>(width), static_cast<int>(kDot)};
}

void ProgressDots::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = palette().color(QPalette::Highlight);
  QColor faint = palette().color(QPalette::WindowText);
  faint.setAlphaF(0.25);
  const double y = (height() - kDot) / 2;
  double x = 0;
  for (int i = 0; i < total_; ++i) {
    // How much of the current dot's look this dot has now.
    const double weight = i == current_ ? progress_ : (i == previous_ ? 1 - progress_ : 0);
    // Halfway through a move both weights are 0.5, so both dots are 6 + 12 * 0.5 = 12 pixels wide.
    const double width = kDot + (kCurrentWidth - kDot) * weight;
    QColor colour;
    colour.setRgbF(faint.redF() + (accent.redF() - faint.redF()) * weight,
                   faint.greenF() + (accent.greenF() - faint.greenF()) * weight,
                   faint.blueF() + (accent.blueF() - faint.blueF()) * weight,
                   faint.alphaF() + (accent.alphaF() - faint.alphaF()) * weight);
    QPainterPath dot;
    dot.addRoundedRect(QRectF(x, y, width, kDot), kDot / 2, kDot / 2);
    painter.fillPath(dot, colour);
    x += width + kSpacing;
  }
}

}  // namespace lw
