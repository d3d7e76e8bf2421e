#pragma once
// The process table read from /proc: each /proc/<pid>/stat names its parent, /proc/<pid>/fd holds
// links to the open files.

#include <filesystem>

#include "platform/apps/process_table.h"

namespace lw::platform {

class ProcProcessTable final : public ProcessTable {
 public:
  explicit ProcProcessTable(std::filesystem::path procRoot = "/proc") : procRoot_(std::move(procRoot)) {}
  bool hasChildProcess(pid_t parent) const override;
  bool isRunning(pid_t pid) const override;
  std::vector<std::string> openFilePaths(pid_t pid) const override;
  std::vector<std::int32_t> firefoxMainProcesses() const override;

 private:
  std::filesystem::path procRoot_;
};

}  // namespace lw::platform
