/*
 * Plays a Lottie file by rendering one frame per timer tick into an image, which `paintEvent`
 * merely copies to the screen. The first show loads the file, and every show starts the timer if
 * that succeeded. Hiding stops the timer but keeps `frameNumber_`, so the animation resumes where
 * it left off.
 */
#include "onboarding/whatsnew/vector_animation_view.h"

#include <rlottie.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <system_error>

namespace lw {

VectorAnimationView::VectorAnimationView(std::filesystem::path file, std::function<bool()> reduceMotion,
                                         QWidget* parent)
    : QWidget(parent), file_(std::move(file)), reduceMotion_(std::move(reduceMotion)) {
  setObjectName("vectorAnimation");
  setAttribute(Qt::WA_TranslucentBackground);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // After frame 59 of 60 comes frame 0. The timer is started only with an animation loaded, so
    // the pointer is set here.
    frameNumber_ = (frameNumber_ + 1) % std::max<std::size_t>(animation_->totalFrame(), 1);
    renderFrame();
  });
}

VectorAnimationView::~VectorAnimationView() = default;

void VectorAnimationView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!loadAttempted_) {
    // Set before loading, so a missing file or reduced motion is not tried again on later shows.
    loadAttempted_ = true;
    loadAnimation();
  }
  if (animation_) timer_.start();
}

void VectorAnimationView::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

void VectorAnimationView::loadAnimation() {
  if (reduceMotion_ && reduceMotion_()) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file_, ec)) return;
  // Not from rlottie's cache: a file replaced on disk is read afresh.
  animation_ = rlottie::Animation::loadFromFile(file_.string(), false);
  if (!animation_ || animation_->totalFrame() == 0) {
    animation_.reset();
    return;
  }
  const double rate = animation_->frameRate() > 0 ? animation_->frameRate() : 30.0;
  // 60 frames a second give 1000 / 60, rounded to 17 ms; a file without a usable rate runs at 30,
  // or 33 ms.
  timer_.setInterval(static_cast<int>(std::lround(1000.0 / rate)));
  renderFrame();
}

void VectorAnimationView::renderFrame() {
  const qreal ratio = devicePixelRatioF();
  // Rendering is in device pixels: a 100 by 100 view at ratio 1.5 needs 150 by 150.
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (pixels.isEmpty()) return;
  if (frame_.size() != pixels) {
    frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    frame_.setDevicePixelRatio(ratio);
  }
  frame_.fill(Qt::transparent);
  // The surface borrows the image's memory, so the image must outlive the render; `renderSync`
  // finishes before returning.
  rlottie::Surface surface(reinterpret_cast<std::uint32_t*>(frame_.bits()), static_cast<std::size_t>(pixels.width()),
                           static_cast<std::size_t>(pixels.height()), static_cast<std::size_t>(frame_.bytesPerLine()));
  animation_->renderSync(frameNumber_, surface);
  update();
}

void VectorAnimationView::paintEvent(QPaintEvent*) {
  if (frame_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), frame_);
}

}  // namespace lw
