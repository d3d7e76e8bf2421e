#pragma once
// The optional hotkey of the first workspace: the workspace hotkey recorder, its value kept in the
// flow so that a recorded shortcut is still there after Back and Continue.

#include <QWidget>
#include <memory>

#include "base/observers.h"

class QLabel;

namespace lw {

class Executor;
class HotkeyRecorderController;
class HotkeyRecorderView;
class OnboardingFlow;
struct HotkeyRecorderHooks;

class ShortcutsStep final : public QWidget {
  Q_OBJECT

 public:
  // The flow outlives the step; `hooks` suspend the desktop's hotkeys while the field records.
  ShortcutsStep(OnboardingFlow& flow, Executor& main, const HotkeyRecorderHooks& hooks, QWidget* parent = nullptr);
  ~ShortcutsStep() override;

  HotkeyRecorderView* recorder() const { return recorder_; }
  QString subtitle() const;

  static QString subtitleFor(const QString& workspaceName);

 private:
  OnboardingFlow& flow_;
  std::unique_ptr<HotkeyRecorderController> controller_;
  HotkeyRecorderView* recorder_;
  QLabel* subtitle_;
  Subscription subscription_;
};

}  // namespace lw
