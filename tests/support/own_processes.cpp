/*
 * Tells this test's own processes from others by following parent ids in /proc upwards until the
 * test's pid turns up.
 */
#include "support/own_processes.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/apps/linux/firefox_processes.h"

namespace lw::testing {

namespace {

// The parent field of /proc/<pid>/stat; the name before it is in parentheses and may hold spaces.
pid_t parentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The last parenthesis counts, as the name may contain one: "12 (a) b) S 7" still gives parent
  // 7.
  const auto close = stat.rfind(')');
  // An unreadable entry gives 0, which ends the walk in isOwnDescendant.
  if (close == std::string::npos) return 0;
  std::istringstream rest(stat.substr(close + 1));
  char state = 0;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

}  // namespace

bool isOwnDescendant(pid_t pid) {
  const pid_t self = ::getpid();
  for (int depth = 0; pid > 1 && depth < 64; ++depth) {
    if (pid == self) return true;
    pid = parentOf(pid);
  }
  return false;
}

std::vector<std::int32_t> ownFirefoxMainProcesses() {
  std::vector<std::int32_t> own;
  for (std::int32_t pid : platform::runningFirefoxMainProcesses("/proc"))
    if (isOwnDescendant(pid)) own.push_back(pid);
  return own;
}

}  // namespace lw::testing
