/*
 * Checks how a command and its variables are given to a terminal program. The launcher finds the
 * executable, looks up how that terminal takes a command, and appends a shell call that runs the
 * command and then stays interactive. Variables travel in the process environment and not in the
 * arguments or the log. The reverse direction recovers a startup command from a running terminal's
 * arguments. Most launches go to a fake runner, while the shell tests run /bin/sh to prove the
 * quoting.
 */
#include "launch/terminal_launcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "launch/terminal_table.h"
#include "model/launch_rules.h"
#include "platform/process/fake_process_runner.h"
#include "platform/process/linux/posix_process_runner.h"
#include "support/app_tree.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

// A URL needs a scheme that starts with a letter and something after the colon; "//" is not
// required, so mailto passes. Spaces and line breaks make it fail. Variable names are limited to
// ASCII letters, digits and underscores, without a leading digit.
TEST(LaunchRules, UrlsVariableNamesAndTheShell) {
  const std::vector<std::pair<const char*, bool>> urls = {
      {"https://a", true},
      {"HTTP://example.com/x?y#z", true},
      {"slack://open?team=1", true},
      {"mailto:me@example.com", true},
      {"x-man-page:ls", true},
      {"-x", false},
      {"foo", false},
      {"", false},
      {":nothing", false},
      {"https:", false},
      {"1http://a", false},
      {"ht tp://a", false},
      {"https://a\nb", false},
      {"-https://a", false},
  };
  for (const auto& [url, ok] : urls) EXPECT_EQ(launch::isAbsoluteUrlWithScheme(url), ok) << url;

  const std::vector<std::pair<const char*, bool>> names = {
      {"PATH", true}, {"_x9", true},  {"a_B_1", true}, {"", false},      {"9A", false},
      {"A-B", false}, {"A B", false}, {"A=B", false},  {"ÄPFEL", false}, {"A\nB", false},
  };
  for (const auto& [name, ok] : names) EXPECT_EQ(launch::isValidVariableName(name), ok) << name;

  files::TemporaryDirectory dir;
  ASSERT_TRUE(files::writeAtomically(dir.path() / "plain", "#!/bin/sh\n"));
  EXPECT_EQ(launch::chooseShell("/bin/sh"), fs::path("/bin/sh"));
  EXPECT_EQ(launch::chooseShell("bash"), fs::path("/bin/sh")) << "not absolute";
  EXPECT_EQ(launch::chooseShell((dir.path() / "plain").string()), fs::path("/bin/sh")) << "not executable";
  // Folders normally carry the execute bit, so a check of that bit alone would accept this one.
  EXPECT_EQ(launch::chooseShell(dir.path().string()), fs::path("/bin/sh")) << "a folder";
  EXPECT_EQ(launch::chooseShell(std::nullopt), fs::path("/bin/sh"));
}

struct TerminalFixture : ::testing::Test {
  testing::AppTree tree;
  platform::FakeProcessRunner runner;
  // The search path points into the tree, so a terminal installed on the machine is not picked up
  // by name.
  TerminalLauncher launcher{runner, {.searchPath = {tree.root() / "usr/bin"}, .shell = "/bin/sh"}};
  // The value is a distinctive string that can be searched for in arguments and log lines.
  const TerminalCommand command{.commands = "cd ~/src && make", .environment = {{"TOKEN", "s3cr3t-value"}}};

  ApplicationInfo app(std::string name, std::string path) {
    ApplicationInfo info;
    info.name = std::move(name);
    info.path = std::move(path);
    return info;
  }
};

