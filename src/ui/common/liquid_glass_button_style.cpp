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
  if (button->state & State_Sunken) painter->setOpacity(0.85);
  QRectF capsule = QRectF(button->rect).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = tint_;
  fill.setAlphaF(0.16);
  QColor edge = tint_;
  edge.setAlphaF(0.35);
  painter->setPen(QPen(edge, 1));
  painter->setBrush(fill);
  painter->drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
  if (button->state & State_HasFocus) {
    painter->setPen(QPen(tint_, 1.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(capsule.adjusted(1, 1, -1, -1), capsule.height() / 2 - 1, capsule.height() / 2 - 1);
  }
  QStyleOptionButton label = *button;
  label.palette.setColor(QPalette::ButtonText, tint_);
  proxy()->drawControl(CE_PushButtonLabel, &label, painter, widget);
  painter->restore();
}

QSize LiquidGlassPlainButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                                    const QWidget* widget) const {
  QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
  if (type == CT_PushButton) s += QSize(16, 4);  // room for the capsule's rounded ends
  return s;
}

}  // namespace lw
