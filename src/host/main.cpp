// larchwise-firefox-host: Firefox or a Chromium-family browser starts it for the companion extension. Standard output
// carries only framed messages, so the program logs nothing.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/host_program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (!lwhost::argumentsAccepted(args)) return 1;

  ::umask(077);
  // A browser that goes away closes our output; the write must fail, not kill us before clean-up.
  ::signal(SIGPIPE, SIG_IGN);

  lwhost::HostRun run;
  run.home = lwhost::homeFolder();
  run.hostPID = static_cast<std::int32_t>(::getpid());
  run.browserPID = static_cast<std::int32_t>(::getppid());
  run.chromium = lwhost::calledByChromium(args);
  run.input = lwhost::fileDescriptorReader(STDIN_FILENO);
  run.output = lwhost::fileDescriptorWriter(STDOUT_FILENO);
  run.now = [] { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); };
  return lwhost::runHost(run);
}
