// The desktop's reduce-motion setting through stand-in settings tools on a PATH of their own.

#include "platform/system/desktop_motion.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/files.h"
#include "platform/process/linux/posix_process_runner.h"

namespace lw::platform {
namespace {

// Holds a temporary directory of small shell scripts that play the settings tools. on() makes it
// the whole PATH, so tools installed on the machine stay out of the test.
struct MotionTools {
  files::TemporaryDirectory dir;
  // The answer is a shell command rather than plain output, so a case can also exit with 1 or
  // check its arguments. Without the executable bit the script could not be run.
  void tool(const std::string& name, const std::string& answer) {
    const auto path = dir.path() / name;
    ASSERT_TRUE(files::writeAtomically(path, "#!/bin/sh\n" + answer + "\n"));
    ::chmod(path.c_str(), 0755);
  }
  std::map<std::string, std::string> on(const std::string& desktop) const {
    return {{"XDG_CURRENT_DESKTOP", desktop}, {"PATH", dir.path().string()}};
  }
};

TEST(DesktopMotionTest, FollowsTheDesktopsOwnSettingWhereOneCanBeRead) {
  PosixProcessRunner runner(SystemClock::shared());
  struct Case {
    const char* desktop;
    const char* tool;
    const char* answer;
    std::optional<bool> reduces;
  };
  for (const Case& c : {
           // Prints false only for exactly these arguments; other arguments print nothing and exit
           // nonzero. Animations switched off mean reduced motion, so false turns into true.
           Case{"GNOME", "gsettings", "[ \"$*\" = 'get org.gnome.desktop.interface enable-animations' ] && echo false",
                true},
           Case{"ubuntu:GNOME", "gsettings", "echo true", false},
           Case{"GNOME", "gsettings", "exit 1", std::nullopt},
           Case{"KDE", "kreadconfig6", "echo 0", true},
           Case{"KDE", "kreadconfig6", "echo 0.5", false},
           Case{"KDE", "kreadconfig6", "echo", std::nullopt},
           Case{"LXQt", "gsettings", "echo false", std::nullopt},
       }) {
    SCOPED_TRACE(std::string(c.desktop) + " " + c.answer);
    MotionTools tools;
    tools.tool(c.tool, c.answer);
    EXPECT_EQ(desktopReducesMotion(runner, tools.on(c.desktop)), c.reduces);
  }
  // With no tool to be found, the setting is unknown, which must not read as false.
  EXPECT_EQ(desktopReducesMotion(runner, {{"XDG_CURRENT_DESKTOP", "GNOME"}, {"PATH", "/nonexistent"}}), std::nullopt);
}

}  // namespace
}  // namespace lw::platform
