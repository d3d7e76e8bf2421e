#pragma once
// The main window: titled "Larchwise" (found by that title across the application), at least
// 800 × 600, its content chosen anew when the store's load status changes, and the menu commands.

#include <QMainWindow>
#include <functional>

#include "base/observers.h"
#include "ui/main/main_window_content.h"

class QAction;

namespace lw {

class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "Larchwise";
  static constexpr int kMinimumWidth = 800;
  static constexpr int kMinimumHeight = 600;
  // The window's size and position as the user left them (Qt's geometry bytes).
  static constexpr const char* kGeometryKey = "mainWindowGeometry";

  struct Commands {
    std::function<void()> newProfile;
    std::function<void()> captureSetup;  // empty while the capture window cannot be built
    std::function<void()> showSettings;
    std::function<void()> quit;
  };

  MainWindow(MainWindowServices services, Commands commands);
  ~MainWindow() override;

  // Asked when the window closes: true quits the application. Without a tray it quits unless
  // hotkeys keep it useful in the background; empty never quits.
  void setQuitOnClose(std::function<bool()> quit) { quitOnClose_ = std::move(quit); }
  void rebuildContent();
  // A strip above the content that stays while the content is rebuilt (the sync notice); the window
  // takes it.
  void setBanner(QWidget* banner);

  QAction* newProfileAction() const { return newProfile_; }
  QAction* captureAction() const { return capture_; }
  QAction* settingsAction() const { return settings_; }
  QAction* checkForUpdatesAction() const { return checkForUpdates_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void buildMenus();
  void saveWindowGeometry();

  MainWindowServices services_;
  Commands commands_;
  std::function<bool()> quitOnClose_;
  QWidget* root_ = nullptr;  // the central widget: the banner, then the content
  QWidget* content_ = nullptr;
  Subscription storeChanges_;
  QAction* newProfile_ = nullptr;
  QAction* capture_ = nullptr;
  QAction* settings_ = nullptr;
  QAction* checkForUpdates_ = nullptr;
};

}  // namespace lw
