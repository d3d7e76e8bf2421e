// A real xterm started with a command and a secret in its environment: the command sees the value,
// and no process that was started carries it in its command line.

#include <signal.h>

#include <gtest/gtest.h>

#include "base/files.h"
#include "launch/terminal_launcher.h"
#include "platform/process/linux/posix_process_runner.h"
#include "support/process.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// Every process whose command line holds `text`, read from /proc.
std::vector<std::pair<int, std::string>> processesMentioning(const std::string& text) {
  std::vector<std::pair<int, std::string>> out;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    auto cmdline = files::readWholeFile(it->path() / "cmdline");
    if (cmdline && cmdline.value().find(text) != std::string::npos) out.emplace_back(std::stoi(name), cmdline.value());
  }
  return out;
}

TEST(TerminalLauncherX11, XtermRunsTheCommandWithTheSecretOnlyInItsEnvironment) {
  files::TemporaryDirectory dir;
  const fs::path out = dir.path() / "secret-out";
  const std::string secret = "Sup3r-S3cret-" + dir.path().filename().string();
  platform::PosixProcessRunner runner(SystemClock::shared());
  TerminalLauncher launcher(runner, {.searchPath = {"/usr/bin", "/bin"}, .shell = "/bin/sh"});
  ApplicationInfo xterm;
  xterm.name = "XTerm";
  xterm.path = "xterm";

  auto outcome = launcher.launchTerminalWithCommand(
      xterm, {.commands = "printf '%s' \"$SECRET\" > '" + out.string() + "'", .environment = {{"SECRET", secret}}});
  ASSERT_EQ(outcome, TerminalLaunchOutcome::launchedWithCommand);
  ASSERT_TRUE(testing::waitFor([&] {
    auto text = files::readWholeFile(out);
    return text && text.value() == secret;
  })) << "the command never wrote the value";

  auto started = processesMentioning(out.string());
  EXPECT_FALSE(started.empty()) << "the xterm and its shell carry the command";
  EXPECT_TRUE(processesMentioning(secret).empty()) << "no command line holds the value";
  for (const auto& [pid, cmdline] : started) ::kill(pid, SIGTERM);
}

}  // namespace
}  // namespace lw
