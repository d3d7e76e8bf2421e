/*
 * Draws a row of step dots and a bar of buttons for a stepwise flow, without deciding the step. A
 * click calls one of the Actions callbacks and changes nothing in the bar; the owner answers with
 * setState for the bar and setCurrentStep for the dots. In both widgets a QVariantAnimation drives
 * the motion, its ticks repainting the dots or renewing the spinner icon.
 */
#include "onboarding/onboarding_navigation.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>
#include <algorithm>

#include "ui/capture/capture_controls.h"
#include "ui/common/onboarding_style.h"

namespace lw {

namespace {
constexpr double kDot = 6;
constexpr double kSpacing = 8;
constexpr double kCurrentScale = 1.15;

// One frame of the small spinning indicator the primary button shows while busy.
QIcon spinnerFrame(double turn, const QColor& colour, qreal ratio) {
  constexpr int kSize = 12;
  // The pixmap is sized in device pixels and then told its ratio, so the drawing below stays in a
  // 12 by 12 space; at ratio 2 it holds 24 by 24 pixels.
  QPixmap pixmap(QSize(kSize, kSize) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arcs in sixteenths of a degree, counter-clockwise when positive, so the minus sign
  // turns the indicator clockwise: turn 0.25 starts at -1440, or -90 degrees. The 270 degree sweep
  // leaves a quarter open.
  painter.drawArc(QRectF(1.5, 1.5, kSize - 3, kSize - 3), static_cast<int>(-turn * 360 * 16), 270 * 16);
  painter.end();
  QIcon icon;
  icon.addPixmap(pixmap, QIcon::Normal);
  // The button is disabled while busy, and without a pixmap for that mode QIcon would derive a
  // greyed one.
  icon.addPixmap(pixmap, QIcon::Disabled);
  return icon;
}
}  // namespace

ProgressDotsView::ProgressDotsView(int currentStep, int totalSteps, QWidget* parent)
    : QWidget(parent),
      current_(currentStep),
      previous_(currentStep),
      total_(std::max(totalSteps, 0)),
      animation_(new QVariantAnimation(this)) {
  setObjectName("progressDots");
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  animation_->setDuration(180);
  // A lightly damped spring: a small overshoot, then rest.
  animation_->setEasingCurve(QEasingCurve(QEasingCurve::OutBack));
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    progress_ = value.toDouble();
    update();
  });
}

// The early return lets the owner call this on every refresh without restarting the animation.
void ProgressDotsView::setCurrentStep(int step) {
  if (step == current_) return;
  previous_ = current_;
  current_ = step;
  progress_ = 0;
  animation_->stop();
  animation_->start();
  update();
}

QSize ProgressDotsView::sizeHint() const {
  // Six steps give 6 * 6 + 5 * 8 + 2 = 78. The extra 2 is a pixel at either end, where an enlarged
  // outer dot spills over; paintEvent starts at 1 to match.
  const double width = total_ * kDot + std::max(total_ - 1, 0) * kSpacing + 2;
  return {static_cast<int>(width), static_cast<int>(kDot * kCurrentScale) + 2};
}

void ProgressDotsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = palette().color(QPalette::Highlight);
  const QColor faint = toneColor(this, Tone::quaternary);
  const double centreY = height() / 2.0;
  double x = 1 + kDot / 2;
  for (int i = 0; i < total_; ++i) {
    double scale = 1.0;
    if (i == current_) scale = 1.0 + (kCurrentScale - 1.0) * progress_;
    // At progress 0.5 both moving dots are at 1.075. The test against current_ matters before the
    // first move, when previous_ equals current_ and progress_ is 1: without it the current dot
    // would shrink to 1.0.
    if (i == previous_ && i != current_) scale = kCurrentScale - (kCurrentScale - 1.0) * progress_;
    const double radius = kDot / 2 * scale;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDotReached(i) ? accent : faint);
    painter.drawEllipse(QPointF(x, centreY), radius, radius);
    x += kDot + kSpacing;
  }
}

