#pragma once
// A real firefox-esr for the tests that need one: headless on a profile folder, or on the test display
// by profile name. With the quiet preferences every proxy points at a dead local port, so Firefox
// reaches nothing outside, and it starts without first-run pages.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/firefox_capture_bridge.h"

namespace lw::testing {

// The bridge's dependencies on the real system, as the shell wires them, except that only the
// Firefox main processes this test started count; liveness comes from the process table.
FirefoxCaptureBridge::Dependencies systemBridgeDependencies(Clock& clock, const std::filesystem::path& home);

// The user.js that keeps a test Firefox quiet and lets it load an unsigned extension.
extern const char* const kQuietFirefoxPreferences;

// Copies the companion's .xpi into the profile's add-on folder, named by its add-on id; throws
// when it cannot.
void installCompanionPackage(const std::filesystem::path& profile, const std::filesystem::path& xpi);

// A firefox-esr started with HOME set to a test folder; killed and reaped when still running.
class FirefoxProcess {
 public:
  ~FirefoxProcess();
  FirefoxProcess(const FirefoxProcess&) = delete;
  FirefoxProcess& operator=(const FirefoxProcess&) = delete;

  std::int32_t pid() const { return static_cast<std::int32_t>(pid_); }
  // SIGTERM, then waits up to a minute; true when it exited.
  bool quit();

 protected:
  // Throws when it cannot be started.
  FirefoxProcess(const std::filesystem::path& home, std::vector<std::string> arguments);

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

// Headless on a profile folder, answering no remote requests.
class HeadlessFirefox : public FirefoxProcess {
 public:
  HeadlessFirefox(const std::filesystem::path& home, const std::filesystem::path& profile,
                  const std::vector<std::string>& urls = {});
};

// On the display in $DISPLAY, started by profile name as a user's is, so a later `firefox -P <name>`
// hands its URLs to this one; the remote requests travel over the session bus in the environment.
class DisplayFirefox : public FirefoxProcess {
 public:
  DisplayFirefox(const std::filesystem::path& home, const std::string& profileName,
                 const std::vector<std::string>& urls = {});
};

}  // namespace lw::testing
