#pragma once
// The tray icon and its menu, built from the menu model when it is about to open after the workspace
// list changed (with a tray shown, also once the change is done: some hosts never announce the
// opening); a new selection only moves the check mark. Also the owner of the capture panel: it opens
// whenever AppState's capture request turns true and closes when it turns false.

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/observers.h"
#include "base/uuid.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace lw {

class AppState;
class ProfileManager;
struct BrowserProfile;
struct WorkspaceMenuIcon;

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
  // Whether the menu waits for its next opening to show the current workspace list.
  bool menuStale() const { return menuStale_; }
  void rebuildMenu();

  QWidget* captureWindow() const { return captureWindow_; }
  void showCapturePanel();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void closeCapturePanel();
  void markSelection();
  QIcon menuIcon(const WorkspaceMenuIcon& icon);
  QIcon fixedIcon(const std::string& symbol);

  Dependencies deps_;
  std::unique_ptr<QMenu> menu_;
  QSystemTrayIcon* tray_ = nullptr;
  bool trayAvailable_ = false;
  QPointer<QWidget> captureWindow_;
  Subscription captureSubscription_;
  Subscription storeChanges_;
  bool menuRebuildPending_ = false;
  bool menuStale_ = true;
  std::vector<std::pair<Uuid, QAction*>> workspaceActions_;  // the menu's, while it is current
  QHash<QString, QIcon> iconCache_;
};

}  // namespace lw
