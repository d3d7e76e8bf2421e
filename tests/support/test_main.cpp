// The main of every test binary: each test process runs in a home of its own, so no test reads or
// writes the user's files, settings, caches or session bus, whatever the machine holds.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/x11_desktops.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "larchwise-test-home.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("larchwise tests: cannot make a temporary home");
    return 2;
  }
  const fs::path home = pattern;
  const auto setFolder = [&](const char* variable, const fs::path& folder) {
    fs::create_directories(folder);
    ::setenv(variable, folder.c_str(), 1);
  };
  setFolder("HOME", home);
  setFolder("XDG_CONFIG_HOME", home / ".config");
  setFolder("XDG_DATA_HOME", home / ".local/share");
  setFolder("XDG_CACHE_HOME", home / ".cache");
  setFolder("XDG_STATE_HOME", home / ".local/state");
  // A bus that answers nobody: a test that needs a session bus starts its own.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home / "no-session-bus").string()).c_str(), 1);

  ::testing::InitGoogleMock(&argc, argv);
  if (const char* guard = std::getenv("LARCHWISE_TEST_GUARD_DESKTOPS"); guard && std::string(guard) == "1")
    lw::testing::guardDesktopsBetweenTests();
  const int status = RUN_ALL_TESTS();
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return status;
}
