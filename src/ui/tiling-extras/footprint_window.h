#pragma once
// The snap footprint on screen: a frameless, override-redirect box above every window that takes
// neither the focus nor the pointer, so the window manager's drag keeps its grab. Without a
// compositor a translucent window draws black: the box is then only its border, with no fade.

#include <QWidget>
#include <functional>

#include "tiling-extras/footprint.h"

class QVariantAnimation;
class QPropertyAnimation;

namespace lw {

class Defaults;

class FootprintWindow final : public QWidget, public Footprint {
 public:
  FootprintWindow(const Defaults& defaults, std::function<bool()> compositingManagerRunning);
  ~FootprintWindow() override;

  bool fades() const override;
  double alphaValue() const override { return alpha_; }
  bool isOnScreen() const override { return QWidget::isVisible(); }
  void setFrame(const Rect& rect, bool display) override;
  void orderFront() override;
  void orderOut() override;
  void animateFrame(const Rect& rect, Seconds duration) override;
  Seconds animationResizeTime(const Rect& rect) const override;

  // What the drag code reads as shown: full alpha while fading, else mapped. There is no Stage
  // Manager strip here to keep it shown.
  bool footprintVisible() const { return footprintShown(*this, defaults_); }
  bool orderOutCanceled() const { return orderOutCanceled_; }
  bool compositing() const { return compositing_; }
  // Runs the running animations to their end at once.
  void finishAnimations();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setAlpha(double alpha);
  void fadeTo(double alpha, std::function<void()> completion);
  void updateMask();
  QRect toRoot(const Rect& rect) const;

  const Defaults& defaults_;
  bool compositing_;
  bool orderOutCanceled_ = false;
  double alpha_ = 0;
  QVariantAnimation* fade_;
  QPropertyAnimation* glide_;
  std::function<void()> fadeCompletion_;
};

}  // namespace lw
