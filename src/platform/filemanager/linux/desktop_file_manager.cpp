#include <thread>

#include "base/log.h"
#include "platform/filemanager/file_manager.h"
#include "platform/process/process_runner.h"

namespace lw {

namespace {

// dbus-send gives up after its own 5 s reply timeout; the limit only guards against a hang.
constexpr Seconds kDbusLimit{10.0};

class DesktopFileManager final : public FileManager {
 public:
  explicit DesktopFileManager(platform::ProcessRunner& runner) : runner_(runner) {}

  void revealFile(const std::filesystem::path& file) override {
    // The call can wait for a file manager to start; keep it off the caller's thread.
    std::thread([runner = &runner_, file] {
      if (runner->run(showItemsCommand(file), {}, kDbusLimit).succeeded()) return;
      openWithHandler(*runner, openFolderCommand(file), file.filename().string());
    }).detach();
  }

  void showFolders(const std::vector<std::filesystem::path>& folders) override {
    if (folders.empty()) return;
    std::thread([runner = &runner_, folders] {
      if (runner->run(showFoldersCommand(folders), {}, kDbusLimit).succeeded()) return;
      for (const auto& folder : folders)
        openWithHandler(*runner, {"xdg-open", folder.string()}, folder.filename().string());
    }).detach();
  }

 private:
  // xdg-open may run the handler itself in the foreground: started detached, never waited for.
  static void openWithHandler(platform::ProcessRunner& runner, const std::vector<std::string>& argv,
                              const std::string& name) {
    auto report = [name](platform::ProcessExit exit) {
      if (!exit.succeeded()) log::event("⚠️", "FILES", "could not show " + name + " in a file manager");
    };
    if (!runner.spawn(argv, {}, report)) log::event("⚠️", "FILES", "could not show " + name + " in a file manager");
  }

  platform::ProcessRunner& runner_;
};

}  // namespace

std::unique_ptr<FileManager> makeDesktopFileManager(platform::ProcessRunner& runner) {
  return std::make_unique<DesktopFileManager>(runner);
}

}  // namespace lw
