#pragma once
// The four app-wide shortcuts that act only while a window of ours is active: new workspace, open
// settings, hide, quit. Each is a QShortcut in the application's context on the host window,
// built from its stored shortcut and built again whenever the settings change.

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "base/observers.h"

class QShortcut;
class QWidget;

namespace lw {

class Executor;
class Settings;

class ApplicationShortcuts : public QObject {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> newWorkspace;
    std::function<void()> openSettings;
    std::function<void()> hideWindows;
    std::function<void()> quit;
  };

  // `host` stays the shortcuts' parent; while it is hidden they do not fire.
  ApplicationShortcuts(Settings& settings, Executor& main, QWidget& host, Actions actions);
  ~ApplicationShortcuts() override;

  void rebuild();
  const std::vector<QPointer<QShortcut>>& shortcuts() const { return shortcuts_; }

 private:
  Settings& settings_;
  Executor& main_;
  QPointer<QWidget> host_;
  Actions actions_;
  std::vector<QPointer<QShortcut>> shortcuts_;
  bool rebuildPending_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Subscription changes_;
};

}  // namespace lw
