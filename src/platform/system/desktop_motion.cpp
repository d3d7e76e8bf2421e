#include "platform/system/desktop_motion.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "platform/apps/executable_search.h"
#include "platform/process/process_runner.h"

namespace lw::platform {

namespace {

std::string desktopSettingAnswer(ProcessRunner& runner, const std::map<std::string, std::string>& environment,
                                 const std::string& tool, std::vector<std::string> arguments) {
  auto path = environment.find("PATH");
  auto program =
      lw::apps::findExecutableOnPath(tool, path == environment.end() ? std::string("/usr/bin:/bin") : path->second);
  if (!program) return {};
  arguments.insert(arguments.begin(), program->string());
  auto outcome = runner.run(arguments, {}, Seconds(3.0));
  if (!outcome.succeeded()) return {};
  std::string answer;
  for (char c : outcome.output.value_or(""))
    if (!std::isspace(static_cast<unsigned char>(c)))
      answer += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return answer;
}

}  // namespace

std::optional<bool> desktopReducesMotion(ProcessRunner& runner, const std::map<std::string, std::string>& environment) {
  auto desktop = environment.find("XDG_CURRENT_DESKTOP");
  if (desktop == environment.end()) return std::nullopt;
  std::string names;
  for (char c : desktop->second) names += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::stringstream list(names);
  for (std::string name; std::getline(list, name, ':');) {
    if (name == "gnome" || name == "unity" || name == "budgie" || name == "pantheon" || name == "xfce") {
      const std::string answer = desktopSettingAnswer(runner, environment, "gsettings",
                                                      {"get", "org.gnome.desktop.interface", "enable-animations"});
      if (answer == "true") return false;
      if (answer == "false") return true;
      return std::nullopt;
    }
    if (name == "kde") {
      for (const char* tool : {"kreadconfig6", "kreadconfig5"}) {
        const std::string answer = desktopSettingAnswer(
            runner, environment, tool, {"--file", "kdeglobals", "--group", "KDE", "--key", "AnimationDurationFactor"});
        if (answer.empty()) continue;
        try {
          return std::stod(answer) == 0.0;
        } catch (const std::exception&) {
          return std::nullopt;
        }
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace lw::platform
