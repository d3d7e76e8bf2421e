#pragma once
// What the recovery screen shows and does while the workspace files failed to load. Qt-free; the
// widget only draws it and forwards clicks.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "store/profile_load_status.h"

namespace lw {

class FileManager;
class ProfileManager;

class ProfileLoadRecoveryViewModel {
 public:
  struct Actions {
    std::function<void()> startWithEmptyProfiles;
    std::function<void()> quit;
    std::function<void(const std::filesystem::path&)> revealFile;
  };

  ProfileLoadRecoveryViewModel(std::optional<ProfileLoadError> error, Actions actions);
  // The screen over the store's failed load: starting empty goes to the store, the backup is shown
  // through the desktop's file manager. Both must outlive the model.
  static ProfileLoadRecoveryViewModel forStore(ProfileManager& store, FileManager& fileManager,
                                               std::function<void()> quit);

  static constexpr const char* kTitle = "Workspace Data Could Not Be Loaded";

  std::string message() const;
  std::string details() const;
  // The backup copy; only a copy that was actually made is ever named.
  std::optional<std::filesystem::path> backupLocation() const;
  std::optional<std::string> backupFileName() const;

  bool canShowBackup() const { return backupLocation().has_value(); }
  // Starting empty lets the next save replace the workspace files, so it is offered only while
  // their content is safe in a backup.
  bool canStartWithEmptyProfiles() const { return canShowBackup(); }

  bool showingEmptyConfirmation() const { return showingEmptyConfirmation_; }

  void showBackup();
  void requestStartWithEmptyProfiles();
  void confirmStartWithEmptyProfiles();
  void cancelStartWithEmptyProfiles();
  void quit();

 private:
  std::optional<ProfileLoadError> error_;
  Actions actions_;
  bool showingEmptyConfirmation_ = false;
};

}  // namespace lw
