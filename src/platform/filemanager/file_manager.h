#pragma once
// Showing a file to the user in the desktop's file manager, and which folders its windows show.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

class Executor;

// The file manager's open windows as it tells them (FileManager1 "OpenWindowsWithLocations").
struct OpenFolderWindows {
  std::int32_t ownerPid = 0;  // the process that owns the windows; 0 when none runs
  // Per window, the folders it shows (tabs and panes), in the file manager's order.
  std::vector<std::vector<std::filesystem::path>> windows;
  bool operator==(const OpenFolderWindows&) const = default;
};

class FileManager {
 public:
  virtual ~FileManager() = default;
  // Opens a file-manager window with the file selected; where no file manager answers, opens the
  // file's folder instead. Returns at once; failures are logged.
  virtual void revealFile(const std::filesystem::path& file) = 0;
  // Opens a file-manager window on each folder (absolute paths); where no file manager answers,
  // each folder goes to the desktop's folder handler. Returns at once; failures are logged.
  virtual void showFolders(const std::vector<std::filesystem::path>& folders) = 0;
  // The folders the file manager's windows show; nothing when no file manager here tells. Waits
  // for the answer (a few seconds at most): call it off the main thread.
  virtual std::optional<OpenFolderWindows> openFolderWindows() = 0;
};

// The file: URI of an absolute path, every byte outside the unreserved set and "/" percent-encoded
// (commas too, so the URI can stand in a comma-separated argument).
std::string fileURI(const std::filesystem::path& absolute);

// The freedesktop FileManager1 ShowItems call, as a dbus-send argument vector.
std::vector<std::string> showItemsCommand(const std::filesystem::path& file);
// Opening the file's folder with the desktop's handler.
std::vector<std::string> openFolderCommand(const std::filesystem::path& file);
// The freedesktop FileManager1 ShowFolders call for absolute folders, as a dbus-send argument vector.
std::vector<std::string> showFoldersCommand(const std::vector<std::filesystem::path>& folders);
// Reading FileManager1's "OpenWindowsWithLocations", as a dbus-send argument vector.
std::vector<std::string> openWindowsWithLocationsCommand();
// Asking the bus for the process that owns FileManager1, and for the names it can start.
std::vector<std::string> fileManagerOwnerCommand();
std::vector<std::string> activatableNamesCommand();
// dbus-send's printed reply of "OpenWindowsWithLocations" (a{sas}): each window's locations, in
// order; nothing when the text is not such a reply.
std::optional<std::vector<std::vector<std::string>>> parseOpenWindowsReply(std::string_view printed);
// The strings of a printed reply, in order (`string "…"` lines).
std::vector<std::string> printedReplyStrings(std::string_view printed);
// The absolute path of a file: URI on this computer (an empty or "localhost" host), percent-decoded;
// nothing for any other URI.
std::optional<std::filesystem::path> pathOfFileURI(std::string_view uri);

namespace platform {
class ProcessRunner;
class WindowSystem;
struct WindowListEntry;
}  // namespace platform

// The told windows that are really on screen. A file manager keeps a window it just closed in its
// list for a while, so each told window needs a window of the owner among `managed` (the window
// manager's list) titled like its first folder. A told window that no title names stays only while
// the owner has windows that no folder's title names, one for each (a file manager may title its
// windows otherwise). With no owner known, nothing can be checked and all stay.
OpenFolderWindows withoutClosedWindows(const OpenFolderWindows& told,
                                       const std::vector<platform::WindowListEntry>& managed);

// The session's file manager over D-Bus, falling back to the desktop's folder handler. The calls
// can wait for a file manager to start, so they run on `worker` (a serial queue, never the main
// thread), which must outlive the file manager's tasks. With `windows`, the open folders it tells
// are checked against the windows on screen (`withoutClosedWindows`).
std::unique_ptr<FileManager> makeDesktopFileManager(platform::ProcessRunner& runner, Executor& worker,
                                                    const platform::WindowSystem* windows = nullptr);

// Records what was revealed, for tests.
class FakeFileManager final : public FileManager {
 public:
  void revealFile(const std::filesystem::path& file) override { revealed.push_back(file); }
  void showFolders(const std::vector<std::filesystem::path>& folders) override {
    shown.insert(shown.end(), folders.begin(), folders.end());
  }
  std::optional<OpenFolderWindows> openFolderWindows() override { return openWindows; }
  std::vector<std::filesystem::path> revealed;
  std::vector<std::filesystem::path> shown;
  std::optional<OpenFolderWindows> openWindows;
};

}  // namespace lw
