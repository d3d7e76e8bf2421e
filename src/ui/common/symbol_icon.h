#pragma once
// Symbols of the catalogue as Qt images, tinted like the platform draws its symbol images.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <string_view>

namespace lw {

// The theme's icon, else the bundled drawing; a null icon for a name outside the catalogue.
QIcon symbolIcon(std::string_view name);
// The symbol at `size` device-independent pixels in one colour; null for an unknown name.
QPixmap tintedSymbol(std::string_view name, int size, const QColor& color, qreal devicePixelRatio = 1.0);

}  // namespace lw
