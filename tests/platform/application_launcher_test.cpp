// Starting applications from desktop files: Exec field codes, and real processes that receive the
// overlay through their environment while the parent's stays as it was.

#include "platform/apps/application_launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/files.h"
#include "platform/apps/desktop_entry.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/apps/linux/desktop_application_launcher.h"
#include "platform/process/linux/posix_process_runner.h"
#include "support/app_tree.h"
#include "support/process.h"

namespace lw::platform {
namespace {

namespace fs = std::filesystem;
using Commands = std::vector<std::vector<std::string>>;

// Splits each Exec line first and expands the codes afterwards, so a path with a space stays a
// single argument. The result is a list of commands, as one line can start several processes.
TEST(ExecFieldCodes, ExpandAsTheDesktopEntryRulesSay) {
  const ExecContext one{{"/tmp/a b.txt"}, "mail-icon", "Mail", "/apps/mail.desktop"};
  const ExecContext two{{"/tmp/a", "/tmp/b"}, "", "Mail", "/apps/mail.desktop"};
  const ExecContext none{{}, "", "Mail", "/apps/mail.desktop"};
  struct Case {
    const char* exec;
    // Refers to one of the three contexts above, which live as long as the table.
    const ExecContext& context;
    Commands expected;
  };
  // %f and %u take one file, so two files give two commands, also when the code is part of an
  // argument as in --open=%u. %F and %U put all files into one command. Without files the argument
  // disappears. %i becomes two arguments, --icon and the name, or none when the icon is empty. %d
  // and %m are dropped, and %% becomes a single percent sign that is not expanded again, so "%%f"
  // ends as the literal %f.
  const std::vector<Case> cases{
      {"mail %f", one, {{"mail", "/tmp/a b.txt"}}},
      {"mail %f", two, {{"mail", "/tmp/a"}, {"mail", "/tmp/b"}}},
      {"mail --open=%u", two, {{"mail", "--open=/tmp/a"}, {"mail", "--open=/tmp/b"}}},
      {"mail %F", two, {{"mail", "/tmp/a", "/tmp/b"}}},
      {"mail %U --new", two, {{"mail", "/tmp/a", "/tmp/b", "--new"}}},
      {"mail %f", none, {{"mail"}}},
      {"mail %U", none, {{"mail"}}},
      {"mail %i %c %k", one, {{"mail", "--icon", "mail-icon", "Mail", "/apps/mail.desktop"}}},
      {"mail %i", none, {{"mail"}}},
      {"mail \"--title=100%% sure\" %d %m", none, {{"mail", "--title=100% sure"}}},
      {"\"/opt/my mail/bin\" \"%%f\" %F", one, {{"/opt/my mail/bin", "%f", "/tmp/a b.txt"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exec);
    auto split = apps::splitExec(c.exec);
    ASSERT_TRUE(split);
    EXPECT_EQ(expandExecFieldCodes(*split, c.context), c.expected);
  }
}

// Launches a real shell script through a desktop file while the list of running applications is a
// fake, so a test decides whether an instance counts as running. The runner and the fake come
// before the launcher, which is built from them.
struct StandIn : ::testing::Test {
  testing::AppTree tree;
  files::TemporaryDirectory out;
  PosixProcessRunner runner{SystemClock::shared()};
  FakeRunningApplications apps;
  DesktopApplicationLauncher launcher{runner, apps, {tree.root() / "usr/bin"}};
  fs::path desktopFile;

  StandIn() {
    // Records its arguments, one a line, then the two variables.
    auto script = tree.root() / "usr/bin/recorder";
    // $$ is the shell's own pid, so each process writes its own pair of files, and read() finds
    // them by the pid the launcher returned. EXPECT is used because gtest's ASSERT macros cannot
    // be used in a constructor.
    EXPECT_TRUE(files::writeAtomically(script,
                                       "#!/bin/sh\n"
                                       "n=$$\n"
                                       "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                           out.path().string() +
                                           "/argv.$n\"\n"
                                           "printf '%s|%s' \"$API_TOKEN\" \"$HOME\" > \"" +
                                           out.path().string() + "/env.$n\"\n"));
    fs::permissions(script, fs::perms::owner_all);
    // "recorder" has no folder and is found through the launcher's search path, which holds only
    // the tree's usr/bin. The quoted argument shows that quoting survives the launch.
    desktopFile = tree.writeDesktopFile(tree.userApplications(), "org.example.Recorder.desktop",
                                        "[Desktop Entry]\nType=Application\nName=Recorder\n"
                                        "Exec=recorder --mode \"two words\" %f\n");
  }
  std::string read(const std::string& what, pid_t pid) {
    fs::path file = out.path() / (what + "." + std::to_string(pid));
    // The shell creates the file before printing into it, so existing is not enough; it must also
    // have content.
    EXPECT_TRUE(testing::waitFor([&] { return fs::exists(file) && fs::file_size(file) > 0; }));
    return files::readWholeFile(file).valueOr("");
  }
};

TEST_F(StandIn, TheOverlayArrivesInTheEnvironmentAndNeverInTheArguments) {
  // The variable must be absent beforehand, or the last check could not show that launching leaves
  // the parent's environment alone.
  ASSERT_EQ(std::getenv("API_TOKEN"), nullptr);
  auto pids = launcher.launch(desktopFile.string(), {"/tmp/one", "/tmp/two"}, {{"API_TOKEN", "s3cr3t"}});
  ASSERT_TRUE(pids);
  ASSERT_EQ(pids.value().size(), 2u) << "%f with two files starts one process per file";
  EXPECT_EQ(read("argv", pids.value()[0]), "--mode\ntwo words\n/tmp/one\n");
  EXPECT_EQ(read("argv", pids.value()[1]), "--mode\ntwo words\n/tmp/two\n");
  // getenv gives null for an unset variable, from which no string can be made. The script prints
  // an empty HOME in that case, so both sides still agree.
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  EXPECT_EQ(read("env", pids.value()[0]), "s3cr3t|" + home) << "the inherited environment stays beneath the overlay";
  EXPECT_EQ(std::getenv("API_TOKEN"), nullptr) << "the parent's environment is unchanged";
}

TEST_F(StandIn, OpenStartsOnceAndActivatesARunningInstanceOfTheSameIdentity) {
  auto opened = launcher.open(desktopFile.string(), {});
  ASSERT_TRUE(opened);
  EXPECT_FALSE(opened.value().wasRunning);
  // With no files %f disappears, leaving only the two fixed arguments.
  EXPECT_EQ(read("argv", opened.value().pid), "--mode\ntwo words\n");

  // The identity equals the desktop file's name without its suffix, which is how open() recognises
  // the instance. Pid 77 exists only in the fake.
  apps.add({.pid = 77, .appIdentity = "org.example.Recorder", .localizedName = "Recorder"});
  auto again = launcher.open(desktopFile.string(), {{"API_TOKEN", "new"}});
  ASSERT_TRUE(again);
  EXPECT_TRUE(again.value().wasRunning);
  EXPECT_EQ(again.value().pid, 77);
  EXPECT_EQ(apps.requests(), std::vector<std::string>{"activate 77"});

  // Neither a desktop file nor a program that is not here is installed.
  auto nothing = launcher.launch((tree.root() / "nothing.desktop").string(), {}, {});
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error().code, ApplicationLauncher::notInstalled);
  // This desktop file exists but its program does not. It gets the same code as a missing desktop
  // file, and the message names the program.
  auto missing = tree.writeDesktopFile(tree.userApplications(), "gone.desktop",
                                       "[Desktop Entry]\nType=Application\nName=Gone\nExec=not-installed %U\n");
  auto failed = launcher.launch(missing.string(), {}, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "no executable program not-installed");
  EXPECT_EQ(failed.error().code, ApplicationLauncher::notInstalled);
}

TEST_F(StandIn, HowAStartedProcessEndedIsReported) {
  auto failing = tree.writeDesktopFile(tree.userApplications(), "org.example.Failing.desktop",
                                       "[Desktop Entry]\nType=Application\nName=Failing\nExec=/bin/sh -c \"exit 3\"\n");
  // Guards the list, as the exit callback may run on another thread. The test waits for both
  // callbacks before these locals go out of scope.
  std::mutex lock;
  std::vector<ProcessExit> ends;
  auto heard = [&](ProcessExit exit) {
    std::lock_guard held(lock);
    ends.push_back(exit);
  };
  // Both open() and launch() accept the callback; the first process ends with code 3, the second
  // with 0.
  ASSERT_TRUE(launcher.open(failing.string(), {}, heard));
  ASSERT_TRUE(launcher.launch(desktopFile.string(), {}, {}, heard));
  EXPECT_TRUE(testing::waitFor([&] {
    std::lock_guard held(lock);
    return ends.size() == 2u;
  }));
  std::lock_guard held(lock);
  // The two processes may end in either order, so the codes are searched for and not compared by
  // position.
  EXPECT_NE(std::find(ends.begin(), ends.end(), ProcessExit{.exitCode = 3}), ends.end());
  EXPECT_NE(std::find(ends.begin(), ends.end(), ProcessExit{.exitCode = 0}), ends.end());
}

}  // namespace
}  // namespace lw::platform
