/*
 * Answers the tiling questions by running the desktop's command-line settings tools. The
 * constructor picks the manager once from the environment; settingFor then maps a switch to
 * arguments and tool names, toolPath finds the program, and value or setValue runs it through
 * runner_. Nothing is cached, so a read that finds its tool starts a process and sees the current
 * setting.
 */
#include "tiling-extras/window_manager_tiling_prefs.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "base/log.h"
#include "platform/apps/executable_search.h"
#include "platform/process/process_runner.h"

namespace lw {

namespace {

// Time limit handed to each tool run, since the check runs on the main thread and waits for the
// outcome.
constexpr Seconds kToolLimit{3.0};

std::string lowerText(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative char
  // values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The variable holds a colon-separated list and the first known name wins: "ubuntu:GNOME" is
// lowered, "ubuntu" is passed over and "gnome" selects mutter.
std::optional<WindowManagerTilingPrefs::Manager> managerOfDesktop(const std::string& desktops) {
  using M = WindowManagerTilingPrefs::Manager;
  std::stringstream list(lowerText(desktops));
  for (std::string name; std::getline(list, name, ':');) {
    if (name == "gnome" || name == "unity" || name == "budgie") return M::mutter;
    if (name == "xfce") return M::xfwm4;
    if (name == "kde") return M::kwin;
  }
  return std::nullopt;
}

}  // namespace

WindowManagerTilingPrefs::WindowManagerTilingPrefs(platform::ProcessRunner& runner,
                                                   std::map<std::string, std::string> environment)
    : runner_(runner), environment_(std::move(environment)) {
  // Without the variable manager_ stays empty, so version answers none and the conflict check
  // stops at its first step.
  if (auto it = environment_.find("XDG_CURRENT_DESKTOP"); it != environment_.end())
    manager_ = managerOfDesktop(it->second);
}

std::optional<PlatformVersion> WindowManagerTilingPrefs::version() const {
  if (!manager_) return std::nullopt;
  return PlatformVersion{15, 1};
}

std::optional<std::string> WindowManagerTilingPrefs::toolPath(const std::string& name) const {
  auto it = environment_.find("PATH");
  auto path = apps::findExecutableOnPath(name, it == environment_.end() ? std::string("/usr/bin:/bin") : it->second);
  if (!path) return std::nullopt;
  return path->string();
}

// None for the option accelerator makes value answer none and setValue do nothing, so turning off
// all three switches only affects the two edge ones.
std::optional<WindowManagerTilingPrefs::Setting> WindowManagerTilingPrefs::settingFor(const std::string& key) const {
  if (!manager_ || key == TilingConflictCheck::kOptionAccelerator) return std::nullopt;
  const bool top = key == TilingConflictCheck::kTopEdgeDrag;
  if (!top && key != TilingConflictCheck::kEdgeDrag) return std::nullopt;
  switch (*manager_) {
    case Manager::mutter:
      // One switch covers the side edges and the top edge.
      return Setting{{"get", "org.gnome.mutter", "edge-tiling"},
                     {"set", "org.gnome.mutter", "edge-tiling"},
                     "gsettings",
                     "gsettings"};
    // Both edge keys reach the same property here too, so turning off the top edge also turns off
    // the sides. The -n and -t arguments let the property be created if missing, and -s must stay
    // last because setValue appends the value.
    case Manager::xfwm4:
      return Setting{{"-c", "xfwm4", "-p", "/general/tile_on_move"},
                     {"-c", "xfwm4", "-p", "/general/tile_on_move", "-n", "-t", "bool", "-s"},
                     "xfconf-query",
                     "xfconf-query"};
    case Manager::kwin: {
      const std::string name = top ? "ElectricBorderMaximize" : "ElectricBorderTiling";
      // The read tool decides for both, so that reading and writing use the same KDE generation.
      const bool six = toolPath("kreadconfig6").has_value();
      return Setting{{"--file", "kwinrc", "--group", "Windows", "--key", name},
                     {"--file", "kwinrc", "--group", "Windows", "--key", name, "--type", "bool"},
                     six ? "kreadconfig6" : "kreadconfig5",
                     six ? "kwriteconfig6" : "kwriteconfig5"};
    }
  }
  return std::nullopt;
}

std::optional<std::optional<bool>> WindowManagerTilingPrefs::value(const std::string& key) const {
  auto setting = settingFor(key);
  if (!setting) return std::nullopt;
  auto tool = toolPath(setting->readTool);
  if (!tool) return std::nullopt;
  std::vector<std::string> argv{*tool};
  argv.insert(argv.end(), setting->read.begin(), setting->read.end());
  auto outcome = runner_.run(argv, {}, kToolLimit);
  if (!outcome.succeeded()) {
    log::event("🧲", "SNAP", setting->readTool + " could not read the window manager's tiling setting");
    return std::nullopt;
  }
  // Tools end their output with a newline and may vary in case: "True\n" becomes "true". Text
  // other than true, false or nothing counts as unreadable.
  std::string text = lowerText(outcome.output.value_or(""));
  text.erase(
      std::remove_if(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
      text.end());
  if (!text.empty() && text != "true" && text != "false") return std::nullopt;
  // Unset (empty) leaves the manager's default.
  std::optional<std::optional<bool>> stored;
  // Fills the outer optional with an empty inner one; assigning std::nullopt would clear the outer
  // one and turn "unset" into "unreadable".
  stored.emplace();
  if (!text.empty()) *stored = text == "true";
  return stored;
}

// An unsupported key or absent tool is passed over silently; only a failed run is logged.
void WindowManagerTilingPrefs::setValue(const std::string& key, bool value) {
  auto setting = settingFor(key);
  if (!setting) return;
  auto tool = toolPath(setting->writeTool);
  if (!tool) return;
  std::vector<std::string> argv{*tool};
  argv.insert(argv.end(), setting->write.begin(), setting->write.end());
  argv.push_back(value ? "true" : "false");
  if (!runner_.run(argv, {}, kToolLimit).succeeded())
    log::event("🧲", "SNAP", setting->writeTool + " could not change the window manager's tiling setting");
}

}  // namespace lw