NavigationBar::NavigationBar(int totalSteps, Actions actions, QWidget* parent)
    : QWidget(parent),
      total_(totalSteps),
      actions_(std::move(actions)),
      skip_(new QPushButton(tr("Skip"), this)),
      back_(new QPushButton(tr("Back"), this)),
      primary_(new QPushButton(tr("Continue"), this)),
      spinner_(new QVariantAnimation(this)) {
  setObjectName("navigationBar");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 16, 20, 16);

  skip_->setObjectName("skipButton");
  skip_->setFlat(true);
  skip_->setCursor(Qt::PointingHandCursor);
  QFont skipFont = skip_->font();
  skipFont.setPointSize(12);
  skip_->setFont(skipFont);
  skip_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }")
                           .arg(toneColor(this, Tone::tertiary).name(QColor::HexArgb)));
  connect(skip_, &QPushButton::clicked, this, [this] {
    if (actions_.onSkip) actions_.onSkip();
  });
  row->addWidget(skip_);
  row->addStretch(1);

  auto* group = new QHBoxLayout;
  group->setSpacing(12);
  back_->setObjectName("backButton");
  connect(back_, &QPushButton::clicked, this, [this] {
    if (actions_.setCurrentStep) actions_.setCurrentStep(current_ - 1);
  });
  group->addWidget(back_);
  primary_->setObjectName("primaryButton");
  primary_->setIconSize(QSize(12, 12));
  connect(primary_, &QPushButton::clicked, this, &NavigationBar::primaryPressed);
  group->addWidget(primary_);
  row->addLayout(group);

  spinner_->setStartValue(0.0);
  spinner_->setEndValue(1.0);
  spinner_->setDuration(900);
  spinner_->setLoopCount(-1);
  connect(spinner_, &QVariantAnimation::valueChanged, this, [this] { updateSpinner(); });

  setState(0, true, false);
}

// With six steps, step 0 shows Skip and Continue, step 5 shows Back and Start, and those between
// show Skip, Back and Continue. Being busy disables all three buttons, whatever canProceed says.
void NavigationBar::setState(int currentStep, bool canProceed, bool isBusy) {
  current_ = currentStep;
  busy_ = isBusy;
  const bool last = currentStep == total_ - 1;
  skip_->setVisible(currentStep < total_ - 1);
  skip_->setEnabled(!isBusy);
  back_->setVisible(currentStep >= 1);
  back_->setEnabled(!isBusy);
  const bool canAct = canProceed && !isBusy;
  primary_->setEnabled(canAct);
  applyCapturePrimaryButtonStyle(primary_, canAct);
  if (isBusy) {
    primary_->setText(tr("Creating workspace\u2026"));
    if (spinner_->state() != QAbstractAnimation::Running) spinner_->start();
    updateSpinner();
  } else {
    spinner_->stop();
    // Stopping the animation leaves its last frame on the button, so the icon is cleared by hand.
    primary_->setIcon(QIcon());
    primary_->setText(last ? tr("Start") : tr("Continue"));
  }
}

bool NavigationBar::triggerPrimary() {
  // isVisible() is also false while a parent is hidden, so a key press cannot act for a bar that
  // is not on show.
  if (!primary_->isVisible() || !primary_->isEnabled()) return false;
  primaryPressed();
  return true;
}

void NavigationBar::primaryPressed() {
  if (busy_) return;
  if (current_ == total_ - 1) {
    if (actions_.onFinish) actions_.onFinish();
  } else if (actions_.setCurrentStep) {
    actions_.setCurrentStep(current_ + 1);
  }
}

void NavigationBar::updateSpinner() {
  primary_->setIcon(spinnerFrame(spinner_->currentValue().toDouble(), primary_->palette().color(QPalette::ButtonText),
                                 devicePixelRatioF()));
}

void NavigationBar::paintEvent(QPaintEvent*) {
  // The window background under a divider along the top edge.
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.setPen(toneColor(this, Tone::quaternary));
  painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

}  // namespace lw
