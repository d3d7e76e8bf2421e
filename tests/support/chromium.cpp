#include "support/chromium.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "support/process.h"

extern char** environ;

namespace lw::testing {

HeadlessChromium::HeadlessChromium(const std::filesystem::path& home, const std::filesystem::path& userDataFolder,
                                   const std::filesystem::path& extension, const std::vector<std::string>& urls) {
  std::vector<std::string> args = {"chromium", "--headless",
                                   // The test runs as whatever user the machine gives it, root included.
                                   "--no-sandbox", "--no-first-run", "--no-default-browser-check", "--disable-gpu",
                                   "--disable-background-networking", "--disable-component-update",
                                   "--proxy-server=127.0.0.1:9", "--user-data-dir=" + userDataFolder.string(),
                                   "--load-extension=" + extension.string(),
                                   "--disable-extensions-except=" + extension.string()};
  args.insert(args.end(), urls.begin(), urls.end());
  // A home of the test's own, laid out as a user's: Chromium finds its per-user native-messaging
  // manifests under the configuration folder of $XDG_CONFIG_HOME.
  std::vector<std::string> env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                  "XDG_CACHE_HOME=" + (home / ".cache").string(), "CHROME_HEADLESS=1"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 &&
        std::strncmp(*e, "XDG_CACHE_HOME=", 15) != 0)
      env.emplace_back(*e);
  // Its own process group, ended whole with the test; its output goes to a file beside its home.
  pid_ = spawnBrowserProcess(args, env, (home / "chromium-output.log").string());
}

HeadlessChromium::~HeadlessChromium() {
  // The whole group: renderers, utilities and the hosts it started.
  ::kill(-pid_, SIGKILL);
  if (!exited_) ::waitpid(pid_, nullptr, 0);
}

bool HeadlessChromium::quit() {
  ::kill(pid_, SIGTERM);
  exited_ = waitFor([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, std::chrono::seconds(60));
  return exited_;
}

}  // namespace lw::testing
