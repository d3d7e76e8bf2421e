/*
 * Checks switching login start on and off through an XDG autostart entry, with a temporary
 * directory in place of the user's configuration folder. One test turns the item on and reads its
 * entry back with the desktop entry parser and Exec splitter, so quoting is proved by a round
 * trip. The others put files in place by hand and then ask the item what it makes of them.
 */
#include "platform/autostart/linux/xdg_login_item.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "platform/apps/application_launcher.h"
#include "platform/apps/desktop_entry.h"

namespace lw::platform {
namespace {

struct Autostart : ::testing::Test {
  files::TemporaryDirectory configHome{"larchwise-autostart"};
  XdgLoginItem make(const std::filesystem::path& executable = "/usr/bin/larchwise") {
    return XdgLoginItem(configHome.path(), executable);
  }
  std::filesystem::path entry() const { return configHome.path() / "autostart" / "larchwise.desktop"; }
};

TEST_F(Autostart, OnWritesAnEntryWhoseCommandIsTheExecutableEvenWithAwkwardCharacters) {
  // Spaces, double quotes, dollar, backquote, percent and backslash all have a special meaning in
  // an Exec value, so each must be escaped on writing to come back unchanged.
  const std::filesystem::path executable = "/opt/My Apps/larch \"wise\" $HOME `x` 100% \\ /larchwise";
  auto item = make(executable);
  EXPECT_FALSE(item.isEnabled());
  ASSERT_TRUE(item.setEnabled(true));
  EXPECT_TRUE(item.isEnabled());
  EXPECT_EQ(item.entryPath(), entry());

  auto parsed = apps::readDesktopEntry(entry(), "larchwise.desktop");
  ASSERT_TRUE(parsed);
  auto arguments = apps::splitExec(parsed->exec);
  ASSERT_TRUE(arguments);
  // One command with one argument: a space that split the path, or a percent sign taken as a field
  // code, would change this shape.
  EXPECT_EQ(expandExecFieldCodes(*arguments, {}), (std::vector<std::vector<std::string>>{{executable.string()}}));

  // Twice on is still one entry; off removes it, and off again is no error.
  ASSERT_TRUE(item.setEnabled(true));
  ASSERT_TRUE(item.setEnabled(false));
  EXPECT_FALSE(std::filesystem::exists(entry()));
  EXPECT_FALSE(item.isEnabled());
  EXPECT_TRUE(item.setEnabled(false));
}

TEST_F(Autostart, TheEntryAsTheSessionReadsIt) {
  struct Case {
    const char* text;
    bool enabled;
  };
  // An entry counts as on unless Hidden is true or the GNOME key is false. A file that is empty or
  // no desktop entry counts as off.
  const Case cases[] = {
      {"[Desktop Entry]\nType=Application\nName=Larchwise\nExec=/usr/bin/larchwise\n", true},
      {"[Desktop Entry]\nType=Application\nName=Larchwise\nExec=/usr/bin/larchwise\nHidden=true\n", false},
      {"[Desktop Entry]\nType=Application\nName=Larchwise\nExec=/usr/bin/larchwise\nX-GNOME-Autostart-enabled=false\n",
       false},
      {"[Desktop Entry]\nType=Application\nName=Larchwise\nExec=/usr/bin/larchwise\nX-GNOME-Autostart-enabled=true\n",
       true},
      {"not a desktop entry", false},
      {"", false},
  };
  auto item = make();
  for (const Case& c : cases) {
    ASSERT_TRUE(files::writeAtomically(entry(), c.text));
    EXPECT_EQ(item.isEnabled(), c.enabled) << c.text;
  }
  // Turning it on replaces an entry the user switched off.
  ASSERT_TRUE(item.setEnabled(true));
  EXPECT_TRUE(item.isEnabled());
}

TEST_F(Autostart, AFailedWriteLeavesItOffAndSaysWhy) {
  // A file where the folder should be: no one, not even root, can create the entry.
  ASSERT_TRUE(files::writeAtomically(configHome.path() / "autostart", "in the way"));
  auto item = make();
  auto written = item.setEnabled(true);
  ASSERT_FALSE(written);
  EXPECT_FALSE(written.error().message.empty());
  EXPECT_FALSE(item.isEnabled());

  // A relative executable is refused without leaving a trace: not even the configuration folder is
  // created.
  auto relative = XdgLoginItem(configHome.path() / "other", "larchwise");
  EXPECT_FALSE(relative.setEnabled(true));
  EXPECT_FALSE(std::filesystem::exists(configHome.path() / "other"));
}

}  // namespace
}  // namespace lw::platform
