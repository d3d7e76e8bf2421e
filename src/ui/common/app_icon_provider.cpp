/*
 * Resolves an icon description to a drawable QIcon and falls back to the app symbol when a file or
 * theme name yields nothing. A desktop file path enters through applicationIcon, which reads the
 * entry and hands its icon value to iconNamed. There an absolute path goes on to icon as the file
 * kind and other text to the icon theme. icon and iconNamed call each other, which ends because
 * the file kind never returns to iconNamed.
 */
#include "ui/common/app_icon_provider.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPalette>
#include <filesystem>
#include <unordered_map>

#include "platform/apps/desktop_entry.h"
#include "ui/common/symbol_icon.h"

namespace lw {

namespace {

// A FIFO or device named as an icon would block or read forever; only regular image files count.
bool isImageFile(const QString& path) {
  const QFileInfo info(path);
  // The order matters: canRead opens the path, so isFile has to rule out everything but regular
  // files first.
  return info.isFile() && QImageReader(path).canRead();
}

}  // namespace

QIcon AppIconProvider::appSymbol(const QColor& color) {
  QIcon out;
  for (int size : {16, 22, 28, 32, 48, 64}) out.addPixmap(tintedSymbol("app", size, color));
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
      if (isImageFile(QString::fromStdString(icon.name))) return QIcon(QString::fromStdString(icon.name));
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

QIcon AppIconProvider::applicationIcon(const std::string& path) {
  static std::unordered_map<std::string, QIcon> cache;
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  const std::filesystem::path file(path);
  std::optional<std::string> icon;
  if (auto entry = apps::readDesktopEntry(file, file.filename().string()); entry && !entry->icon.empty())
    icon = entry->icon;
  // A missing entry or an empty icon value is cached as the app symbol, so a failed path isn't
  // read again either.
  return cache[path] = iconNamed(icon);
}

}  // namespace lw
