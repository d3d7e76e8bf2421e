#pragma once
// The kernel's process table, as far as the logic needs it: whether a process has children
// (a terminal with a running shell, an editor with a build). Failed reads count as "none".

#include <sys/types.h>

#include <set>

namespace lw::platform {

class ProcessTable {
 public:
  virtual ~ProcessTable() = default;
  virtual bool hasChildProcess(pid_t parent) const = 0;
  // Whether the process exists. Ids of 0 or below name process groups, never one process: false.
  virtual bool isRunning(pid_t pid) const = 0;
};

class FakeProcessTable final : public ProcessTable {
 public:
  std::set<pid_t> parents;
  std::set<pid_t> running;
  bool hasChildProcess(pid_t parent) const override { return parents.contains(parent); }
  bool isRunning(pid_t pid) const override { return running.contains(pid); }
};

}  // namespace lw::platform
