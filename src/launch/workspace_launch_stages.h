#pragma once
// The launch stages as the application runs them: quitting, the environment credentials and the
// launch itself; the steps that are not built yet answer through the stand-in they are given.

#include "launch/launch_stages.h"

namespace lw {

class AcrossSpacesLaunch;
class AppQuitter;
class BrowserLauncher;
class CurrentSpaceLaunch;
class EnvironmentCredentials;
class PreflightSnapshots;

class WorkspaceLaunchStages final : public LaunchStages {
 public:
  struct Dependencies {
    AppQuitter& quitter;
    EnvironmentCredentials& credentials;
    CurrentSpaceLaunch& currentSpace;
    LaunchStages& unbuilt;
    // The window snapshot taken before the launch changes anything; none: the stand-in's.
    PreflightSnapshots* preflight = nullptr;
    // The restore across Desktops; none: the stand-in's.
    AcrossSpacesLaunch* acrossSpaces = nullptr;
  };

  explicit WorkspaceLaunchStages(Dependencies deps) : deps_(deps) {}
  // The launcher takes its stages when it is made; they learn of it here.
  void attach(BrowserLauncher& launcher) { launcher_ = &launcher; }
  // The restore across Desktops needs the store, which is made after the launcher.
  void setAcrossSpaces(AcrossSpacesLaunch* acrossSpaces) { deps_.acrossSpaces = acrossSpaces; }

  void capturePreflightSnapshot(const BrowserProfile& profile, std::int64_t generation) override;
  void quitPreviousWorkspaceApps(const BrowserProfile& profile) override;
  void quitIrrelevantApps(const BrowserProfile& profile) override;
  void applyEnvironmentCredentials(const BrowserProfile& profile) override;
  void launchOnCurrentSpace(const BrowserProfile& profile, const std::string& source, std::int64_t generation) override;
  void runTrackedAcrossSpacesLaunch(const BrowserProfile& profile, const std::vector<SpaceLayout>& layouts,
                                    int layoutCount, int enabledApps, std::int64_t generation,
                                    const std::string& source) override;

 private:
  Dependencies deps_;
  BrowserLauncher* launcher_ = nullptr;
};

}  // namespace lw
