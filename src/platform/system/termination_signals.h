#pragma once
// The signals that ask the application to end (SIGTERM at logout, SIGINT from a terminal, SIGHUP
// when its terminal goes). The handler only writes the signal number to a pipe; the event loop
// watches the pipe's read end and ends the application as an ordinary event.

#include <optional>
#include <string>

namespace lw::platform {

class TerminationSignals {
 public:
  // Installs the handlers. One instance a process.
  TerminationSignals();
  // Puts the default handlers back.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // False when the pipe or a handler could not be set up; `failure()` then says why.
  bool ok() const { return readEnd_ >= 0; }
  const std::string& failure() const { return failure_; }
  // Becomes readable when a signal arrived.
  int readDescriptor() const { return readEnd_; }
  // The first signal waiting on the pipe (the rest are read and dropped); none when none is waiting.
  std::optional<int> takeSignal();

  // "SIGTERM", "SIGINT", "SIGHUP", else "signal N".
  static std::string name(int signal);

 private:
  int readEnd_ = -1;
  std::string failure_;
};

}  // namespace lw::platform
