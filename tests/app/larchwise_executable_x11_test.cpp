// The real executable on the private display: its window appears, and a second start hands its URL
// to the first and exits.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "base/files.h"
#include "platform/windows/x11/x11_window_system.h"
#include "platform/windows/x11/xcb_connection.h"
#include "support/process.h"

namespace lw::testing {
namespace {

namespace fs = std::filesystem;

struct LarchwiseExecutable : ::testing::Test {
  files::TemporaryDirectory tmp;
  fs::path home = tmp.path() / "home";
  fs::path runtime = tmp.path() / "runtime";
  fs::path output = tmp.path() / "first.log";

  void SetUp() override {
    fs::create_directories(home);
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
  }

  // The application with a scratch home, its output in `log`.
  std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments, const fs::path& log) {
    std::string command = "exec \"$0\"";
    for (std::size_t i = 0; i < arguments.size(); ++i) command += " \"$" + std::to_string(i + 1) + "\"";
    command += " >'" + log.string() + "' 2>&1";
    std::vector<std::string> argv = {"/usr/bin/env",
                                     "HOME=" + home.string(),
                                     "XDG_RUNTIME_DIR=" + runtime.string(),
                                     "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                     "XDG_DATA_HOME=" + (home / ".local/share").string(),
                                     "XDG_CACHE_HOME=" + (home / ".cache").string(),
                                     "XDG_STATE_HOME=" + (home / ".local/state").string(),
                                     "/bin/sh",
                                     "-c",
                                     command,
                                     LARCHWISE_APP_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return std::make_unique<ChildProcess>(argv);
  }

  static std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(LarchwiseExecutable, StartsItsWindowAndTakesOverALaterStartsURL) {
  auto first = start({}, output);
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(connection->ok());
  platform::x11::X11WindowSystem windows(connection);
  const bool appeared = waitFor(
      [&] {
        for (const auto& w : windows.windowList(false))
          if (w.title == "Larchwise") return true;
        return false;
      },
      std::chrono::seconds(20));
  ASSERT_TRUE(appeared) << read(output);
  EXPECT_TRUE(read(output).find("\U0001F525 Global hotkeys registered successfully!") != std::string::npos);

  const std::string id = "11111111-2222-3333-4444-555555555555";
  auto second = start({"larchwise://activate?id=" + id}, tmp.path() / "second.log");
  ASSERT_TRUE(second->waitForExit(std::chrono::seconds(20)));
  EXPECT_EQ(second->exitCode(), 0);
  const std::string line = "\u26A0\uFE0F larchwise://activate \u2014 profile " + id + " not found";
  EXPECT_TRUE(waitFor([&] { return read(output).find(line) != std::string::npos; })) << read(output);
  EXPECT_TRUE(first->running());
  EXPECT_TRUE(first->terminate());
}

TEST_F(LarchwiseExecutable, RefusesASocketFolderOpenToOthersAndRunsUnguarded) {
  fs::create_directories(runtime / "larchwise");
  ::chmod((runtime / "larchwise").c_str(), 0755);
  auto first = start({}, output);
  EXPECT_TRUE(waitFor([&] { return read(output).find("single-instance folder refused") != std::string::npos; },
                      std::chrono::seconds(20)))
      << read(output);
  EXPECT_FALSE(fs::exists(runtime / "larchwise" / "instance"));
  EXPECT_TRUE(first->terminate());
}

}  // namespace
}  // namespace lw::testing
