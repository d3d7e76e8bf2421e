/*
 * Places, fades and paints the snap preview box. Frames come in screen coordinates, pass through
 * toRoot and reach the window at once or through the glide animation, while a second animation
 * drives the opacity. A new frame or a new fade first stops its running predecessor. Whether a
 * compositor runs is asked once, at construction, and the answer picks between real opacity and a
 * mask that cuts the window down to a ring.
 */
#include "ui/tiling-extras/footprint_window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVariantAnimation>
#include <cmath>
#include <utility>

#include "base/log.h"
#include "geometry/defaults.h"
#include "geometry/screen_detection.h"

namespace lw {

namespace {
constexpr double kCornerRadius = 10;
constexpr int kFadeMilliseconds = 250;
constexpr double kResizeSeconds = 0.2;

bool fadeSetting(const Defaults& d) { return d.footprintFade.enabled().value_or(true); }
}  // namespace

FootprintWindow::FootprintWindow(const Defaults& defaults, std::function<bool()> compositingManagerRunning)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus |
                           Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput),
      defaults_(defaults),
      compositing_(compositingManagerRunning && compositingManagerRunning()),
      fade_(new QVariantAnimation(this)),
      glide_(new QPropertyAnimation(this, "geometry", this)) {
  setWindowTitle(QStringLiteral("Tilvane"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (compositing_) {
    setAttribute(Qt::WA_TranslucentBackground);
  } else {
    log::line("Footprint: no compositing manager, the footprint is drawn as its border only, without fading");
  }
  // A fading window starts at 0 so that its first orderFront rises from transparent; otherwise the
  // configured alpha stands from the start.
  setAlpha(fades() ? 0 : defaults_.footprintAlpha.value());

  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setAlpha(v.toDouble()); });
  connect(fade_, &QVariantAnimation::finished, this, [this] {
    setAlpha(fade_->endValue().toDouble());
    // The callback is taken out before it runs, so it runs once and may itself start a fade with a
    // new completion.
    if (auto done = std::exchange(fadeCompletion_, nullptr)) done();
  });
}

FootprintWindow::~FootprintWindow() = default;

bool FootprintWindow::fades() const { return compositing_ && fadeSetting(defaults_); }

void FootprintWindow::setAlpha(double alpha) {
  alpha_ = alpha;
  if (compositing_) setWindowOpacity(alpha);
}

QRect FootprintWindow::toRoot(const Rect& rect) const {
  // Screen rects flip about the primary monitor's height, then move by its root origin.
  QScreen* primary = QGuiApplication::primaryScreen();
  const QRect p = primary ? primary->geometry() : QRect();
  const Rect r = flipRect(rect, p.height());
  return QRect(static_cast<int>(std::lround(r.origin.x)) + p.x(), static_cast<int>(std::lround(r.origin.y)) + p.y(),
               static_cast<int>(std::lround(r.size.width)), static_cast<int>(std::lround(r.size.height)));
}

void FootprintWindow::setFrame(const Rect& rect, bool display) {
  glide_->stop();
  setGeometry(toRoot(rect));
  updateMask();  // a hidden window hears of its new size only when shown
  if (display) update();
}

void FootprintWindow::animateFrame(const Rect& rect, Seconds duration) {
  glide_->stop();
  const QRect target = toRoot(rect);
  const int ms = static_cast<int>(std::lround(duration.count() * 1000));
  // 0.2 s gives 200 ms; anything under half a millisecond rounds to 0 and is placed at once.
  if (ms <= 0) {
    setGeometry(target);
    return;
  }
  glide_->setDuration(ms);
  // Read after the stop, so a new target continues from wherever the last glide had got to.
  glide_->setStartValue(geometry());
  glide_->setEndValue(target);
  glide_->start();
}

Seconds FootprintWindow::animationResizeTime(const Rect&) const { return Seconds(kResizeSeconds); }

void FootprintWindow::fadeTo(double alpha, std::function<void()> completion) {
  // A fade that another overtakes still completes, as the one it replaced.
  if (fade_->state() == QAbstractAnimation::Running) {
    // stop() part way does not emit finished, so the replaced completion has to be called here.
    fade_->stop();
    if (auto replaced = std::exchange(fadeCompletion_, nullptr)) replaced();
  }
  fadeCompletion_ = std::move(completion);
  fade_->setDuration(kFadeMilliseconds);
  // Starting from the present alpha avoids a jump when a fade is reversed half way.
  fade_->setStartValue(alpha_);
  fade_->setEndValue(alpha);
  fade_->start();
}

void FootprintWindow::orderFront() {
  if (!fades()) {
    show();
    raise();
    return;
  }
  // Set before fadeTo, which runs the completion of an orderOut still fading; that completion then
  // sees the flag and leaves the window shown.
  orderOutCanceled_ = true;
  show();
  raise();
  fadeTo(defaults_.footprintAlpha.value(), nullptr);
}

void FootprintWindow::orderOut() {
  if (!fades()) {
    hide();
    return;
  }
  orderOutCanceled_ = false;
  fadeTo(0, [this] {
    if (!orderOutCanceled_) hide();
  });
}

void FootprintWindow::finishAnimations() {
  // Jumping to the end time makes a running animation emit finished, so a pending orderOut hides
  // the window here too.
  for (QVariantAnimation* a : {static_cast<QVariantAnimation*>(glide_), fade_})
    if (a->state() == QAbstractAnimation::Running) a->setCurrentTime(a->totalDuration());
}

void FootprintWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateMask();
}

void FootprintWindow::updateMask() {
  if (compositing_) return;
  // At least one pixel, or the ring would be empty and nothing would show. A border of 3 on a 100
  // by 60 window leaves out an inner 94 by 54.
  const double border = std::max(1.0, static_cast<double>(defaults_.footprintBorderWidth.value()));
  QPainterPath outer;
  outer.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  QPainterPath inner;
  inner.addRoundedRect(QRectF(rect()).adjusted(border, border, -border, -border), kCornerRadius, kCornerRadius);
  const QRegion ring =
      QRegion(outer.toFillPolygon().toPolygon()).subtracted(QRegion(inner.toFillPolygon().toPolygon()));
  setMask(ring);
}

void FootprintWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill(Qt::black);
  if (const auto& color = defaults_.footprintColor.typedValue())
    fill = QColor::fromRgbF(static_cast<float>(color->red), static_cast<float>(color->green),
                            static_cast<float>(color->blue), static_cast<float>(color->alpha.value_or(1.0)));
  const double border = defaults_.footprintBorderWidth.value();
  // The pen is centred on its path: with a border of 4 the box moves in by 2, and the stroke fills
  // pixels 0 to 4 instead of being clipped.
  const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  p.setBrush(fill);
  p.setPen(border > 0 ? QPen(QColor(Qt::lightGray), border) : QPen(Qt::NoPen));
  p.drawRoundedRect(box, kCornerRadius, kCornerRadius);
}

}  // namespace lw