TEST_F(TerminalFixture, EachTerminalRowTakesTheCommandItsOwnWay) {
  // The argument after a -c script becomes its $0. The last line of the script therefore replaces
  // the shell with an interactive one of the same program once the commands are done, which keeps
  // the terminal open.
  const std::vector<std::string> shell = {"/bin/sh", "-c", "cd ~/src && make\nexec \"$0\" -i", "/bin/sh"};
  struct Row {
    const char* program;
    std::vector<std::string> prefix;
  };
  // The prefix is what must stand between the program and the command. Kitty takes the command
  // directly, and wezterm needs a subcommand first.
  const std::vector<Row> rows = {
      {"gnome-terminal", {"--"}},   {"kgx", {"--"}},
      {"ptyxis", {"--"}},           {"konsole", {"-e"}},
      {"xfce4-terminal", {"-x"}},   {"mate-terminal", {"-x"}},
      {"lxterminal", {"-e"}},       {"tilix", {"-e"}},
      {"terminator", {"-x"}},       {"xterm", {"-e"}},
      {"uxterm", {"-e"}},           {"urxvt", {"-e"}},
      {"alacritty", {"-e"}},        {"kitty", {}},
      {"wezterm", {"start", "--"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.program);
    fs::path exe = tree.writeExecutable(std::string("/usr/bin/") + row.program);
    // The entry's own "--some-option" is missing from the expected arguments: the launcher takes
    // the program from the desktop entry, not its options.
    auto desktop = tree.writeApp(tree.systemApplications(), std::string(row.program) + ".desktop", row.program,
                                 std::string(row.program) + " --some-option");
    log::Capture logs;
    EXPECT_EQ(launcher.launchTerminalWithCommand(app(row.program, desktop.string()), command),
              TerminalLaunchOutcome::launchedWithCommand);
    auto call = runner.calls().back();
    std::vector<std::string> expected = {exe.string()};
    expected.insert(expected.end(), row.prefix.begin(), row.prefix.end());
    expected.insert(expected.end(), shell.begin(), shell.end());
    EXPECT_THAT(call.argv, ElementsAreArray(expected));
    // The value reaches the process here, while the checks below make sure it is absent from the
    // arguments and the log, where just the name TOKEN appears.
    EXPECT_EQ(call.environment, command.environment);
    for (const auto& arg : call.argv) EXPECT_EQ(arg.find("s3cr3t"), std::string::npos);
    for (const auto& line : logs.lines()) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    EXPECT_TRUE(logs.contains("(environment: TOKEN)"));
    // The editor offers a "Startup Command" to the same terminals.
    EXPECT_TRUE(launch::takesTerminalCommand(app(row.program, desktop.string())));
  }
  for (const auto& other : {"warp", "gedit", "x-terminal-emulator"}) {
    SCOPED_TRACE(other);
    auto desktop =
        tree.writeApp(tree.systemApplications(), std::string(other) + ".desktop", other, std::string(other) + " %F");
    EXPECT_FALSE(launch::takesTerminalCommand(app(other, desktop.string())));
  }
}

// The name is a link to a second link, which leads to gnome-terminal.wrapper. The final target
// decides the row, and its ".wrapper" ending does not prevent the match, so the command follows
// "--".
TEST_F(TerminalFixture, XTerminalEmulatorIsFollowedToTheTerminalItStandsFor) {
  fs::path real = tree.writeExecutable("/usr/bin/gnome-terminal.wrapper");
  fs::create_directories(tree.root() / "etc/alternatives");
  fs::create_symlink(real, tree.root() / "etc/alternatives/x-terminal-emulator");
  fs::create_symlink(tree.root() / "etc/alternatives/x-terminal-emulator", tree.root() / "usr/bin/x-terminal-emulator");
  auto argv = launcher.terminalArgv(*launcher.terminalExecutable(app("Terminal", "x-terminal-emulator")), "ls");
  ASSERT_TRUE(argv);
  EXPECT_EQ(argv->at(0), real.string());
  EXPECT_EQ(argv->at(1), "--");
}

TEST_F(TerminalFixture, UnknownTerminalsInvalidNamesAndFailuresAreNotReportedAsLaunched) {
  tree.writeExecutable("/usr/bin/tabby");
  tree.writeExecutable("/usr/bin/xterm");
  log::Capture logs;
  // Tabby exists but has no known way to take a command, and the next entry does not exist at all.
  // Both give the same outcome, and neither starts a process here.
  EXPECT_EQ(launcher.launchTerminalWithCommand(app("Tabby", (tree.root() / "usr/bin/tabby").string()), command),
            TerminalLaunchOutcome::openedWithoutCommand);
  EXPECT_EQ(launcher.launchTerminalWithCommand(app("Gone", "/nowhere/gone.desktop"), command),
            TerminalLaunchOutcome::openedWithoutCommand);
  // One invalid variable name refuses the whole launch before anything is started, although xterm
  // itself is usable.
  EXPECT_EQ(
      launcher.launchTerminalWithCommand(app("XTerm", "xterm"), {.commands = "ls", .environment = {{"BAD-NAME", "v"}}}),
      TerminalLaunchOutcome::refused);
  EXPECT_TRUE(runner.calls().empty()) << "nothing started";
  EXPECT_FALSE(logs.contains("Successfully launched"));

  // The same terminal with a valid variable now gets as far as the spawn, so the error text can
  // only come from the runner.
  runner.spawnFailure = "No such file or directory";
  EXPECT_EQ(launcher.launchTerminalWithCommand(app("XTerm", "xterm"), command), TerminalLaunchOutcome::failed);
  EXPECT_TRUE(logs.contains("❌ Failed to launch XTerm: No such file or directory"));
}

// The values hold quotes, backslashes, line breaks and command substitutions. A shell does not
// evaluate the result of expanding "$NAME" again, so they must arrive byte for byte. If a value
// were pasted into the script instead, its touch commands would create x or y.
TEST(TerminalShell, ValuesReachTheCommandsExactlyAndRunNothing) {
  files::TemporaryDirectory dir;
  const std::map<std::string, std::string> environment = {
      {"QUOTE", "it's"},
      {"BACKSLASH", "a\\b\\\\"},
      {"SUBST", "$(touch " + (dir.path() / "x").string() + ")`touch " + (dir.path() / "y").string() + "`"},
      {"NEWLINE", "one\ntwo"},
  };
  std::string commands;
  for (const auto& [name, value] : environment)
    commands += "printf '%s' \"$" + name + "\" > '" + (dir.path() / name).string() + "'\n";
  auto argv = TerminalLauncher::shellArgv("/bin/sh", commands);
  platform::PosixProcessRunner runner(SystemClock::shared());
  // The final interactive shell reads end of file from /dev/null and ends.
  auto outcome = runner.run(argv, environment, Seconds(10));
  EXPECT_EQ(outcome.end, platform::RunOutcome::End::exited);
  for (const auto& [name, value] : environment) {
    auto written = files::readWholeFile(dir.path() / name);
    ASSERT_TRUE(written) << name;
    EXPECT_EQ(written.value(), value) << name;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "x"));
  EXPECT_FALSE(fs::exists(dir.path() / "y"));
}

