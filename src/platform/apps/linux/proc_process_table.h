#pragma once
// The process table read from /proc: each /proc/<pid>/stat names its parent, /proc/<pid>/fd holds
// links to the open files. Given the application's X display, the Firefox processes it counts are
// those of that display.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/apps/process_table.h"

namespace lw::platform {

class ProcProcessTable final : public ProcessTable {
 public:
  explicit ProcProcessTable(std::filesystem::path procRoot = "/proc", std::optional<std::string> display = std::nullopt)
      : procRoot_(std::move(procRoot)), display_(std::move(display)) {}
  bool hasChildProcess(pid_t parent) const override;
  bool isRunning(pid_t pid) const override;
  std::vector<std::string> openFilePaths(pid_t pid) const override;
  std::vector<std::string> commandLine(pid_t pid) const override;
  std::vector<std::int32_t> firefoxMainProcesses() const override;

 private:
  std::filesystem::path procRoot_;
  std::optional<std::string> display_;
};

}  // namespace lw::platform
