#pragma once
// Icons of applications for every view: an image file, a theme icon by name, or our own "app"
// symbol when neither can be drawn.

#include <QIcon>
#include <QPixmap>
#include <optional>
#include <string>

#include "model/browser_type.h"

namespace lw {

class AppIconProvider {
 public:
  static QIcon icon(const AppIcon& icon);
  // An icon as running applications and desktop files give it: an absolute path (used only when
  // it is a regular image file), or a theme name.
  static QIcon iconNamed(const std::optional<std::string>& nameOrPath);
  // The icon of the application whose desktop file is at `path`, read once per path and kept;
  // main thread. Rows ask for it when they are first drawn, so only rows on screen read files.
  static QIcon applicationIcon(const std::string& path);
  // The generic application symbol (a rounded frame holding four tiles), drawn in `color`.
  static QIcon appSymbol(const QColor& color);
  static QIcon appSymbol();  // in the palette's secondary text colour
};

}  // namespace lw
