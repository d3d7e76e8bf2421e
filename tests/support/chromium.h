#pragma once
// A real Debian chromium for the tests that need one: headless on a user-data folder of the test's
// home, with the unpacked extension the test names. Every proxy points at a dead local port, so it
// reaches nothing outside.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lw::testing {

class HeadlessChromium {
 public:
  // Throws when it cannot be started.
  HeadlessChromium(const std::filesystem::path& home, const std::filesystem::path& userDataFolder,
                   const std::filesystem::path& extension, const std::vector<std::string>& urls = {});
  ~HeadlessChromium();
  HeadlessChromium(const HeadlessChromium&) = delete;
  HeadlessChromium& operator=(const HeadlessChromium&) = delete;

  // The browser's main process, which starts the native-messaging hosts.
  std::int32_t pid() const { return static_cast<std::int32_t>(pid_); }
  // SIGTERM, then waits up to a minute; true when it exited.
  bool quit();

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

}  // namespace lw::testing
