#pragma once
// The process table read from /proc: each /proc/<pid>/stat names its parent.

#include <filesystem>

#include "platform/apps/process_table.h"

namespace lw::platform {

class ProcProcessTable final : public ProcessTable {
 public:
  explicit ProcProcessTable(std::filesystem::path procRoot = "/proc") : procRoot_(std::move(procRoot)) {}
  bool hasChildProcess(pid_t parent) const override;
  bool isRunning(pid_t pid) const override;

 private:
  std::filesystem::path procRoot_;
};

}  // namespace lw::platform
