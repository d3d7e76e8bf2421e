/*
 * Starts and watches real processes for tests. ChildProcess owns its child and reaps it, whereas
 * spawnBrowserProcess hands back a bare pid that the caller must look after. Waiting is done by
 * polling a condition through waitFor.
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace lw::testing {

ChildProcess::ChildProcess(std::vector<std::string> argv) {
  std::vector<char*> args;
  // The pointers lead into argv's own strings, which outlive the spawn call.
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0)
    throw std::runtime_error("cannot start " + argv.front());
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool ChildProcess::running() {
  // Once reaped, the pid may belong to another process, so it must not be waited for or signalled
  // again.
  if (reaped_) return false;
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    reaped_ = true;
    // A child ended by a signal has no exit code, so exitCode_ keeps its earlier value.
    if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
  }
  return !reaped_;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds limit) {
  return waitFor([&] { return !running(); }, limit);
}

bool ChildProcess::terminate(std::chrono::milliseconds limit) {
  if (!running()) return true;
  ::kill(pid_, SIGTERM);
  // On false the child is still running, and the destructor kills it.
  return waitForExit(limit);
}

pid_t spawnBrowserProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                          const std::string& output) {
  std::vector<std::string> args = argv, env = environment;
  std::vector<char*> argp, envp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child leader of a new group whose id is its own pid, so it can be signalled
  // together with its helpers.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // File actions run in order: stdout is opened first, then stderr is pointed at the same file.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) throw std::runtime_error("cannot start " + args.front());
  return pid;
}

bool terminalShellStarted(pid_t terminal) {
  const std::string self = std::to_string(terminal);
  std::ifstream children("/proc/" + self + "/task/" + self + "/children");
  pid_t child = 0;
  while (children >> child) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    // After the command's name: state, parent, process group, session.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0, group = 0, session = 0;
    // A session leader's session id equals its pid. For child 120 of terminal 100, "S 100 120 120"
    // counts as started; before the child calls setsid, its session is still the terminal's.
    if (fields >> state >> parent >> group >> session && session == child) return true;
  }
  return false;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // Tested before the deadline, so the condition is tried at least once, even with a limit of
  // zero.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace lw::testing
