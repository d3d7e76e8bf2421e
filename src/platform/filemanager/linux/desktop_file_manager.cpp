#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "base/log.h"
#include "platform/filemanager/file_manager.h"

extern char** environ;

namespace lw {

namespace {

// Runs the command without a shell and waits for it; true when it exited with status 0.
bool runCommand(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class DesktopFileManager final : public FileManager {
 public:
  void revealFile(const std::filesystem::path& file) override {
    // The call can wait for a file manager to start; keep it off the caller's thread.
    std::thread([file] {
      if (runCommand(showItemsCommand(file))) return;
      if (runCommand(openFolderCommand(file))) return;
      log::event("⚠️", "FILES", "could not show " + file.filename().string() + " in a file manager");
    }).detach();
  }
};

}  // namespace

std::unique_ptr<FileManager> makeDesktopFileManager() { return std::make_unique<DesktopFileManager>(); }

}  // namespace lw
