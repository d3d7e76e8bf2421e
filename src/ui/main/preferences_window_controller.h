#pragma once
// The one owner of the Preferences window: opens it (optionally at a settings tab), brings it back
// when it exists, and forgets it when it closes; beside it, bringing the main window back. Qt-free:
// the windows come through the two interfaces below. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/settings/settings_tab.h"

namespace lw {

class Executor;
class NotificationCenter;

// One Preferences window, as the factory built it.
class PreferencesWindow {
 public:
  virtual ~PreferencesWindow() = default;
  // Shows it, raises it and asks for the focus (the window manager may refuse the focus).
  virtual void makeKeyAndOrderFront() = 0;
  virtual void close() = 0;
};

class PreferencesWindowFactory {
 public:
  virtual ~PreferencesWindowFactory() = default;
  // A new window titled "Preferences" around a new settings view, content 900 × 600, centred;
  // `willClose` runs whenever it closes, however it closes.
  virtual std::unique_ptr<PreferencesWindow> makeWindow(std::function<void()> willClose) = 0;
};

// The application's windows, in the order the toolkit lists them.
class ApplicationWindows {
 public:
  struct Window {
    std::string title;
    bool canBecomeMain = false;  // a normal window, not a dialog, panel or popup
  };
  virtual ~ApplicationWindows() = default;
  // The desktop has no hidden applications: brings back the application's minimised windows.
  virtual void unhide() = 0;
  virtual void activate() = 0;
  virtual std::vector<Window> windows() = 0;
  // The window at this position of the last `windows()`.
  virtual void makeKeyAndOrderFront(std::size_t index) = 0;
};

class PreferencesWindowController {
 public:
  static constexpr const char* kSelectTabNotification = "larchwise.preferences.selectTab";
  static constexpr const char* kMainWindowTitle = "Larchwise";
  static constexpr const char* kMainSceneID = "main";

  struct Dependencies {
    PreferencesWindowFactory& factory;
    ApplicationWindows& application;
    NotificationCenter& notifications;
    Executor& mainExecutor;
    // The app state's pending settings tab.
    std::function<void(SettingsTab)> setSettingsInitialTab;
    // The shell's own "new main window": the last way back to the main window, in this process.
    std::function<void()> openNewMainWindow;
  };

  explicit PreferencesWindowController(Dependencies deps);
  ~PreferencesWindowController();
  PreferencesWindowController(const PreferencesWindowController&) = delete;
  PreferencesWindowController& operator=(const PreferencesWindowController&) = delete;

  // Opens or fronts the Preferences window; with a tab, the settings view shows that tab.
  void showPreferences(std::optional<SettingsTab> tab = std::nullopt);
  // Fronts the window titled "Larchwise", else asks the installed reopen action for "main", else
  // the shell's new main window.
  void showMainWindow();
  // The settings view's Escape: closes the held window on the executor's next turn, if any.
  void closeWindowLater();

  bool hasWindow() const { return window_ != nullptr; }

 private:
  void windowWillClose();

  Dependencies deps_;
  std::unique_ptr<PreferencesWindow> window_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
