#pragma once
// Showing a file to the user in the desktop's file manager.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lw {

class Executor;

class FileManager {
 public:
  virtual ~FileManager() = default;
  // Opens a file-manager window with the file selected; where no file manager answers, opens the
  // file's folder instead. Returns at once; failures are logged.
  virtual void revealFile(const std::filesystem::path& file) = 0;
  // Opens a file-manager window on each folder (absolute paths); where no file manager answers,
  // each folder goes to the desktop's folder handler. Returns at once; failures are logged.
  virtual void showFolders(const std::vector<std::filesystem::path>& folders) = 0;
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

namespace platform {
class ProcessRunner;
}
// The session's file manager over D-Bus, falling back to the desktop's folder handler. The calls
// can wait for a file manager to start, so they run on `worker` (a serial queue, never the main
// thread), which must outlive the file manager's tasks.
std::unique_ptr<FileManager> makeDesktopFileManager(platform::ProcessRunner& runner, Executor& worker);

// Records what was revealed, for tests.
class FakeFileManager final : public FileManager {
 public:
  void revealFile(const std::filesystem::path& file) override { revealed.push_back(file); }
  void showFolders(const std::vector<std::filesystem::path>& folders) override {
    shown.insert(shown.end(), folders.begin(), folders.end());
  }
  std::vector<std::filesystem::path> revealed;
  std::vector<std::filesystem::path> shown;
};

}  // namespace lw
