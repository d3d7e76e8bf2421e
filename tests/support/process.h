#pragma once
// A child process for integration tests, killed and reaped when the object goes away.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lw::testing {

class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // Sends SIGTERM and waits up to `limit` for the exit; true when it exited.
  bool terminate(std::chrono::milliseconds limit = std::chrono::seconds(5));
  // Waits for the exit; true when it exited within the limit.
  bool waitForExit(std::chrono::milliseconds limit);
  // The exit code once the process exited normally; none while it runs or after a signal.
  std::optional<int> exitCode() const { return exitCode_; }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::optional<int> exitCode_;
};

// Starts a browser for a test: in a process group of its own (so that it can be ended whole), with
// exactly `environment`, its output appended to `output` (never the test's own, which ctest reads
// to the end). Throws when it cannot be started.
pid_t spawnBrowserProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                          const std::string& output);

// Whether a child of the terminal `terminal` leads a session of its own. xterm hangs up the
// session of its shell when its window is closed; before the shell has made that session, the
// hang-up reaches nobody and the window stays open.
bool terminalShellStarted(pid_t terminal);

// Polls `condition` until it holds or the real-time limit passes (integration tests only).
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace lw::testing
