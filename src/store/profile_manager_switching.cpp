// Switching between workspaces and the startup workspace.

#include "store/profile_manager.h"

#include "base/clock.h"
#include "base/executor.h"
#include "base/log.h"
#include "base/settings.h"
#include "store/startup_workspace_action.h"

namespace lw {

namespace {

// Changes the selected workspace and launches it, either by toggling with the last used one or by
// stepping through the list, and launches a configured workspace once after startup. The switching
// methods share the selection and lastUsedProfileId_, which has to receive the old selection for
// the toggle to find its way back. Work posted to the main executor checks a weak token before it
// touches the manager.
constexpr std::string_view kStartupWorkspaceActionKey = "startupWorkspaceAction";
constexpr std::string_view kHasCompletedOnboardingKey = "hasCompletedOnboarding";
constexpr std::string_view kLastLaunchedWorkspaceIDKey = "lastLaunchedWorkspaceID";

}  // namespace

// ---------------------------------------------------------------- switching and the startup workspace

void ProfileManager::launch(const BrowserProfile& profile, const std::string& source) {
  deps_.launcher.launchWorkspace(profile, source);
}

void ProfileManager::trackSwitch(const std::string& via) {
  std::weak_ptr<int> alive = alive_;
  deps_.mainExecutor.post([this, alive, via] {
    if (!alive.expired()) deps_.analytics.track("workspace_switched", {{"via", via}});
  });
}

// With A selected and B last used, this goes to B and records A, so the next call returns to A. It
// steps through the list instead when the last used workspace is unset, gone or already selected.
void ProfileManager::quickSwitch() {
  const std::optional<Uuid> last = lastUsedProfileId_;
  if (!last || !profile(*last) || last == selectedProfileId_) {
    selectNextProfile();
    return;
  }
  // Taken before the selection changes; read afterwards it would name the new workspace.
  const std::optional<Uuid> previous = selectedProfileId_;
  setSelectedProfileId(last);
  lastUsedProfileId_ = previous;
  const BrowserProfile target = *profile(*last);
  launch(target, "quick_switch");
  log::line("🚀 Quick switched to profile: " + target.name);
  trackSwitch("quick_switch");
}

// The step wraps round: from index 2 of three, (2 + 1) % 3 gives 0. An unset or unknown selection
// starts at index 0 and leaves lastUsedProfileId_ alone. The empty check also keeps the modulo
// from dividing by zero.
void ProfileManager::switchToNextWorkspace() {
  if (profiles_.empty()) return;
  std::size_t next = 0;
  std::optional<std::size_t> current = selectedProfileId_ ? indexOf(*selectedProfileId_) : std::nullopt;
  if (current) {
    lastUsedProfileId_ = selectedProfileId_;
    next = (*current + 1) % profiles_.size();
  }
  const BrowserProfile target = profiles_[next];
  setSelectedProfileId(target.id);
  launch(target, "workspace_switcher");
  log::line("🌍 Switched to workspace: " + target.name);
  trackSwitch("hotkey");
}

void ProfileManager::selectNextProfile() {
  if (profiles_.empty()) return;
  std::optional<std::size_t> current = selectedProfileId_ ? indexOf(*selectedProfileId_) : std::nullopt;
  if (current) {
    lastUsedProfileId_ = selectedProfileId_;
    const BrowserProfile target = profiles_[(*current + 1) % profiles_.size()];
    setSelectedProfileId(target.id);
    launch(target, "quick_switch");
    log::line("🔄 Switched to next profile: " + target.name);
    return;
  }
  const BrowserProfile target = profiles_.front();
  setSelectedProfileId(target.id);
  launch(target, "quick_switch");
  log::line("🔄 Selected first profile: " + target.name);
}

// Only the presence of either variable counts, not its value.
bool ProfileManager::isRunningUnitTests() const {
  return deps_.environment.contains("XCTestConfigurationFilePath") || deps_.environment.contains("XCTestBundlePath");
}

void ProfileManager::scheduleStartupWorkspace() {
  if (startupWorkspaceScheduled_) return;
  // Set ahead of the other checks, so the first call settles the matter even when it schedules
  // nothing.
  startupWorkspaceScheduled_ = true;
  if (isRunningUnitTests()) return;
  const auto action =
      StartupWorkspaceAction::fromStoredValue(deps_.settings.string(kStartupWorkspaceActionKey).value_or("none"));
  if (action == StartupWorkspaceAction::none()) return;
  std::weak_ptr<int> alive = alive_;
  deps_.mainExecutor.postAfter(Seconds(kStartupDelaySeconds), [this, alive] {
    if (!alive.expired()) launchStartupWorkspace();
  });
}

void ProfileManager::launchStartupWorkspace() {
  if (!deps_.settings.boolValue(kHasCompletedOnboardingKey)) return;
  // Tested after the delay, so a workspace launched in the meantime takes precedence.
  if (deps_.launcher.lastLaunchedProfileID()) {
    log::line("⏭️ [STARTUP] a workspace was already launched — skipping startup workspace");
    return;
  }
  const auto actionText = deps_.settings.string(kStartupWorkspaceActionKey);
  const auto lastLaunched = deps_.settings.string(kLastLaunchedWorkspaceIDKey);
  const auto action = StartupWorkspaceAction::fromStoredValue(actionText.value_or("none"));
  const BrowserProfile* target = nullptr;
  // An action that carries an ID never falls back to the last launched workspace: if that ID is no
  // longer in the list, nothing is launched.
  if (auto id = action.workspaceID()) {
    target = profile(*id);
  } else if (action.kind() == StartupWorkspaceAction::Case::lastUsed && lastLaunched) {
    if (auto id = Uuid::parse(*lastLaunched)) target = profile(*id);
  }
  if (!target) {
    log::line("⏭️ [STARTUP] no startup workspace to launch (action: " + actionText.value_or("none") + ")");
    return;
  }
  const BrowserProfile chosen = *target;
  log::line("🚀 [STARTUP] launching startup workspace '" + chosen.name + "'");
  // The selection and lastUsedProfileId_ are not set here, unlike in the switching methods.
  launch(chosen, "startup");
}

}  // namespace lw
