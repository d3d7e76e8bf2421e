/*
 * Turns the monitor count into a set of results and picks out the ones worth reporting. check
 * fills the three results, issues copies those that are not ok, and issueMessages runs on top of
 * issues, so both lists have the same length and order.
 */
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

SpacesEnvironmentCheck::Result SpacesEnvironmentChecker::checkSeparateSpaces(std::size_t monitorCount) {
  if (monitorCount <= 1) return SpacesEnvironmentCheck::Result::ok();
  return SpacesEnvironmentCheck::Result::warning(std::string(kSharedDesktopsWarning),
                                                 SpacesEnvironmentCheck::FixAction::none());
}

SpacesEnvironmentCheck::Result SpacesEnvironmentChecker::checkStageManager() {
  return SpacesEnvironmentCheck::Result::ok();
}

SpacesEnvironmentCheck SpacesEnvironmentChecker::check(std::size_t monitorCount) {
  // The second and third results are constant here, so a check built this way yields at most one
  // issue, and none for 0 or 1 monitors.
  return {checkSeparateSpaces(monitorCount), SpacesEnvironmentCheck::Result::ok(), checkStageManager()};
}

}  // namespace lw
