#pragma once
// The field in which the user records one app-wide shortcut.

#include <QKeySequenceEdit>
#include <functional>

#include "ui/shortcuts/shortcut_recorder_coordinator.h"

namespace lw {

// The stored shortcut of a Qt key combination; none for keys without a keysym.
std::optional<AppShortcut> appShortcutFor(QKeyCombination combination);
QKeySequence keySequenceFor(const std::optional<AppShortcut>& shortcut);

class ShortcutRecorderView : public QKeySequenceEdit {
  Q_OBJECT

 public:
  // The coordinator outlives the view; `binding` is the row's current value.
  ShortcutRecorderView(ShortcutRecorderCoordinator& coordinator, const std::optional<AppShortcut>& binding,
                       QWidget* parent = nullptr);

  // The row's value changed.
  void updateFromBinding(const std::optional<AppShortcut>& binding);
  // The stored shortcut was removed elsewhere.
  void keyRemoved();
  const ShortcutRecorderCoordinator& coordinator() const { return coordinator_; }

 private:
  void display(const std::optional<AppShortcut>& value);
  void edited();
  // Qt names Super "Meta": the field shows the desktop's own form instead.
  void showDesktopText();

  ShortcutRecorderCoordinator& coordinator_;
  bool settingValue_ = false;
};

}  // namespace lw
