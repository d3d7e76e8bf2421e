/*
 * Joins the general hotkey field to the tiling engine's stored shortcuts. A key press passes
 * through the codec, which remembers the raw key and gives the controller a text; the controller
 * hands that text to recorded(), which lets the model check and store the key. The field is then
 * refilled from the settings, so it shows what is stored and not what was typed.
 */
#include "ui/tiling-extras/tiling_shortcut_recorder.h"

#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

#include "base/settings.h"
#include "platform/hotkeys/key_codes.h"
#include "ui/shortcuts/hotkey_recorder_view.h"

namespace lw {

namespace {
std::optional<std::string> shownText(const TilingShortcutRecorderModel& model) {
  auto text = model.text();
  if (text.empty()) return std::nullopt;
  return text;
}
}  // namespace

TilingShortcutRecorder::TilingShortcutRecorder(Settings& settings, Executor& main, std::string key,
                                               std::shared_ptr<const ShortcutValidator> validator,
                                               HotkeyRecorderHooks hooks, QWidget* parent)
    : QWidget(parent), model_(settings, std::move(key), std::move(validator)) {
  HotkeyCodec codec = [this](Keysym keysym, std::uint32_t modifiers) -> std::optional<std::string> {
    if (!keyCodeForKeysym(keysym)) return std::nullopt;  // no stored form for this key
    auto text = workspaceHotkeyText(keysym, modifiers);
    // Kept because the model stores key codes and needs the keysym and modifiers, which the text
    // alone does not give back.
    if (text) pressed_ = Pressed{*text, keysym, modifiers};
    return text;
  };
  controller_ = std::make_unique<HotkeyRecorderController>(
      main, std::move(hooks), shownText(model_), [this](const std::optional<std::string>& text) { recorded(text); },
      std::move(codec));
  // The validator decides about modifiers: the pass-through one takes a bare key.
  controller_->acceptsBareKeys = true;
  view_ = new HotkeyRecorderView(*controller_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);

  QPointer<TilingShortcutRecorder> self(this);
  watch_ = settings.observe(model_.key(), [self](const std::string&) {
    if (!self) return;
    // Called on the widget's own thread this refreshes at once; from another thread it is queued
    // to the widget's thread, so the widget is checked again when it runs.
    QMetaObject::invokeMethod(self.data(), [self] {
      if (self) self->refresh();
    });
  });
}

// Left to the QWidget destructor, the child view would be deleted only after the controller it
// refers to was gone.
TilingShortcutRecorder::~TilingShortcutRecorder() {
  // The view leaves the controller first: it ends a running session on its way out.
  delete view_;
  view_ = nullptr;
}

void TilingShortcutRecorder::refresh() { controller_->setShortcut(shownText(model_)); }

void TilingShortcutRecorder::recorded(const std::optional<std::string>& text) {
  if (!text) {
    model_.clear();
    refresh();
    return;
  }
  std::optional<std::string> refusal;
  // The remembered key counts only if it produced exactly this text; otherwise the text is refused
  // as an unknown key.
  if (pressed_ && pressed_->text == *text)
    refusal = model_.record(pressed_->keysym, pressed_->modifiers);
  else
    refusal = std::string(kShortcutUnknownKey);
  pressed_.reset();
  // Refreshing before the message puts the old shortcut back in the field while the refusal is on
  // screen.
  refresh();
  if (refusal) showRefusal(*refusal);
}

void TilingShortcutRecorder::showRefusal(const std::string& message) {
  auto* box = new QMessageBox(QMessageBox::Warning, tr("Shortcut Not Allowed"), QString::fromStdString(message),
                              QMessageBox::Ok, window());
  box->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns at once, so the box has to delete itself when closed.
  box->open();
}

}  // namespace lw
