#pragma once
// The field in which the user records a workspace hotkey. While it records, it grabs the keyboard
// for itself alone: keys typed into other programs never reach it.

#include <QPushButton>
#include <QWidget>
#include <optional>

#include "platform/hotkeys/hotkey_backend.h"

class QLabel;
class QToolButton;

namespace lw {

class HotkeyRecorderController;

// The keysym of a Qt key as the recorder knows it (letters in lower case, keypad Enter as Return);
// no value for keys it cannot record.
std::optional<Keysym> recorderKeysym(int qtKey, Qt::KeyboardModifiers modifiers);
std::uint32_t recorderModifiers(Qt::KeyboardModifiers modifiers);

class HotkeyRecorderView : public QWidget {
  Q_OBJECT

 public:
  // The controller outlives the view.
  explicit HotkeyRecorderView(HotkeyRecorderController& controller, QWidget* parent = nullptr);
  ~HotkeyRecorderView() override;

  QPushButton* field() const { return field_; }
  QToolButton* clearButton() const { return clear_; }
  // The pulsing red dot shown while recording.
  QWidget* recordingDot() const { return dot_; }
  // Why a press was refused or the hotkey could not be registered; hidden when all is well.
  QLabel* note() const { return note_; }

  // Asks "Clear Hotkey" and clears on "Clear". Overridable so tests can answer the question.
  virtual bool confirmClear();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();

  HotkeyRecorderController& controller_;
  QPushButton* field_;
  QToolButton* clear_;
  QWidget* dot_;
  QLabel* note_;
};

}  // namespace lw
