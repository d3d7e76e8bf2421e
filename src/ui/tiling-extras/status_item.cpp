/*
 * Shows and hides one tray icon, where added() tells what was last asked for and not whether an
 * icon is visible: without a tray it still answers true.
 */
#include "ui/tiling-extras/status_item.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "base/log.h"

namespace lw {

TilvaneStatusItem::TilvaneStatusItem() = default;
TilvaneStatusItem::~TilvaneStatusItem() = default;

void TilvaneStatusItem::add() {
  added_ = true;
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    log::event("🧲", "STATUS", "No system tray: the tiling status item is not shown");
    item_.reset();
    return;
  }
  static bool saidOnce = false;
  if (!saidOnce) {
    saidOnce = true;
    log::event("🧲", "STATUS", "A tray icon cannot be dragged away: hiding it by dragging is unavailable");
  }
  item_ = std::make_unique<QSystemTrayIcon>(QIcon::fromTheme(QStringLiteral("StatusTemplate")));
  // The menu pointer is read at this moment; changing statusMenu later needs another add().
  item_->setContextMenu(statusMenu);
  item_->setVisible(true);
}

void TilvaneStatusItem::remove() {
  added_ = false;
  if (item_) item_->hide();
}

}  // namespace lw
