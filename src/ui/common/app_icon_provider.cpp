#include "ui/common/app_icon_provider.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPalette>

namespace lw {

QIcon AppIconProvider::appSymbol(const QColor& color) {
  QIcon out;
  for (int size : {16, 22, 28, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double unit = size / 28.0;
    p.setPen(QPen(color, 1.6 * unit));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3 * unit, 3 * unit, 22 * unit, 22 * unit), 5 * unit, 5 * unit);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (double x : {8.0, 15.0})
      for (double y : {8.0, 15.0}) p.drawRoundedRect(QRectF(x * unit, y * unit, 5 * unit, 5 * unit), unit, unit);
    p.end();
    out.addPixmap(pixmap);
  }
  return out;
}

QIcon AppIconProvider::appSymbol() {
  return appSymbol(QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
}

QIcon AppIconProvider::icon(const AppIcon& icon) {
  switch (icon.kind) {
    case AppIcon::Kind::theme:
      return iconNamed(icon.name);
    case AppIcon::Kind::file:
      if (QFileInfo(QString::fromStdString(icon.name)).isFile()) {
        QIcon fromFile(QString::fromStdString(icon.name));
        if (!fromFile.isNull()) return fromFile;
      }
      return appSymbol();
    case AppIcon::Kind::symbol:
      break;
  }
  return appSymbol();
}

QIcon AppIconProvider::iconNamed(const std::optional<std::string>& nameOrPath) {
  if (!nameOrPath || nameOrPath->empty()) return appSymbol();
  const QString name = QString::fromStdString(*nameOrPath);
  if (name.startsWith('/')) return icon({AppIcon::Kind::file, *nameOrPath});
  QIcon themed = QIcon::fromTheme(name);
  return themed.isNull() ? appSymbol() : themed;
}

}  // namespace lw
