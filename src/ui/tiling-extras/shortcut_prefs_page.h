#pragma once
// The tiling engine's shortcut page: one recorder per window action, the less common ones behind a
// show-more button, all swapping validators when "allowAnyShortcut" changes. Also the welcome
// choice between the two default shortcut sets. Neither is shown by the application itself.

#include <QDialog>
#include <QWidget>
#include <map>
#include <memory>

#include "ui/shortcuts/hotkey_recorder_controller.h"
#include "ui/tiling-extras/tiling_shortcuts_model.h"

class QPushButton;

namespace lw {

class Executor;
class TilingShortcutRecorder;

class PrefsViewController : public QWidget {
  Q_OBJECT

 public:
  // `backend` serves the standard validator's test grab (none: no such test); `hooks` go to every
  // recorder.
  PrefsViewController(Settings& settings, NotificationCenter& center, Executor& main, bool allowAnyShortcut,
                      HotkeyBackend* backend = nullptr, HotkeyRecorderHooks hooks = {}, QWidget* parent = nullptr);
  ~PrefsViewController() override;

  const std::map<WindowAction, TilingShortcutRecorder*>& actionsToViews() const { return actionsToViews_; }
  QPushButton* showMoreButton() const { return showMoreButton_; }
  QWidget* additionalShortcutsView() const { return additional_; }
  void toggleShowMore();

 private:
  std::map<WindowAction, TilingShortcutRecorder*> actionsToViews_;
  QPushButton* showMoreButton_;
  QWidget* additional_;
  std::unique_ptr<ShortcutPrefsModel> model_;
};

// The question which default shortcut set to use, with its two answers.
class WelcomeViewController : public QWidget {
  Q_OBJECT

 public:
  explicit WelcomeViewController(QWidget* parent = nullptr);
  QPushButton* recommendedButton() const { return recommended_; }
  QPushButton* classicButton() const { return classic_; }

 signals:
  void chosen(int response);

 private:
  QPushButton* recommended_;
  QPushButton* classic_;
};

// Runs the question modally (exec answers the response); closing the window counts as the
// recommended set.
class WelcomeWindowController : public QDialog {
  Q_OBJECT

 public:
  explicit WelcomeWindowController(QWidget* parent = nullptr);
  WelcomeViewController* content() const { return content_; }

  void selectRecommended() { done(welcome_response::recommended); }
  void selectClassic() { done(welcome_response::classic); }

 protected:
  // The close button and Escape.
  void reject() override;

 private:
  WelcomeViewController* content_;
};

}  // namespace lw
