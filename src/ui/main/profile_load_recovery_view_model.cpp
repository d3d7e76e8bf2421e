/*
 * Turns a load error into the texts and commands of the recovery screen, with every outside effect
 * passed in as an action. What is said about a backup, its file name and revealing it all depend
 * on one lookup, so they cannot disagree. Starting empty is guarded by a flag: a request raises
 * it, and confirming or cancelling lowers it.
 */
#include "ui/main/profile_load_recovery_view_model.h"

#include "platform/filemanager/file_manager.h"
#include "store/profile_manager.h"

namespace lw {

ProfileLoadRecoveryViewModel::ProfileLoadRecoveryViewModel(std::optional<ProfileLoadError> error, Actions actions)
    : error_(std::move(error)), actions_(std::move(actions)) {}

// The model keeps its own copy of the error as it is now, so a later load does not alter its
// texts. The store and the file manager are captured by reference and must outlive the model.
ProfileLoadRecoveryViewModel ProfileLoadRecoveryViewModel::forStore(ProfileManager& store, FileManager& fileManager,
                                                                    std::function<void()> quit) {
  return ProfileLoadRecoveryViewModel(
      store.lastProfileLoadError(),
      Actions{[&store] { store.startWithEmptyProfiles(); }, std::move(quit),
              [&fileManager](const std::filesystem::path& file) { fileManager.revealFile(file); }});
}

std::string ProfileLoadRecoveryViewModel::message() const {
  if (!error_) return "Larchwise could not decode your workspace data.";
  return error_->errorDescription();
}

std::string ProfileLoadRecoveryViewModel::details() const {
  const std::string opening =
      "Larchwise detected that a workspace file exists on disk but could not be read. To prevent data loss, startup "
      "has been paused";
  if (backupLocation())
    return opening + " and a timestamped backup was saved in the same folder as your workspace data.";
  return opening + " and the file has been left untouched.";
}

// Only a decode failure with existing data can report a backup; no error, or one of another kind,
// gives nothing.
std::optional<std::filesystem::path> ProfileLoadRecoveryViewModel::backupLocation() const {
  if (!error_ || error_->kind() != ProfileLoadError::Case::decodeFailedWithExistingData) return std::nullopt;
  return error_->backupURL();
}

std::optional<std::string> ProfileLoadRecoveryViewModel::backupFileName() const {
  auto location = backupLocation();
  if (!location) return std::nullopt;
  // Only the last path component is kept: "/a/b.json" gives "b.json".
  return location->filename().string();
}

void ProfileLoadRecoveryViewModel::showBackup() {
  if (auto location = backupLocation(); location && actions_.revealFile) actions_.revealFile(*location);
}

void ProfileLoadRecoveryViewModel::requestStartWithEmptyProfiles() {
  if (canStartWithEmptyProfiles()) showingEmptyConfirmation_ = true;
}

void ProfileLoadRecoveryViewModel::confirmStartWithEmptyProfiles() {
  if (!showingEmptyConfirmation_) return;
  // The flag is lowered before the action runs, so a second confirmation, even one made during the
  // action, does nothing.
  showingEmptyConfirmation_ = false;
  if (actions_.startWithEmptyProfiles) actions_.startWithEmptyProfiles();
}

void ProfileLoadRecoveryViewModel::cancelStartWithEmptyProfiles() { showingEmptyConfirmation_ = false; }

void ProfileLoadRecoveryViewModel::quit() {
  if (actions_.quit) actions_.quit();
}

}  // namespace lw
