#include "base/executor.h"
#include "base/log.h"
#include "platform/filemanager/file_manager.h"
#include "platform/process/process_runner.h"

namespace lw {

namespace {

// dbus-send gives up after its own 5 s reply timeout; the limit only guards against a hang.
constexpr Seconds kDbusLimit{10.0};

class DesktopFileManager final : public FileManager {
 public:
  DesktopFileManager(platform::ProcessRunner& runner, Executor& worker) : runner_(runner), worker_(worker) {}

  void revealFile(const std::filesystem::path& file) override {
    worker_.post([runner = &runner_, file] {
      if (runner->run(showItemsCommand(file), {}, kDbusLimit).succeeded()) return;
      openWithHandler(*runner, openFolderCommand(file), file.filename().string());
    });
  }

  void showFolders(const std::vector<std::filesystem::path>& folders) override {
    if (folders.empty()) return;
    worker_.post([runner = &runner_, folders] {
      if (runner->run(showFoldersCommand(folders), {}, kDbusLimit).succeeded()) return;
      for (const auto& folder : folders)
        openWithHandler(*runner, {"xdg-open", folder.string()}, folder.filename().string());
    });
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
  Executor& worker_;
};

}  // namespace

std::unique_ptr<FileManager> makeDesktopFileManager(platform::ProcessRunner& runner, Executor& worker) {
  return std::make_unique<DesktopFileManager>(runner, worker);
}

}  // namespace lw