// What a running terminal was started to run, as a "Startup Command" holds it.
TEST(TerminalShell, ARunningTerminalsCommandIsToldByItsPrefix) {
  struct Case {
    std::vector<std::string> argv;
    std::string program;
    std::optional<std::string> command;
  };
  // The words after the terminal's prefix are the command. One word is given as it is; several are
  // joined, with quotes where a space needs them. A prefix with nothing behind it gives no
  // command, and neither does a program such as xeyes that is not a known terminal, even with
  // "-e".
  const Case cases[] = {
      {{"xterm"}, "xterm", std::nullopt},
      {{"xterm", "-geometry", "40x10", "-e", "htop"}, "xterm", "htop"},
      {{"/usr/bin/xterm", "-e", "tail", "-f", "/var/log/app log"}, "xterm", "tail -f '/var/log/app log'"},
      {{"xterm", "-e"}, "xterm", std::nullopt},
      {{"gnome-terminal", "--", "vim", "notes"}, "gnome-terminal", "vim notes"},
      {{"kitty", "vim"}, "kitty", std::nullopt},  // no prefix: its options and its command look alike
      {{"xeyes", "-e", "x"}, "xeyes", std::nullopt},
      // What this launcher started comes back as the user wrote it.
      {{"xterm", "-e", "/bin/bash", "-c", "cd ~/src; make\nexec \"$0\" -i", "/bin/bash"}, "xterm", "cd ~/src; make"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TerminalLauncher::startedCommand(c.argv, c.program), c.command) << joined(c.argv, " ");

  // The shell reads the captured words back as the arguments they were.
  files::TemporaryDirectory dir;
  const auto out = dir.path() / "out";
  // The word "sh" after the script is its $0 and so not part of "$@". Four arguments remain: one
  // with a quote, one with a space, one with a dollar sign and an empty one.
  const auto command = TerminalLauncher::startedCommand(
      {"xterm", "-e", "sh", "-c", "printf '%s|' \"$@\" > '" + out.string() + "'", "sh", "it's", "a b", "$HOME", ""},
      "xterm");
  ASSERT_TRUE(command);
  platform::PosixProcessRunner runner(SystemClock::shared());
  EXPECT_EQ(runner.run({"/bin/sh", "-c", *command}, {}, Seconds(10)).end, platform::RunOutcome::End::exited);
  // Each argument is followed by a bar. $HOME stays unexpanded, and the empty last argument shows
  // as the second of the two final bars.
  EXPECT_EQ(files::readWholeFile(out).valueOr(""), "it's|a b|$HOME||");
}

}  // namespace
}  // namespace lw
