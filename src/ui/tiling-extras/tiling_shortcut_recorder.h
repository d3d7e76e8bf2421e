#pragma once
// The app shell's hotkey field given the tiling engine's stored form: a pressed key is stored as its
// key code and flags under the recorder's settings key, a key the code table lacks is refused, and
// the field follows its key when the stored value changes elsewhere (an import, restore defaults).

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "base/observers.h"
#include "ui/shortcuts/hotkey_recorder_controller.h"
#include "ui/tiling-extras/tiling_shortcuts_model.h"

namespace lw {

class Executor;
class HotkeyRecorderView;

class TilingShortcutRecorder : public QWidget {
  Q_OBJECT

 public:
  // `hooks` may suspend the engine's own grabs while the field records.
  TilingShortcutRecorder(Settings& settings, Executor& main, std::string key,
                         std::shared_ptr<const ShortcutValidator> validator, HotkeyRecorderHooks hooks = {},
                         QWidget* parent = nullptr);
  ~TilingShortcutRecorder() override;

  TilingShortcutRecorderModel& model() { return model_; }
  HotkeyRecorderController& controller() { return *controller_; }
  HotkeyRecorderView* view() const { return view_; }
  void setValidator(std::shared_ptr<const ShortcutValidator> validator) { model_.setValidator(std::move(validator)); }
  // Shows the stored shortcut again.
  void refresh();

 protected:
  // Tells the user why a shortcut was refused; overridable so tests read the message.
  virtual void showRefusal(const std::string& message);

 private:
  void recorded(const std::optional<std::string>& text);

  TilingShortcutRecorderModel model_;
  // The key behind the text the field last built; the controller hands back only the text.
  struct Pressed {
    std::string text;
    Keysym keysym = 0;
    std::uint32_t modifiers = 0;
  };
  std::optional<Pressed> pressed_;
  std::unique_ptr<HotkeyRecorderController> controller_;
  HotkeyRecorderView* view_ = nullptr;
  Subscription watch_;
};

}  // namespace lw
