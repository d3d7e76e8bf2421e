#pragma once
// The closed list of usage events and of sync-error categories. Only the raw value (the event
// name) ever leaves the process or reaches a file.

#include <optional>
#include <string_view>

namespace lw {

enum class AnalyticsEvent {
  appLaunched,
  appBecameActive,
  analyticsEnabled,
  onboardingCompleted,
  onboardingSkipped,
  onboardingStarted,
  onboardingStepViewed,
  onboardingAbandoned,
  permissionPromptShown,
  permissionGranted,
  syncEnabled,
  syncDisabled,
  syncCompleted,
  syncFailed,
  syncConflictResolved,
  secondMacConnected,
  workspaceCreated,
  workspaceDeleted,
  workspaceSwitched,
  workspaceLaunchSucceeded,
  firstWorkspaceLaunchSucceeded,
  quickLinkFired,
  settingsOpened,
  syncSettingsViewed,
  whatsNewShown,
  whatsNewSlideViewed,
  whatsNewDismissed,
  whatsNewCtaClicked,
  launcherInvocation,
  launcherSettingsViewed,
  launcherIntegrationToggled,
  launcherStoreLinkClicked,
  launcherIndexExported,
  profileCapturedWithSpaces,
  spacesLaunchStarted,
  spacesLaunchCompleted,
  spacePickerUsed,
  spaceConflictShown,
  spaceConflictResolved,
};

enum class SyncErrorType {
  notAuthenticated,
  networkUnavailable,
  quotaExceeded,
  zoneNotFound,
  changeTokenExpired,
  other
};

std::string_view rawValue(AnalyticsEvent event);
// Exact, case-sensitive; anything else is no case.
std::optional<AnalyticsEvent> analyticsEventFromRaw(std::string_view name);

std::string_view rawValue(SyncErrorType type);
std::optional<SyncErrorType> syncErrorTypeFromRaw(std::string_view text);

}  // namespace lw
