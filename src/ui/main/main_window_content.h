#pragma once
// What the main window shows: the recovery screen while the workspace files failed to load,
// otherwise the workspace list and detail (`ContentView`).

#include <functional>
#include <memory>

#include "ui/main/open_main_window_handler.h"
#include "ui/main/whats_new_sheet.h"

class QWidget;

namespace lw {

class Executor;
class DeeplinkLauncher;
class FileManager;
class MonitorManager;
class ProfileManager;
class Settings;
class WhatsNewManager;
class WorkspaceDetailFactory;
class WorkspaceLaunchService;

// What the main window's views are built with; every reference outlives the views.
struct MainWindowServices {
  ProfileManager& store;
  FileManager& fileManager;
  MonitorManager& monitors;
  Settings& settings;
  Executor& main;
  WorkspaceLaunchService& launcher;
  WhatsNewManager& whatsNew;
  std::function<void()> quit;
  std::function<void()> requestCapture;       // asks for the capture window
  std::function<void()> showPreferences;      // the settings window, no tab asked for
  OpenWindowAction openWindow;                // opens the window of a scene ("main")
  DeeplinkLauncher& deeplinks;                // opens the quick links
  WorkspaceDetailFactory* editors = nullptr;  // the workspace editor; read-only summaries without one
  WhatsNewSheetFactory makeWhatsNewSheet;     // none presents no sheet
  // The build asks the usage-data question, which What's New waits for on a first run.
  bool asksAboutUsageData = true;
};

// The workspace list and detail.
std::unique_ptr<QWidget> makeContentView(const MainWindowServices& services);

// Chosen anew whenever the store's load status changes.
std::unique_ptr<QWidget> makeMainWindowContent(const MainWindowServices& services);

}  // namespace lw
