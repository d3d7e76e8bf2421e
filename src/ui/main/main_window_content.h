#pragma once
// What the main window shows: the recovery screen while the workspace files failed to load,
// otherwise the workspace list and detail (`ContentView`).

#include <functional>
#include <memory>

class QWidget;

namespace lw {

class FileManager;
class MonitorManager;
class ProfileManager;

// What the main window's views are built with; every reference outlives the views.
struct MainWindowServices {
  ProfileManager& store;
  FileManager& fileManager;
  MonitorManager& monitors;
  std::function<void()> quit;
  std::function<void()> requestCapture;  // asks for the capture window
};

// The workspace list and detail.
std::unique_ptr<QWidget> makeContentView(const MainWindowServices& services);

// Chosen anew whenever the store's load status changes.
std::unique_ptr<QWidget> makeMainWindowContent(const MainWindowServices& services);

}  // namespace lw
