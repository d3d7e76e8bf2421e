#pragma once
// The Preferences window and the application's window list over Qt widgets, and the controller
// wired with them: what the shell creates once.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/main/preferences_window_controller.h"

namespace lw {

// Top-level widgets; "unhide" restores the minimised ones.
class QtApplicationWindows final : public ApplicationWindows {
 public:
  void unhide() override;
  void activate() override;
  std::vector<Window> windows() override;
  void makeKeyAndOrderFront(std::size_t index) override;

  static bool canBecomeMain(const QWidget& widget);
  // Restores, shows, raises and asks for the focus.
  static void bringToFront(QWidget& widget);

 private:
  std::vector<QPointer<QWidget>> listed_;
  QPointer<QWidget> fronted_;
};

// Builds the window around the content that `makeContent` gives.
class QtPreferencesWindowFactory final : public PreferencesWindowFactory {
 public:
  static constexpr const char* kTitle = "Preferences";
  static constexpr int kWidth = 900;
  static constexpr int kHeight = 600;

  explicit QtPreferencesWindowFactory(std::function<QWidget*()> makeContent) : makeContent_(std::move(makeContent)) {}
  std::unique_ptr<PreferencesWindow> makeWindow(std::function<void()> willClose) override;

 private:
  std::function<QWidget*()> makeContent_;
};

// The shell's one controller with the Qt windows around the settings view.
class QtPreferences {
 public:
  struct Dependencies {
    NotificationCenter& notifications;
    Executor& mainExecutor;
    std::function<void(SettingsTab)> setSettingsInitialTab;
    std::function<void()> openNewMainWindow;
    // A new settings view; `closeWindow` closes the window that will hold it.
    std::function<QWidget*(std::function<void()> closeWindow)> makeSettingsView;
  };

  explicit QtPreferences(Dependencies deps);
  PreferencesWindowController& controller() { return *controller_; }

 private:
  QtApplicationWindows windows_;
  std::unique_ptr<QtPreferencesWindowFactory> factory_;
  std::unique_ptr<PreferencesWindowController> controller_;
};

}  // namespace lw
