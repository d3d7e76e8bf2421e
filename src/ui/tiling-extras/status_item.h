#pragma once
// The tiling engine's own tray icon. A tray icon cannot be dragged away by the user, so the
// "hidden by dragging" path has no counterpart here; without a system tray there is no item.

#include <memory>

class QSystemTrayIcon;
class QMenu;

namespace lw {

class TilvaneStatusItem {
 public:
  TilvaneStatusItem();
  ~TilvaneStatusItem();

  // Creates (or replaces) the item and shows it; without a tray only a log line.
  void add();
  // Hides the item; it is kept for a later `add`.
  void remove();

  bool added() const { return added_; }
  QSystemTrayIcon* item() const { return item_.get(); }
  QMenu* statusMenu = nullptr;  // nothing fills it

 private:
  bool added_ = false;
  std::unique_ptr<QSystemTrayIcon> item_;
};

}  // namespace lw
