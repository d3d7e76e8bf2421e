#pragma once
// Everything the main window's root view and its sidebar decide: the displayed workspaces, search,
// order, selection, rename, duplicate, delete confirmation, the detail pane and what happens when
// the window comes on screen. Qt-free; ContentView draws it. Main thread only.

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/browser_profile.h"
#include "store/save_result.h"
#include "store/workspace_sidebar_order_store.h"
#include "ui/main/open_main_window_handler.h"

namespace lw {

class Executor;
class ProfileManager;
class Settings;
class WhatsNewManager;
class WorkspaceLaunchService;
struct EnvVarMigrationBanner;

class ContentViewModel {
 public:
  struct Dependencies {
    ProfileManager& store;
    Settings& settings;
    Executor& mainExecutor;
    WorkspaceLaunchService& launcher;
    WhatsNewManager& whatsNew;
    // Asks the shell to open the capture window (the app state's capture flag).
    std::function<void()> showCaptureDialog;
    // Opens the Preferences window with no tab requested.
    std::function<void()> showPreferences;
    // The application's own window factory: opens a window of a scene. Never a view.
    OpenWindowAction openWindow;
    // Whether the usage-data question is ever asked: a build without an analytics server never
    // asks it, and What's New does not wait for it there.
    bool asksAboutUsageData = true;
  };

  static constexpr double kWhatsNewDelaySeconds = 0.8;

  // Reads the sidebar order file.
  explicit ContentViewModel(Dependencies deps);

  ProfileManager& store() const { return deps_.store; }
  Executor& executor() const { return deps_.mainExecutor; }

  // ---- view state ----
  const std::string& searchText() const { return searchText_; }
  void setSearchText(std::string text) { searchText_ = std::move(text); }
  const std::optional<Uuid>& renamingProfileId() const { return renamingProfileId_; }
  void setRenamingProfileId(std::optional<Uuid> id) { renamingProfileId_ = id; }
  const std::optional<BrowserProfile>& profileToDelete() const { return profileToDelete_; }
  const WorkspaceSidebarOrderStore& workspaceSidebarOrder() const { return order_; }

  // ---- derived ----
  std::vector<BrowserProfile> filteredProfiles() const;
  std::vector<Uuid> allProfileIDs() const;
  bool canReorder() const;
  bool canMoveWorkspace(const Uuid& id, int step) const;
  std::vector<QuickLink> selectedProfileQuickLinks() const;
  std::vector<ApplicationInfo> selectedProfileApplications() const;

  // ---- detail pane ----
  // A selected workspace the search hides is not shown in the detail either: the detail then says
  // that nothing matches, or that nothing listed is selected.
  enum class Detail { editor, noSelection, firstWorkspace, noSearchResults };
  Detail detail() const;
  // The search finds no workspace (and there are some).
  bool searchFindsNothing() const;
  // The selected workspace as the store holds it, when it exists.
  const BrowserProfile* selectedProfile() const;
  // The commands that change workspaces answer whether the change reached the disk.
  SaveResult createFirstWorkspaceManually();
  void captureCurrentSetup();

  // ---- sidebar commands ----
  // The user picked a row (or cleared the selection); written after the current update.
  void select(std::optional<Uuid> id);
  void launchWorkspace(const Uuid& id);
  void startRename(const Uuid& id) { renamingProfileId_ = id; }
  SaveResult rename(const Uuid& id, const std::string& name);
  SaveResult duplicate(const Uuid& id);
  void moveRows(const std::set<int>& positions, int destination);
  void moveStep(const Uuid& id, int step);
  void requestDelete(const Uuid& id);
  SaveResult newWorkspace();
  void openSettings();
  // Return in the list; true when handled.
  bool handleReturnKey();

  // ---- delete confirmation ----
  static constexpr const char* kDeleteTitle = "Delete Workspace";
  std::optional<std::string> deleteMessage() const;
  SaveResult confirmDelete();
  void cancelDelete();

  // ---- environment migration notice ----
  static constexpr const char* kMigrationTitle = "Larchwise reorganized";
  const std::optional<EnvVarMigrationBanner>& migrationBanner() const;
  void dismissMigrationBanner();

  // The window came on screen: installs the reopen action, schedules the What's New check.
  void onAppear();

  // A copy of the workspace as "Duplicate" adds it.
  static BrowserProfile duplicateOf(const BrowserProfile& profile);

 private:
  Dependencies deps_;
  std::string searchText_;
  std::optional<Uuid> renamingProfileId_;
  std::optional<BrowserProfile> profileToDelete_;
  WorkspaceSidebarOrderStore order_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
