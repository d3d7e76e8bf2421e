/*
 * Answers both ways of launching with a warning in the log and nothing else: the arguments are
 * ignored, and no application is started from here.
 */
#include "launch/launch_stages.h"

#include "base/log.h"

namespace lw {

void UnbuiltLaunchStages::launchOnCurrentSpace(const BrowserProfile&, const std::string&, std::int64_t) {
  log::event("⚠️", "LAUNCH", "launching on the current Desktop is not available in this build");
}

void UnbuiltLaunchStages::runTrackedAcrossSpacesLaunch(const BrowserProfile&, const std::vector<SpaceLayout>&, int, int,
                                                       std::int64_t, const std::string&) {
  log::event("⚠️", "LAUNCH", "launching across Desktops is not available in this build");
}

}  // namespace lw
