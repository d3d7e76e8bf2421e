#pragma once
// The tray icon and its menu, rebuilt from the menu model at every opening and whenever the
// workspace list or selection changes, and the owner of the capture panel: it opens whenever
// AppState's capture request turns true and closes when it turns false.

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/observers.h"

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace lw {

class AppState;
class ProfileManager;
struct BrowserProfile;

class StatusBarManager final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kCaptureWidth = 480;
  static constexpr int kCaptureHeight = 320;

  struct Dependencies {
    ProfileManager& store;
    AppState& appState;
    // Builds the capture view; empty while the build has none.
    std::function<std::unique_ptr<QWidget>()> makeCaptureView;
    std::function<void(const BrowserProfile&)> activateWorkspace;
    std::function<void()> showPreferences;
    std::function<void()> showMainWindow;
    std::function<void()> sendFeedback;
    std::function<bool()> feedbackAvailable;  // empty: always
    std::function<void()> quit;
    // False in tests and where the desktop has no tray.
    bool showTrayIcon = true;
  };

  explicit StatusBarManager(Dependencies deps);
  ~StatusBarManager() override;

  // Whether the desktop shows tray icons; without one the main window is the way in.
  bool trayAvailable() const { return trayAvailable_; }
  QMenu* menu() const { return menu_.get(); }
  void rebuildMenu();

  QWidget* captureWindow() const { return captureWindow_; }
  void showCapturePanel();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void closeCapturePanel();

  Dependencies deps_;
  std::unique_ptr<QMenu> menu_;
  QSystemTrayIcon* tray_ = nullptr;
  bool trayAvailable_ = false;
  QPointer<QWidget> captureWindow_;
  Subscription captureSubscription_;
  Subscription storeChanges_;
  bool menuRebuildPending_ = false;
};

}  // namespace lw
