#include "ui/common/symbol_icon.h"

#include <QHash>
#include <QPainter>
#include <QString>
#include <unordered_map>

#include "ui/common/symbol_catalogue.h"

// Resources of a static library are registered by hand; outside any namespace, as Qt requires.
static void registerSymbolResources() { Q_INIT_RESOURCE(symbols); }

namespace lw {

namespace {

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QIcon symbolIcon(std::string_view name) {
  static const bool registered = (registerSymbolResources(), true);
  (void)registered;
  const SymbolEntry* entry = findSymbol(name);
  if (!entry) return {};
  // One icon per symbol: each new icon is a new engine whose drawings Qt caches apart, so making
  // one per call filled the pixmap cache with copies of the same few symbols. A themed icon follows
  // a change of theme by itself.
  static std::unordered_map<const SymbolEntry*, QIcon> icons;
  auto [it, added] = icons.try_emplace(entry);
  if (added) it->second = QIcon::fromTheme(qtext(entry->themeIcon), QIcon(qtext(entry->resource)));
  return it->second;
}

QPixmap tintedSymbol(std::string_view name, int size, const QColor& color, qreal devicePixelRatio) {
  QIcon icon = symbolIcon(name);
  if (icon.isNull() || size <= 0) return {};
  // The same few symbols in the same few colours are drawn for every row of every workspace shown:
  // each is tinted once per icon theme (a new theme draws the symbol anew).
  const QString key = QIcon::themeName() + '|' + qtext(name) + '|' + QString::number(size) + '|' +
                      QString::number(color.rgba(), 16) + '|' + QString::number(devicePixelRatio);
  static auto& tinted = *new QHash<QString, QPixmap>;  // never destroyed: pixmaps outlive no application
  if (auto found = tinted.constFind(key); found != tinted.constEnd()) return *found;
  QPixmap pixmap = icon.pixmap(QSize(size, size), devicePixelRatio);
  if (pixmap.isNull()) return {};
  // Symbols are drawn in one colour: keep the shape, replace its colour.
  {
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
  }
  tinted.insert(key, pixmap);
  return pixmap;
}

}  // namespace lw
