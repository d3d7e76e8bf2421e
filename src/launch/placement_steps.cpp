/*
 * Answers placement requests without moving a window: each application gets a log line and, if a
 * recorder is set, an unverified-windows entry, and its name is returned as not placed.
 */
#include "launch/placement_steps.h"

#include "base/log.h"

namespace lw {

// Without a test callback, nothing counts as left minimised.
bool UnbuiltPlacementSteps::isAppLeftMinimized(const ApplicationInfo& app, std::int64_t) {
  return leftMinimized_ && leftMinimized_(app);
}

void UnbuiltPlacementSteps::unavailable(const ApplicationInfo& app) {
  log::event("⚠️", "PLACE", app.name + ": window placement is not available in this build — left where it opens");
  if (record_) record_(app.name, UnplacedApp::Reason::someWindowsUnverified);
}

std::vector<std::string> UnbuiltPlacementSteps::applyWindowFrames(const std::vector<ApplicationInfo>& apps, int,
                                                                  std::int64_t, bool, bool) {
  std::vector<std::string> names;
  for (const auto& app : apps) {
    unavailable(app);
    names.push_back(app.name);
  }
  return names;
}

}  // namespace lw
