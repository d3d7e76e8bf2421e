#pragma once
// The folders open in file-manager windows, as workspace folders with the window's frame.
// Which folder a window shows comes from a source: the file manager's FileManager1
// "OpenWindowsWithLocations" where it offers it; where none does, the capture says so.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "capture/capture_report.h"
#include "model/folder_item.h"
#include "platform/windows/window_system.h"

namespace lw {

class FileManager;
struct CaptureScreens;
namespace platform {
class RunningApplications;
}

class FolderWindowSource {
 public:
  virtual ~FolderWindowSource() = default;
  // The answer to "how many folder windows are open", as text; none when it cannot be asked
  // (the source records the unreadable warning when asking failed).
  virtual std::optional<std::string> windowCountText(CaptureReport& report) = 0;
  // The folder window `number` (from 1) shows, as text; none when it cannot be read.
  virtual std::optional<std::string> folderText(int number) = 0;
  // The top-left frames of the file manager's windows, in the same order as the numbers; none
  // for a window whose frame is not known.
  virtual std::vector<std::optional<Rect>> windowFrames() = 0;
};

class UnavailableFolderWindowSource final : public FolderWindowSource {
 public:
  std::optional<std::string> windowCountText(CaptureReport& report) override;
  std::optional<std::string> folderText(int) override { return std::nullopt; }
  std::vector<std::optional<Rect>> windowFrames() override { return {}; }
};

// Said when file-manager windows are open and none of them tells its folder: the workspace may lack
// folders the user expects.
inline constexpr const char* kOpenFoldersUnreadableWarning =
    "The open folders could not be read: no file manager on this computer tells which folders its windows "
    "show. Add folders to the workspace by hand.";
// Said once, as a note, when no file manager tells its folders and none of its windows is open.
inline constexpr const char* kOpenFoldersNotToldNote =
    "Open folders aren\u2019t captured on this desktop: its file manager doesn\u2019t tell which folders its "
    "windows show. You can add folders to a workspace by hand.";

// The file manager's own account of its windows: one folder per window (the first local folder it
// shows), and the frame of the window of the file manager's process titled like that folder.
class FileManagerFolderWindowSource final : public FolderWindowSource {
 public:
  // `apps` tells whether a window on screen is a file manager's; `noteGiven` is shared by the
  // captures of one run, so the note about untold folders comes once.
  FileManagerFolderWindowSource(FileManager& fileManager, const platform::WindowSystem& windows,
                                const platform::RunningApplications* apps = nullptr,
                                std::shared_ptr<std::atomic<bool>> noteGiven = nullptr);
  std::optional<std::string> windowCountText(CaptureReport& report) override;
  std::optional<std::string> folderText(int number) override;
  std::vector<std::optional<Rect>> windowFrames() override;

 private:
  bool fileManagerWindowOpen() const;

  FileManager& fileManager_;
  const platform::WindowSystem& windows_;
  const platform::RunningApplications* apps_;
  std::shared_ptr<std::atomic<bool>> noteGiven_;
  std::int32_t ownerPid_ = 0;
  std::vector<std::filesystem::path> folders_;
};

// The file manager's window (of one of `owners`) titled like each folder, front to back, each window
// at most once; none where no window has the folder's title.
std::vector<std::optional<platform::WindowNumber>> fileManagerWindowsOfFolders(
    const platform::WindowSystem& windows, const std::set<pid_t>& owners,
    const std::vector<std::filesystem::path>& folders);

// One folder per folder window, in window order; windows that show no folder are skipped and
// recorded once as unreadable.
std::vector<FolderItem> captureFileManagerFolders(FolderWindowSource& source, const CaptureScreens& screens,
                                                  CaptureReport& report);

}  // namespace lw
