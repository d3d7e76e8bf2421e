/*
 * Turns termination signals into bytes on a pipe that an event loop can watch. The constructor
 * creates the pipe, publishes its write end in a global and then installs one handler for three
 * signals; takeSignal() drains the read end. Because the pipe and the handlers are process-wide,
 * teardown restores the default handlers before it closes the descriptors. After a failed setup
 * readEnd_ stays -1, which makes takeSignal() and the destructor do nothing.
 */
#include "platform/system/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace lw::platform {

namespace {

constexpr std::array<int, 3> kTerminationSignals = {SIGTERM, SIGINT, SIGHUP};
// The handler can reach only a plain global; -1 while no instance is installed.
volatile sig_atomic_t terminationWriteEnd = -1;

void onTerminationSignal(int signal) {
  // write() may change errno, and the interrupted code may be about to read its own.
  const int saved = errno;
  const int fd = terminationWriteEnd;
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal for the loop: losing this one changes nothing.
    [[maybe_unused]] auto written = ::write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals() {
  int ends[2];
  // Non-blocking on both ends: the handler must not stall on a full pipe, and takeSignal() must
  // stop once the pipe is empty.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    failure_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  terminationWriteEnd = ends[1];
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kTerminationSignals) {
    if (::sigaction(signal, &action, nullptr) == 0) continue;
    failure_ = name(signal) + ": " + std::strerror(errno);
    // Resets all three, including those not reached yet, so no handler outlives the pipe.
    for (int s : kTerminationSignals) ::signal(s, SIG_DFL);
    terminationWriteEnd = -1;
    ::close(ends[0]);
    ::close(ends[1]);
    return;
  }
  readEnd_ = ends[0];
}

TerminationSignals::~TerminationSignals() {
  if (readEnd_ < 0) return;
  for (int signal : kTerminationSignals) ::signal(signal, SIG_DFL);
  const int writeEnd = terminationWriteEnd;
  terminationWriteEnd = -1;
  ::close(writeEnd);
  ::close(readEnd_);
}

std::optional<int> TerminationSignals::takeSignal() {
  if (readEnd_ < 0) return std::nullopt;
  std::optional<int> first;
  unsigned char byte = 0;
  while (::read(readEnd_, &byte, 1) == 1)
    if (!first) first = byte;
  return first;
}

std::string TerminationSignals::name(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
  }
  return "signal " + std::to_string(signal);
}

}  // namespace lw::platform
