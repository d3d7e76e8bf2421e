/*
 * Registers the bundled resources, then renders the SVG at each size from 16 to 128 pixels into
 * one icon.
 */
#include "app/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// Resources of a static library are registered by hand.
static void registerResources() { Q_INIT_RESOURCE(larchwise); }

namespace lw {

QIcon applicationIcon() {
  registerResources();
  QSvgRenderer renderer(QStringLiteral(":/larchwise/larchwise.svg"));
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // Ends painting before the pixmap is copied into the icon.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace lw
