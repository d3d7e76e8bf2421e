#pragma once
// The machine's process table as a test may see it: only what the test itself started. A Firefox
// that runs elsewhere on the machine (the developer's own, another build's tests) must never change
// a result, so the Firefox main processes are narrowed to this test's descendants.

#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "platform/apps/linux/proc_process_table.h"

namespace lw::testing {

// Whether `pid` is this process or was started by it, directly or further down.
bool isOwnDescendant(pid_t pid);

// The Firefox main processes that this test started.
std::vector<std::int32_t> ownFirefoxMainProcesses();

class OwnProcessTable final : public platform::ProcessTable {
 public:
  bool hasChildProcess(pid_t parent) const override { return real_.hasChildProcess(parent); }
  bool isRunning(pid_t pid) const override { return real_.isRunning(pid); }
  std::vector<std::string> openFilePaths(pid_t pid) const override { return real_.openFilePaths(pid); }
  std::vector<std::string> commandLine(pid_t pid) const override { return real_.commandLine(pid); }
  std::vector<std::int32_t> firefoxMainProcesses() const override { return ownFirefoxMainProcesses(); }

 private:
  platform::ProcProcessTable real_;
};

}  // namespace lw::testing
