#pragma once
// A real headless firefox-esr on a given profile folder, for the firefox-labelled tests. Every proxy
// points at a dead local port, so Firefox reaches nothing outside, and it starts without first-run pages.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/firefox_capture_bridge.h"

namespace lw::testing {

// The bridge's dependencies on the real system, as the shell wires them: Firefox main processes
// from /proc and liveness from the process table.
FirefoxCaptureBridge::Dependencies systemBridgeDependencies(Clock& clock, const std::filesystem::path& home);

// The user.js that keeps a test Firefox quiet and lets it load an unpacked extension.
extern const char* const kQuietFirefoxPreferences;

class HeadlessFirefox {
 public:
  // Starts firefox-esr with HOME set to `home`; throws when it cannot be started.
  HeadlessFirefox(const std::filesystem::path& home, const std::filesystem::path& profile,
                  const std::vector<std::string>& urls = {});
  ~HeadlessFirefox();  // kills and reaps it when still running
  HeadlessFirefox(const HeadlessFirefox&) = delete;
  HeadlessFirefox& operator=(const HeadlessFirefox&) = delete;

  std::int32_t pid() const { return static_cast<std::int32_t>(pid_); }
  // SIGTERM, then waits up to a minute; true when it exited.
  bool quit();

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

}  // namespace lw::testing
