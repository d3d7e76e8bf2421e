#pragma once
// A plain push button drawn as a capsule filled with one tint colour, its label in white, at
// 85 % opacity while pressed. Set on a button with `QWidget::setStyle`; the button keeps it.

#include <QColor>
#include <QProxyStyle>

namespace lw {

class LiquidGlassPlainButtonStyle final : public QProxyStyle {
  Q_OBJECT
 public:
  explicit LiquidGlassPlainButtonStyle(QColor tintColor);
  QColor tintColor() const { return tint_; }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;

 private:
  QColor tint_;
};

}  // namespace lw
