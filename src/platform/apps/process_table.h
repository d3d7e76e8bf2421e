#pragma once
// The kernel's process table, as far as the logic needs it: whether a process has children
// (a terminal with a running shell, an editor with a build), which files a process holds open,
// the arguments it was started with, and which Firefox main processes run. Failed reads count as
// "none".

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lw::platform {

class ProcessTable {
 public:
  virtual ~ProcessTable() = default;
  virtual bool hasChildProcess(pid_t parent) const = 0;
  // Whether the process exists. Ids of 0 or below name process groups, never one process: false.
  virtual bool isRunning(pid_t pid) const = 0;
  // The paths of the files the process holds open, as the kernel resolved them; files deleted
  // since are left out. Empty when the process is gone or belongs to another user.
  virtual std::vector<std::string> openFilePaths(pid_t pid) const = 0;
  // The arguments the process was started with, its program first; empty when it is gone or
  // belongs to another user.
  virtual std::vector<std::string> commandLine(pid_t pid) const = 0;
  // This user's Firefox main processes, ascending; content and fork-server helpers are left out.
  virtual std::vector<std::int32_t> firefoxMainProcesses() const = 0;
};

class FakeProcessTable final : public ProcessTable {
 public:
  std::set<pid_t> parents;
  std::set<pid_t> running;
  std::map<pid_t, std::vector<std::string>> openFiles;
  std::map<pid_t, std::vector<std::string>> commandLines;
  std::vector<std::int32_t> firefoxes;
  bool hasChildProcess(pid_t parent) const override { return parents.contains(parent); }
  bool isRunning(pid_t pid) const override { return running.contains(pid); }
  std::vector<std::string> openFilePaths(pid_t pid) const override {
    auto it = openFiles.find(pid);
    return it == openFiles.end() ? std::vector<std::string>{} : it->second;
  }
  std::vector<std::string> commandLine(pid_t pid) const override {
    auto it = commandLines.find(pid);
    return it == commandLines.end() ? std::vector<std::string>{} : it->second;
  }
  std::vector<std::int32_t> firefoxMainProcesses() const override { return firefoxes; }
};

}  // namespace lw::platform
