#pragma once
// Icons of applications for every view: a theme icon by name, an image file, or the application's
// own "app" symbol when neither can be drawn.

#include <QIcon>
#include <QPixmap>
#include <optional>
#include <string>

#include "model/browser_type.h"

namespace lw {

class AppIconProvider {
 public:
  static QIcon icon(const AppIcon& icon);
  // An icon as running applications and desktop files give it: an absolute path, or a theme name.
  static QIcon iconNamed(const std::optional<std::string>& nameOrPath);
  // The generic application symbol (a rounded frame holding four tiles), drawn in `color`.
  static QIcon appSymbol(const QColor& color);
  static QIcon appSymbol();  // in the palette's secondary text colour
};

}  // namespace lw
