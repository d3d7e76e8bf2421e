#pragma once
// Opens a workspace's folders in the file manager and puts each folder's window at its saved frame.
// A folder the file manager already shows (as it tells through FileManager1) is moved to its frame
// instead of opened again; two entries for the same folder are opened once.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/geometry.h"
#include "launch/log_numbers.h"
#include "model/browser_profile.h"
#include "platform/windows/window_system.h"

namespace lw {

class FileManager;
namespace platform {
class RunningApplications;
}

// The candidates to open (indices, in order) and those a window already shows (index -> window index).
struct FileManagerWindowMatch {
  std::vector<std::size_t> toOpen;
  std::map<std::size_t, std::size_t> alreadyOpen;
  bool operator==(const FileManagerWindowMatch&) const = default;
};

class FileManagerFolders {
 public:
  struct Dependencies {
    FileManager& fileManager;
    platform::WindowSystem& windows;
    const platform::RunningApplications& running;
    Clock& clock;
    std::function<double()> primaryScreenHeight;
    // The home folder, written "~" in what the user reads (empty: paths as they are).
    std::filesystem::path home;
  };

  // What became of one folder of the launch.
  struct FolderVerdict {
    enum class Kind {
      opened,       // the file manager was asked to show it; no frame to give its window
      alreadyOpen,  // its window was on screen already; no frame to give it
      placed,       // its window has its saved frame
      noWindow,     // no window of it was found to give the saved frame
      offTarget,    // its window did not take the saved frame
      failed,       // it could not be opened: `sentence` says why
    };
    std::string name;  // the folder's path, "~/…" under the home folder
    Kind kind = Kind::opened;
    std::string sentence;
    bool operator==(const FolderVerdict&) const = default;
  };
  enum class FrameResult { restored, offTarget, noWindow };

  explicit FileManagerFolders(Dependencies deps);

  // Blocks its (worker) thread while windows appear: at most about 4 s per folder with a saved frame.
  // Not for two threads at once. Answers a verdict for each enabled folder, in the workspace's order.
  std::vector<FolderVerdict> openFileManagerFolders(const BrowserProfile& workspace);
  // The path with the home folder written "~".
  std::string displayPath(const std::string& path) const;

  // "<device>:<inode>", or nothing when the path cannot be read.
  static std::optional<std::string> folderIdentityKey(const std::string& path);
  // Dots resolved, trailing "/" removed while longer than one character.
  static std::string normalizedFolderPath(const std::string& path);
  // `windowPaths` holds each window's folder, "?" when unknown. A candidate whose folder an earlier
  // candidate already has is skipped altogether.
  static FileManagerWindowMatch matchOpenFileManagerWindows(const std::vector<std::string>& candidatePaths,
                                                            const std::vector<std::string>& windowPaths);

  // (title, window) for a window the window manager manages as one; the title is empty when unset.
  std::optional<std::pair<std::string, platform::WindowNumber>> titledWindow(platform::WindowNumber window) const;

  // Waits for the file manager's window titled like the folder and gives it the saved frame.
  FrameResult restoreFrontFileManagerWindowFrame(const FolderItem& folder, const Rect& savedFrame);
  // `savedFrame` is in screen coordinates (bottom-left origin); logs and answers whether it landed.
  bool applyFileManagerWindowFrame(platform::WindowNumber window, const std::string& name, const Rect& savedFrame);

 private:
  // The processes whose windows are the file manager's.
  std::set<pid_t> fileManagerOwners() const;

  Dependencies deps_;
  pid_t ownerPid_ = 0;  // the process that owns FileManager1, as last told
};

}  // namespace lw
