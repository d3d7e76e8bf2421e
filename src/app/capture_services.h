#pragma once
// Everything the capture window needs, wired once over the application's platform layers: the
// one "larchwise.capture" queue, the profile detector (over the shell's one companion bridge), the capture of the whole
// setup, the result notice, and the factory of the window's content.

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "base/files.h"

namespace lw {

class AnalyticsService;
class AppState;
class Clock;
class CurrentSetupCapture;
class Executor;
class FileManager;
class FirefoxCaptureBridge;
class MonitorManager;
class ProfileManager;
class Settings;
struct ApplicationInfo;
struct CapturedSetup;
namespace platform {
class DesktopSystem;
class DisplaySource;
class ProcessTable;
class RunningApplications;
class UrlOpener;
class WindowSystem;
}  // namespace platform

class CaptureServices {
 public:
  struct Dependencies {
    Settings& settings;
    Clock& clock;
    Executor& mainExecutor;
    Executor& worker;  // opens the add-on page off the main thread
    files::XdgDirs dirs;
    AnalyticsService& analytics;
    MonitorManager& monitors;
    platform::DisplaySource& displays;
    platform::WindowSystem& windows;
    platform::DesktopSystem& desktops;
    platform::RunningApplications& apps;
    platform::ProcessTable& processTable;
    platform::UrlOpener& urlOpener;
    ProfileManager& store;
    // The process's one companion bridge, shared with the launch's open-tab check.
    FirefoxCaptureBridge& companionBridge;
    // Hands the shipped companion file to Firefox, which asks the user to add it.
    std::function<void(const std::filesystem::path&)> openInFirefox = {};
    // Tells which folders the file manager's windows show; none: the capture says it cannot.
    FileManager* fileManager = nullptr;
  };

  explicit CaptureServices(Dependencies deps);
  ~CaptureServices();

  // A fresh capture window content; `isShown` and `requestClose` are the shell's capture request.
  std::unique_ptr<QWidget> makeView(std::function<bool()> isShown, std::function<void()> requestClose);
  // The whole capture, synchronously on the calling thread (the capture queue).
  CapturedSetup captureCurrentSetup(const std::string& name, bool includeFirefoxTabs);
  // The running applications a workspace may hold; on a worker, never waited for on the main thread.
  std::vector<ApplicationInfo> collectOpenDocumentsOfRunningApps();
  FirefoxCaptureBridge& firefoxBridge();
  Executor& captureQueue();

 private:
  struct Parts;
  Dependencies deps_;
  std::unique_ptr<Parts> parts_;
};

}  // namespace lw
