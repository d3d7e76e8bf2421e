#pragma once
// Where the workspace files live, and the file-level steps of loading them: the data folder, the
// move of the legacy data folder, whole-file reads that refuse empty files, and the backup copy of a
// file that could not be decoded.

#include <filesystem>
#include <optional>
#include <string>

#include "base/date.h"
#include "base/result.h"

namespace lw {

namespace files {
struct XdgDirs;
}

inline constexpr const char* kSyncableProfilesFileName = "syncable_profiles.json";
inline constexpr const char* kDeviceOverlayFileName = "device_overlay.json";
inline constexpr const char* kLegacyProfilesFileName = "profiles.json";
inline constexpr const char* kSidebarOrderFileName = "workspace_sidebar_order_v1.json";

// The largest workspace file that is loaded or written: 64 MB, some ten thousand rich workspaces.
// A larger file is kept (with a backup) and refused with a message that says so; a save that
// would exceed it fails.
inline constexpr std::size_t kMaxWorkspaceFileBytes = 64u * 1024 * 1024;

// Every folder the store touches, injectable so that tests run on temporary folders.
struct ProfileStorePaths {
  // The user's application-data folder ($XDG_DATA_HOME); the data folder lives inside it.
  std::filesystem::path applicationSupport;
  // The folder under which an older sandboxed build kept its container. Linux has none, so the
  // container import finds nothing unless a folder is given.
  std::optional<std::filesystem::path> libraryFolder;

  static ProfileStorePaths fromXdg(const files::XdgDirs& dirs);

  // "Larchwise" in the application-data folder; computing it creates nothing.
  std::filesystem::path appDataDirectory() const { return applicationSupport / "Larchwise"; }
  // The user's sidebar order, read by the main window and the menu.
  std::filesystem::path sidebarOrderFile() const { return appDataDirectory() / kSidebarOrderFileName; }
  // The data folder of an older version, moved into place when the data folder is missing.
  std::filesystem::path legacyDataDirectory() const { return applicationSupport / "Ostrovane"; }
  // The legacy single file as the former sandboxed build wrote it.
  std::optional<std::filesystem::path> containerProfilesFile() const;
};

// Moves the legacy data folder to the data folder's place when only the legacy one exists.
// Errors are ignored: the following read or write reports its own.
void migrateLegacyDataFolder(const ProfileStorePaths& paths);

// The data folder, created (after the legacy move) when nothing exists at its path.
std::filesystem::path storageDirectory(const ProfileStorePaths& paths);

// Copies the file to "<stem>.decode-failed-<UTC time with '-' for ':'>[.<ext>]" beside it and
// returns the copy's path. An existing file of that name fails the copy. Copies are private (0600):
// workspace files can hold secret values.
Result<std::filesystem::path> backUpUnreadableFile(const std::filesystem::path& file, Date now);

// An earlier backup with the same bytes when there is one; else backUpUnreadableFile, then, when
// that fails, one more try under a unique name. None when no copy exists afterwards.
std::optional<std::filesystem::path> backUpUnreadableFileSafely(const std::filesystem::path& file, Date now);

// The whole file, never empty. Throws ProfileLoadError: fileUnreadable when it cannot be read (no
// copy made); decodeFailedWithExistingData when it is empty (after a backup copy).
std::string readProfileFileData(const std::filesystem::path& file, Date now);

}  // namespace lw
