/*
 * Joins Qt's key sequence editor to the coordinator, converting between a key sequence and a
 * keysym with flags in both directions. An edit goes to the coordinator, and its answer is put
 * back into the field when the two differ. A flag marks the changes the view makes itself, so that
 * they are not taken for the user clearing the field. Only the first combination of a sequence is
 * used.
 */
#include "ui/shortcuts/shortcut_recorder_view.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "ui/shortcuts/hotkey_recorder_controller.h"
#include "ui/shortcuts/hotkey_recorder_view.h"

namespace lw {

std::optional<AppShortcut> appShortcutFor(QKeyCombination combination) {
  int key = combination.key();
  auto mods = combination.keyboardModifiers();
  std::optional<Keysym> keysym = recorderKeysym(key, mods);
  // This lets through keys that recorderKeysym() does not list, such as the comma, 0x2c on both
  // sides.
  if (!keysym && key >= 0x20 && key <= 0xff) keysym = static_cast<Keysym>(key);  // Latin-1 keys share codes
  // Escape has a keysym but cannot be a shortcut, so it counts as no value.
  if (!keysym || *keysym == HotkeyRecorderController::kEscape) return std::nullopt;
  std::uint64_t flags = 0;
  if (mods & Qt::ControlModifier) flags |= app_shortcut_flag::control;
  if (mods & Qt::AltModifier) flags |= app_shortcut_flag::option;
  if (mods & Qt::ShiftModifier) flags |= app_shortcut_flag::shift;
  if (mods & Qt::MetaModifier) flags |= app_shortcut_flag::command;
  return AppShortcut{*keysym, flags};
}

// Not an exact inverse of appShortcutFor(): keypad Enter comes back as Return, and Shift with '#'
// comes back as Shift with 3. A keysym without a known key gives an empty sequence.
QKeySequence keySequenceFor(const std::optional<AppShortcut>& shortcut) {
  if (!shortcut) return {};
  Keysym k = shortcut->keyCode;
  int key = 0;
  // Letters must be tested before the Latin-1 range, which contains them too: 'c' is 0x63, but
  // Qt's Key_C is 0x43.
  if (k >= 'a' && k <= 'z')
    key = Qt::Key_A + static_cast<int>(k - 'a');
  else if (k >= 0xffbe && k <= 0xffc9)
    key = Qt::Key_F1 + static_cast<int>(k - 0xffbe);
  else if (k >= 0x20 && k <= 0xff)
    key = static_cast<int>(k);
  else {
    switch (k) {
      case 0xff0d:
        key = Qt::Key_Return;
        break;
      case 0xff09:
        key = Qt::Key_Tab;
        break;
      case 0xff08:
        key = Qt::Key_Backspace;
        break;
      case 0xff51:
        key = Qt::Key_Left;
        break;
      case 0xff52:
        key = Qt::Key_Up;
        break;
      case 0xff53:
        key = Qt::Key_Right;
        break;
      case 0xff54:
        key = Qt::Key_Down;
        break;
      default:
        return {};
    }
  }
  Qt::KeyboardModifiers mods;
  if (shortcut->modifierFlags & app_shortcut_flag::control) mods |= Qt::ControlModifier;
  if (shortcut->modifierFlags & app_shortcut_flag::option) mods |= Qt::AltModifier;
  if (shortcut->modifierFlags & app_shortcut_flag::shift) mods |= Qt::ShiftModifier;
  if (shortcut->modifierFlags & app_shortcut_flag::command) mods |= Qt::MetaModifier;
  return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key)));
}

ShortcutRecorderView::ShortcutRecorderView(ShortcutRecorderCoordinator& coordinator,
                                           const std::optional<AppShortcut>& binding, QWidget* parent)
    : QKeySequenceEdit(parent), coordinator_(coordinator) {
  setClearButtonEnabled(true);
  // Loaded before the signals are connected, so the starting value is not reported as an edit.
  display(coordinator_.initialLoad(binding));
  connect(this, &QKeySequenceEdit::editingFinished, this, &ShortcutRecorderView::edited);
  connect(this, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& s) {
    showDesktopText();
    // The clear button empties the field; so does the start of a recording, which a key follows at once.
    if (!settingValue_ && s.isEmpty())
      QTimer::singleShot(0, this, [this] {
        // Runs once the current event is done. A recording that has just begun holds its first key
        // by then, so a field still empty was cleared by the user.
        if (keySequence().isEmpty() && coordinator_.current()) edited();
      });
  });
  coordinator_.onRefused = [this](const AppShortcut& refused) {
    auto* box = new QMessageBox(QMessageBox::Warning, ShortcutRecorderCoordinator::kSystemShortcutTitle,
                                QString::fromStdString(ShortcutRecorderCoordinator::systemShortcutMessage(refused)),
                                QMessageBox::Ok, window());
    // open() does not block, so the posted task ends at once and the box deletes itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  };
}

void ShortcutRecorderView::display(const std::optional<AppShortcut>& value) {
  // setKeySequence() emits its signal before it returns, so the flag covers just this change.
  settingValue_ = true;
  setKeySequence(keySequenceFor(value));
  settingValue_ = false;
  showDesktopText();
}

void ShortcutRecorderView::showDesktopText() {
  auto* line = findChild<QLineEdit*>();
  if (!line || keySequence().isEmpty()) return;
  const auto value = appShortcutFor(keySequence()[0]);
  // A key without a display text keeps Qt's own, with the modifier renamed: "Meta+PgDown" becomes
  // "Super+PgDown".
  if (value && value->displayText() != "Not Set")
    line->setText(QString::fromStdString(value->displayText()));
  else
    line->setText(line->text().replace(QStringLiteral("Meta+"), QStringLiteral("Super+")));
}

void ShortcutRecorderView::edited() {
  std::optional<AppShortcut> value;
  if (!keySequence().isEmpty()) value = appShortcutFor(keySequence()[0]);
  auto shown = coordinator_.userChanged(value);
  // The second test catches a key that converts to no value: both values are then empty while the
  // field still shows the key, and display() empties it.
  if (shown != value || keySequence().isEmpty() != !shown) display(shown);
}

void ShortcutRecorderView::keyRemoved() {
  coordinator_.keyRemoved();
  display(std::nullopt);
}

void ShortcutRecorderView::updateFromBinding(const std::optional<AppShortcut>& binding) {
  if (auto value = coordinator_.bindingChanged(binding)) display(*value);
}

}  // namespace lw
