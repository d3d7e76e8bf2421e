/*
 * Paints push buttons as a tinted capsule and leaves other controls to the base style. The base
 * style still draws the label, on top of the capsule and with a white palette, while
 * sizeFromContents reserves the room that the round ends need.
 */
#include "ui/common/liquid_glass_button_style.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace lw {

LiquidGlassPlainButtonStyle::LiquidGlassPlainButtonStyle(QColor tintColor) : tint_(tintColor) {}

void LiquidGlassPlainButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                              const QWidget* widget) const {
  if (element != CE_PushButton) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (!button) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // Set before anything is drawn, so capsule, focus ring and label fade together until restore.
  if (button->state & State_Sunken) painter->setOpacity(0.85);
  QRectF capsule = QRectF(button->rect);
  painter->setPen(Qt::NoPen);
  painter->setBrush(tint_);
  painter->drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
  if (button->state & State_HasFocus) {
    // The ring is inset by 2 and its radius shrinks by the same amount, so the curves stay
    // parallel: a capsule 36 high has radius 18, its ring is 32 high with radius 16.
    painter->setPen(QPen(QColor(255, 255, 255, 160), 1.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(capsule.adjusted(2, 2, -2, -2), capsule.height() / 2 - 2, capsule.height() / 2 - 2);
  }
  // The option is const and belongs to the caller, so the colours are changed on a copy.
  QStyleOptionButton label = *button;
  label.palette.setColor(QPalette::ButtonText, Qt::white);
  label.palette.setColor(QPalette::WindowText, Qt::white);
  proxy()->drawControl(CE_PushButtonLabel, &label, painter, widget);
  painter->restore();
}

QSize LiquidGlassPlainButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                                    const QWidget* widget) const {
  // For push buttons this result is replaced below: a label of 60 by 16 gives a button of 100 by
  // 36.
  QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
  // 20 points either side and 10 above and below the label, whatever the style's own margins.
  if (type == CT_PushButton) s = size + QSize(40, 20);
  return s;
}

}  // namespace lw
