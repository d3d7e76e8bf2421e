#include "spaces/spaces_environment_check.h"

namespace lw {

std::vector<SpacesEnvironmentCheck::Result> SpacesEnvironmentCheck::issues(const SpacesEnvironmentCheck& check) {
  std::vector<Result> out;
  for (const Result* r : {&check.separateSpacesEnabled, &check.autoRearrangeDisabled, &check.stageManagerInactive})
    if (r->kind != Result::Kind::ok) out.push_back(*r);
  return out;
}

std::vector<std::string> SpacesEnvironmentCheck::issueMessages(const SpacesEnvironmentCheck& check) {
  std::vector<std::string> out;
  for (const Result& r : issues(check)) out.push_back(r.message);
  return out;
}

SpacesEnvironmentCheck::Result SpacesEnvironmentChecker::checkSeparateSpaces() {
  return SpacesEnvironmentCheck::Result::warning(
      "\"Displays have separate Spaces\" is disabled — multi-display layout restoration may be inaccurate.",
      SpacesEnvironmentCheck::FixAction::none());
}

SpacesEnvironmentCheck::Result SpacesEnvironmentChecker::checkStageManager() {
  return SpacesEnvironmentCheck::Result::ok();
}

SpacesEnvironmentCheck SpacesEnvironmentChecker::check() {
  return {checkSeparateSpaces(), SpacesEnvironmentCheck::Result::ok(), checkStageManager()};
}

}  // namespace lw
