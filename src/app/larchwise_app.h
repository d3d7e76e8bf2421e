#pragma once
// The application: creates every shared service once, in start-up order, with the real platform
// backends, and runs the start-up sequence. The only place that wires concrete backends.

#include <QObject>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/observers.h"
#include "sync/sync_app_delegate.h"

class QWidget;

namespace lw {

class MainWindow;
class StatusBarManager;

class LarchwiseApp final : public QObject, public AppShellHooks {
  Q_OBJECT

 public:
  struct Options {
    std::map<std::string, std::string> environment;
  };

  explicit LarchwiseApp(Options options);
  ~LarchwiseApp() override;

  // The rest of the start after the constructor's sequence: the delegate's launch steps, then the
  // URLs the process was started with.
  void finishLaunching(const std::vector<std::string>& urls);
  // After the event loop ended: the work already handed to the shell's queue runs to its end
  // instead of being dropped with the queue.
  void finishPendingWork();
  // URLs handed over by a later process; none brings the main window forward.
  void openURLs(const std::vector<std::string>& urls);

  MainWindow& mainWindow();
  void showMainWindow();

  // AppShellHooks
  bool anyWindowVisible() const override;
  void orderOutWindows(const std::string& title) override;
  void routeURL(const std::string& url) override;

 private:
  struct Services;
  void handleCaptureSetupHotkey();
  void focusApplication();
  void scheduleAnalyticsOptInPrompt();
  void showStartWindows();
  void buildSettings();
  void buildWindows();
  void buildOnboarding();
  // The app-wide hide shortcut: every window goes, the tray icon stays.
  void hideAllWindows();
  // Closing the main window quits only without a tray and without a hotkey to serve.
  bool quitsWithTheMainWindow();
  static constexpr const char* kNoTrayNoticeKey = "noTrayNoticeShown";

  std::unique_ptr<Services> s_;
};

}  // namespace lw
