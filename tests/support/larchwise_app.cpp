/*
 * Runs the application through `env` and a small shell command, and helps tests prepare its
 * settings and read its output. `env` clears and sets the variables, the shell sends both output
 * streams to the log, and then the application takes the shell's place. A test typically writes
 * the defaults text into the home first, starts the application, and reads the log while it runs
 * or afterwards.
 */
#include "support/larchwise_app.h"

#include <fstream>
#include <sstream>

#include "base/build_info.h"

namespace lw::testing {

std::unique_ptr<ChildProcess> startLarchwise(const std::string& executable, const std::filesystem::path& home,
                                             const std::filesystem::path& runtime,
                                             const std::vector<std::string>& arguments,
                                             const std::filesystem::path& log,
                                             const std::vector<std::string>& environment) {
  // `exec` makes the application replace the shell, so signals to the child reach it directly. The
  // executable and its arguments are passed as parameters, not pasted into the text, so spaces and
  // quotes in them survive. Two arguments give: exec "$0" "$1" "$2", then the redirections.
  std::string command = "exec \"$0\"";
  for (std::size_t i = 0; i < arguments.size(); ++i) command += " \"$" + std::to_string(i + 1) + "\"";
  command += " >'" + log.string() + "' 2>&1";
  // Links open through the generic opener: no desktop environment's own tool, no browser fallback.
  std::vector<std::string> argv = {"/usr/bin/env",
                                   "-u",
                                   "XDG_CURRENT_DESKTOP",
                                   "-u",
                                   "DESKTOP_SESSION",
                                   "-u",
                                   "KDE_FULL_SESSION",
                                   "-u",
                                   "GNOME_DESKTOP_SESSION_ID",
                                   "-u",
                                   "XDG_RUNTIME_DIR",
                                   "BROWSER=false",
                                   "HOME=" + home.string(),
                                   "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                   "XDG_DATA_HOME=" + (home / ".local/share").string(),
                                   "XDG_CACHE_HOME=" + (home / ".cache").string(),
                                   "XDG_STATE_HOME=" + (home / ".local/state").string()};
  // The inherited runtime folder is always removed above, so an empty `runtime` leaves the
  // variable unset.
  if (!runtime.empty()) argv.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  // Comes after the settings above, so a test can override one of them: `env` applies them in
  // order and the last wins.
  argv.insert(argv.end(), environment.begin(), environment.end());
  argv.insert(argv.end(), {"/bin/sh", "-c", command, executable});
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return std::make_unique<ChildProcess>(argv);
}

// `more` is joined with a comma only when it has text, which keeps the JSON valid: "\"a\": 1" ends
// the object with , "a": 1}.
std::string returningUserDefaults(const std::string& more) {
  return R"({"hasCompletedOnboarding": true, "whatsnew_last_seen_version": ")" + build::appVersion() + '"' +
         (more.empty() ? "" : ", " + more) + "}";
}

// Gives what has been written so far, so a test can call it again until an expected line appears.
std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace lw::testing
