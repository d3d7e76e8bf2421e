/*
 * Routes each stage of a workspace launch to the object that carries it out, adding almost no
 * logic of its own. The preflight snapshot and the restore across Desktops go to their own object
 * when one is set and otherwise to `unbuilt`; the pointer is tested on each call, so
 * setAcrossSpaces takes effect from the next one. The credentials stage also needs attach to have
 * run first.
 */
#include "launch/workspace_launch_stages.h"

#include "base/log.h"
#include "launch/across_spaces_launch.h"
#include "launch/app_quitter.h"
#include "launch/browser_launcher.h"
#include "launch/current_space_launch.h"
#include "launch/environment_credentials.h"
#include "launch/preflight_snapshots.h"

namespace lw {

void WorkspaceLaunchStages::capturePreflightSnapshot(const BrowserProfile& profile, std::int64_t generation) {
  if (deps_.preflight)
    deps_.preflight->capturePreflightSnapshot(profile, generation);
  else
    deps_.unbuilt.capturePreflightSnapshot(profile, generation);
}

void WorkspaceLaunchStages::quitPreviousWorkspaceApps(const BrowserProfile& profile) {
  deps_.quitter.quitPreviousWorkspaceApps(profile);
}

void WorkspaceLaunchStages::quitIrrelevantApps(const BrowserProfile& profile) {
  deps_.quitter.quitIrrelevantApps(profile);
}

void WorkspaceLaunchStages::applyEnvironmentCredentials(const BrowserProfile& profile) {
  // Until attach has run there is no launchEnvironment to fill; the stage logs that and returns,
  // and nothing here stops the later stages.
  if (!launcher_) {
    log::line("⚠️ Environment credentials skipped: no launcher to hold them");
    return;
  }
  deps_.credentials.applyEnvironmentCredentials(profile, launcher_->launchEnvironment);
}

void WorkspaceLaunchStages::launchOnCurrentSpace(const BrowserProfile& profile, const std::string& source,
                                                 std::int64_t generation) {
  deps_.currentSpace.launchOnCurrentSpace(profile, source, generation);
}

void WorkspaceLaunchStages::runTrackedAcrossSpacesLaunch(const BrowserProfile& profile,
                                                         const std::vector<SpaceLayout>& layouts, int layoutCount,
                                                         int enabledApps, std::int64_t generation,
                                                         const std::string& source) {
  // The early return keeps the launch from being run a second time through `unbuilt`.
  if (deps_.acrossSpaces) {
    deps_.acrossSpaces->runTrackedAcrossSpacesLaunch(profile, layouts, layoutCount, enabledApps, generation, source);
    return;
  }
  deps_.unbuilt.runTrackedAcrossSpacesLaunch(profile, layouts, layoutCount, enabledApps, generation, source);
}

}  // namespace lw
