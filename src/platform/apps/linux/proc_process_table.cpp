#include "platform/apps/linux/proc_process_table.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/apps/linux/firefox_processes.h"

namespace lw::platform {

namespace {
// The fourth field of /proc/<pid>/stat; the name in parentheses may itself hold spaces and ')'.
std::optional<long> parentOf(const std::filesystem::path& stat) {
  std::ifstream in(stat);
  std::string text;
  if (!in || !std::getline(in, text)) return std::nullopt;
  auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(text.substr(close + 1));
  std::string state;
  long ppid = 0;
  if (!(rest >> state >> ppid)) return std::nullopt;
  return ppid;
}
}  // namespace

bool ProcProcessTable::hasChildProcess(pid_t parent) const {
  if (parent <= 0) return false;
  std::error_code ec;
  std::filesystem::directory_iterator it(procRoot_, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
      continue;
    if (parentOf(it->path() / "stat") == parent) return true;
  }
  return false;
}

bool ProcProcessTable::isRunning(pid_t pid) const {
  // A null signal only checks; a process we may not signal does not count.
  return pid > 0 && ::kill(pid, 0) == 0;
}

std::vector<std::string> ProcProcessTable::openFilePaths(pid_t pid) const {
  std::vector<std::string> out;
  if (pid <= 0) return out;
  // Only this user's processes, even where the fd folder of another one could be listed (root).
  struct stat owner {};
  const auto processFolder = procRoot_ / std::to_string(pid);
  if (::stat(processFolder.c_str(), &owner) != 0 || owner.st_uid != ::geteuid()) return out;
  // A process may hold many thousands of descriptors; the profile lock is among the first.
  constexpr std::size_t kMaximumLinks = 4096;
  std::error_code ec;
  std::size_t visited = 0;
  for (std::filesystem::directory_iterator it(processFolder / "fd", ec), end;
       !ec && it != end && visited < kMaximumLinks; it.increment(ec), ++visited) {
    std::error_code linkError;
    std::string target = std::filesystem::read_symlink(it->path(), linkError).string();
    // Sockets, pipes and anonymous files read "socket:[…]" and the like, never an absolute path.
    if (linkError || !target.starts_with('/') || target.ends_with(" (deleted)")) continue;
    out.push_back(std::move(target));
  }
  return out;
}

std::vector<std::string> ProcProcessTable::commandLine(pid_t pid) const {
  if (pid <= 0) return {};
  // Each argument ends with a NUL.
  std::ifstream in(procRoot_ / std::to_string(pid) / "cmdline", std::ios::binary);
  std::vector<std::string> arguments;
  for (std::string argument; std::getline(in, argument, '\0');) arguments.push_back(argument);
  return arguments;
}

std::vector<std::int32_t> ProcProcessTable::firefoxMainProcesses() const {
  return runningFirefoxMainProcesses(procRoot_, display_);
}

}  // namespace lw::platform
