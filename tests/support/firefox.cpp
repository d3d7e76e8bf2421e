/*
 * Starts real Firefox processes for tests and makes sure they end with them. The constructor
 * builds the arguments and environment and spawns the browser; `quit` asks it to end and reaps it,
 * and the destructor kills what is left of its group. The two public kinds of browser differ just
 * in the arguments they pass down. The other functions prepare a profile before the start and
 * connect the capture bridge to the processes of this test.
 */
#include "support/firefox.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "platform/apps/linux/proc_process_table.h"
#include "support/own_processes.h"
#include "support/process.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace lw::testing {

FirefoxCaptureBridge::Dependencies systemBridgeDependencies(Clock& clock, const std::filesystem::path& home) {
  // A new process table is made for each liveness question, so no state is carried from one answer
  // to the next.
  return FirefoxCaptureBridge::Dependencies{
      .clock = clock,
      .cacheRoot = FirefoxCaptureBridge::defaultCacheRoot(home),
      .runningFirefoxProcesses = [] { return ownFirefoxMainProcesses(); },
      .processIsRunning = [](std::int32_t pid) { return platform::ProcProcessTable().isRunning(pid); },
  };
}

// Has to be in the profile before Firefox starts, since `user.js` is read at startup.
const char* const kQuietFirefoxPreferences = R"(user_pref("xpinstall.signatures.required", false);
user_pref("extensions.autoDisableScopes", 0);
user_pref("extensions.enabledScopes", 15);
user_pref("network.proxy.type", 1);
user_pref("network.proxy.http", "127.0.0.1");
user_pref("network.proxy.http_port", 9);
user_pref("network.proxy.ssl", "127.0.0.1");
user_pref("network.proxy.ssl_port", 9);
user_pref("network.dns.disablePrefetch", true);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("app.update.enabled", false);
user_pref("app.normandy.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("startup.homepage_welcome_url", "");
)";

void installCompanionPackage(const std::filesystem::path& profile, const std::filesystem::path& xpi) {
  const auto folder = profile / "extensions";
  std::filesystem::create_directories(folder);
  // Firefox expects the package in this folder to be named after the add-on's id. Overwriting lets
  // a test install again into the same profile.
  std::filesystem::copy_file(xpi, folder / (FirefoxCaptureBridge::companionAddonId() + ".xpi"),
                             std::filesystem::copy_options::overwrite_existing);
}

FirefoxProcess::FirefoxProcess(const std::filesystem::path& home, std::vector<std::string> arguments) {
  std::vector<std::string> args = {"firefox-esr"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  // No crash reporter: under load a crashed Firefox's reporter outlived the test and held its
  // output open, so ctest waited for it.
  std::vector<std::string> env = {"HOME=" + home.string(), "MOZ_CRASHREPORTER_DISABLE=1"};
  // The inherited settings follow, without those set above, so no name appears twice with two
  // values. The second prefix has no "=" and so drops all variables that begin with it, not just
  // the one set here.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "MOZ_CRASHREPORTER", 17) != 0) env.emplace_back(*e);
  // Its own process group, ended whole with the test; its output goes to a file beside its home.
  pid_ = spawnBrowserProcess(args, env, (home / "firefox-output.log").string());
}

// Runs just for a browser that did start: when spawning throws, the constructor never completes,
// so the initial `pid_` of -1 does not reach `kill`.
FirefoxProcess::~FirefoxProcess() {
  // The whole group: content processes and helpers too.
  ::kill(-pid_, SIGKILL);
  // After a successful `quit` the process is already reaped, and its number could belong to
  // another child by now.
  if (!exited_) ::waitpid(pid_, nullptr, 0);
}

bool FirefoxProcess::quit() {
  ::kill(pid_, SIGTERM);
  // `waitpid` gives 0 while Firefox still runs and its pid once it has ended, which also reaps it.
  // After a timeout `exited_` stays false, and the destructor kills and reaps.
  exited_ = waitFor([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, std::chrono::seconds(60));
  return exited_;
}

namespace {
// Puts the URLs behind the options, where Firefox takes them as pages to open.
std::vector<std::string> withURLs(std::vector<std::string> arguments, const std::vector<std::string>& urls) {
  arguments.insert(arguments.end(), urls.begin(), urls.end());
  return arguments;
}
}  // namespace

HeadlessFirefox::HeadlessFirefox(const std::filesystem::path& home, const std::filesystem::path& profile,
                                 const std::vector<std::string>& urls)
    : FirefoxProcess(home, withURLs({"--headless", "--no-remote", "--profile", profile.string()}, urls)) {}

// Has no `--no-remote`, since this instance must accept the URLs of a later start. The name is
// looked up among the profiles under the test's HOME.
DisplayFirefox::DisplayFirefox(const std::filesystem::path& home, const std::string& profileName,
                               const std::vector<std::string>& urls)
    : FirefoxProcess(home, withURLs({"-P", profileName}, urls)) {}

}  // namespace lw::testing
