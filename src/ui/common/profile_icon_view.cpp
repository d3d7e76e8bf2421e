/*
 * Draws one icon centred in a widget, as emoji text or as a tinted symbol. content() works out the
 * kind afresh from the stored string at each paint, so the setters need only store the value and
 * ask for a repaint. The emoji test comes first; only text that fails it is looked up in the
 * symbol catalogue.
 */
#include "ui/common/profile_icon_view.h"

#include <QPainter>

#include "ui/common/single_emoji.h"
#include "ui/common/symbol_catalogue.h"
#include "ui/common/symbol_icon.h"

namespace lw {

ProfileIconView::ProfileIconView(std::string iconSymbol, double fontSize, QColor color, QWidget* parent)
    : QWidget(parent), iconSymbol_(std::move(iconSymbol)), fontSize_(fontSize), color_(color) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProfileIconView::setIconSymbol(std::string iconSymbol) {
  // An equal value returns early and saves a repaint. The size hint depends on the font size
  // alone, which no setter changes, so the layout needs no notice.
  if (iconSymbol == iconSymbol_) return;
  iconSymbol_ = std::move(iconSymbol);
  update();
}

void ProfileIconView::setColor(QColor color) {
  if (color == color_) return;
  color_ = color;
  update();
}

ProfileIconView::Content ProfileIconView::content() const {
  if (isSingleEmoji(iconSymbol_)) return Content::emoji;
  return findSymbol(iconSymbol_) ? Content::symbol : Content::empty;
}

QSize ProfileIconView::sizeHint() const {
  // Adding 0.5 before the cast rounds to the nearest pixel: size 13 gives 15.6, then 16.1, so a
  // side of 16.
  const int side = static_cast<int>(fontSize_ * 1.2 + 0.5);
  return {side, side};
}

void ProfileIconView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  switch (content()) {
    case Content::emoji: {
      QFont font = painter.font();
      font.setPointSizeF(fontSize_);
      painter.setFont(font);
      painter.setPen(color_);
      painter.drawText(rect(), Qt::AlignCenter, QString::fromStdString(iconSymbol_));
      break;
    }
    case Content::symbol: {
      const int side = static_cast<int>(fontSize_ + 0.5);
      QPixmap pixmap = tintedSymbol(iconSymbol_, side, color_, devicePixelRatioF());
      const QRect target(QPoint(0, 0), QSize(side, side));
      // Moves the square so that its centre falls on the widget's centre, whatever size the layout
      // gave.
      painter.drawPixmap(target.translated(rect().center() - target.center()), pixmap);
      break;
    }
    case Content::empty:
      break;
  }
}

QColor qColor(ProfileColor color) {
  const RgbColor rgb = lw::color(color);
  return QColor(rgb.red, rgb.green, rgb.blue);
}

}  // namespace lw
