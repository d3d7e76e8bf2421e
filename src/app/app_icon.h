#pragma once
// The application's icon (tray, windows), drawn from the bundled artwork.

#include <QIcon>

namespace lw {

QIcon applicationIcon();

}  // namespace lw
