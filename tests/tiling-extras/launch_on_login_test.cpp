// Launch at login over the real autostart entry in a scratch config folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/files.h"
#include "base/log.h"
#include "platform/autostart/fake_login_item.h"
#include "platform/autostart/linux/xdg_login_item.h"
#include "tiling-extras/launch_on_login.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// Exercises LaunchOnLogin over two login items: one that keeps a desktop entry on disk, and a fake
// that records requests and can be told to fail. The disk tests compare the entry's text before
// and after a call, so a switch that loses or alters the entry shows up. Failures come back as log
// messages, not return values, which is why a log capture is opened just before the call under
// test.
struct LaunchAtLogin : ::testing::Test {
  files::TemporaryDirectory configHome{"larchwise-launch-on-login"};
  fs::path entry() const { return configHome.path() / "autostart" / "larchwise.desktop"; }
  std::string entryText() const { return files::readWholeFile(entry()).value(); }
};

TEST_F(LaunchAtLogin, OnAgainKeepsTheEntryAndOffRemovesIt) {
  platform::XdgLoginItem item(configHome.path(), "/usr/bin/larchwise");
  LaunchOnLogin login(item);
  EXPECT_FALSE(login.isEnabled());
  login.setEnabled(true);
  ASSERT_TRUE(login.isEnabled());
  auto first = entryText();

  log::Capture capture;
  login.setEnabled(true);
  EXPECT_TRUE(login.isEnabled());
  EXPECT_EQ(entryText(), first);
  EXPECT_FALSE(capture.contains("Failed to"));

  login.setEnabled(false);
  EXPECT_FALSE(login.isEnabled());
  EXPECT_FALSE(fs::exists(entry()));
}

TEST_F(LaunchAtLogin, AFailedOnKeepsTheOldEntryAndSaysWhy) {
  platform::XdgLoginItem item(configHome.path(), "/usr/bin/larchwise");
  LaunchOnLogin login(item);
  login.setEnabled(true);
  auto old = entryText();

  // An item that cannot write (no absolute command) over the same entry: nothing is removed first.
  platform::XdgLoginItem broken(configHome.path(), "larchwise");
  log::Capture capture;
  LaunchOnLogin(broken).setEnabled(true);
  EXPECT_TRUE(capture.contains("Failed to enable launch at login: "));
  EXPECT_EQ(entryText(), old);
  EXPECT_TRUE(login.isEnabled());

  // A folder that cannot be written to; root writes anyway, so only where permissions hold.
  const auto folder = configHome.path() / "autostart";
  // Without write permission on the folder no entry can be created, renamed or removed in it,
  // whatever the file's own mode. The mode is restored at the end so that the scratch folder can
  // be deleted.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  if (::geteuid() != 0) {
    // A fresh capture is needed, as the first one already holds the same message and would satisfy
    // the check by itself.
    log::Capture again;
    login.setEnabled(true);
    EXPECT_TRUE(again.contains("Failed to enable launch at login: "));
    EXPECT_EQ(entryText(), old);
  }
  ::chmod(folder.c_str(), 0755);
}

TEST(LaunchOnLoginFake, OnAgainIsOneRequestAndADisableFailureIsLogged) {
  platform::FakeLoginItem item;
  item.enabled = true;
  LaunchOnLogin login(item);
  login.setEnabled(true);
  EXPECT_EQ(item.requests, (std::vector<bool>{true})) << "no unregister before the register";

  // The fake refuses the next request with this text, which must end up after the colon in the
  // log, and the item stays enabled.
  item.failWith = "no session";
  log::Capture capture;
  login.setEnabled(false);
  EXPECT_TRUE(capture.contains("Failed to disable launch at login: no session"));
  EXPECT_TRUE(login.isEnabled());
}

}  // namespace
}  // namespace lw
