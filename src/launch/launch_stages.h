#pragma once
// The steps of a launch that live beside the launcher's entry: the window snapshot taken before
// anything changes, quitting other applications, the environment credentials and the two ways of
// launching. The launcher calls them in order; `UnbuiltLaunchStages` stands in until each exists.

#include <cstdint>
#include <string>
#include <vector>

namespace lw {

struct BrowserProfile;
struct SpaceLayout;

class LaunchStages {
 public:
  virtual ~LaunchStages() = default;
  // Reads the windows of the workspace's running applications before the launch changes any.
  virtual void capturePreflightSnapshot(const BrowserProfile& profile, std::int64_t generation) = 0;
  // Quits the running instances of the workspace's own applications and the other known browsers.
  virtual void quitPreviousWorkspaceApps(const BrowserProfile& profile) = 0;
  // Quits the regular applications outside the workspace and its keep-open list.
  virtual void quitIrrelevantApps(const BrowserProfile& profile) = 0;
  // Runs on a worker queue.
  virtual void applyEnvironmentCredentials(const BrowserProfile& profile) = 0;
  // The two ways of launching; each ends the restore of its generation.
  virtual void launchOnCurrentSpace(const BrowserProfile& profile, const std::string& source,
                                    std::int64_t generation) = 0;
  virtual void runTrackedAcrossSpacesLaunch(const BrowserProfile& profile, const std::vector<SpaceLayout>& layouts,
                                            int layoutCount, int enabledApps, std::int64_t generation,
                                            const std::string& source) = 0;
};

// Does nothing; each launching step says in one line that it is not available yet.
class UnbuiltLaunchStages final : public LaunchStages {
 public:
  void capturePreflightSnapshot(const BrowserProfile&, std::int64_t) override {}
  void quitPreviousWorkspaceApps(const BrowserProfile&) override {}
  void quitIrrelevantApps(const BrowserProfile&) override {}
  void applyEnvironmentCredentials(const BrowserProfile&) override {}
  void launchOnCurrentSpace(const BrowserProfile&, const std::string&, std::int64_t) override;
  void runTrackedAcrossSpacesLaunch(const BrowserProfile&, const std::vector<SpaceLayout>&, int, int, std::int64_t,
                                    const std::string&) override;
};

}  // namespace lw
