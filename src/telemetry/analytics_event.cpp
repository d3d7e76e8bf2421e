/*
 * Ties events and sync-error categories to their raw texts through two constant tables, searched
 * in both directions by the same pair of templates. The public functions at the end just pick the
 * table that fits their type. The compiler does not check that a table covers its enum: a case
 * without a row gives an empty text and cannot be found by name, so a new enumerator needs its row
 * here as well.
 */
#include "telemetry/analytics_event.h"

#include <array>
#include <utility>

namespace lw {
namespace {

using E = AnalyticsEvent;
// The size is written out by hand. A 40th row without raising it does not compile, while raising
// it without adding a row leaves a last pair with an empty text. The launcher rows show that a
// text need not follow its enumerator's name, so it cannot be derived from it. AnalyticsManager
// also stores these texts in its funnel buffer and looks them up again on replay, so changing one
// makes entries already buffered under the old text unreadable.
constexpr std::array<std::pair<E, std::string_view>, 39> kEvents = {{
    {E::appLaunched, "app_launched"},
    {E::appBecameActive, "app_became_active"},
    {E::analyticsEnabled, "analytics_enabled"},
    {E::onboardingCompleted, "onboarding_completed"},
    {E::onboardingSkipped, "onboarding_skipped"},
    {E::onboardingStarted, "onboarding_started"},
    {E::onboardingStepViewed, "onboarding_step_viewed"},
    {E::onboardingAbandoned, "onboarding_abandoned"},
    {E::permissionPromptShown, "permission_prompt_shown"},
    {E::permissionGranted, "permission_granted"},
    {E::syncEnabled, "sync_enabled"},
    {E::syncDisabled, "sync_disabled"},
    {E::syncCompleted, "sync_completed"},
    {E::syncFailed, "sync_failed"},
    {E::syncConflictResolved, "sync_conflict_resolved"},
    {E::secondMacConnected, "second_mac_connected"},
    {E::workspaceCreated, "workspace_created"},
    {E::workspaceDeleted, "workspace_deleted"},
    {E::workspaceSwitched, "workspace_switched"},
    {E::workspaceLaunchSucceeded, "workspace_launch_succeeded"},
    {E::firstWorkspaceLaunchSucceeded, "first_workspace_launch_succeeded"},
    {E::quickLinkFired, "quick_link_fired"},
    {E::settingsOpened, "settings_opened"},
    {E::syncSettingsViewed, "sync_settings_viewed"},
    {E::whatsNewShown, "whats_new_shown"},
    {E::whatsNewSlideViewed, "whats_new_slide_viewed"},
    {E::whatsNewDismissed, "whats_new_dismissed"},
    {E::whatsNewCtaClicked, "whats_new_cta_clicked"},
    {E::launcherInvocation, "raycast_invocation"},
    {E::launcherSettingsViewed, "raycast_settings_viewed"},
    {E::launcherIntegrationToggled, "raycast_integration_toggled"},
    {E::launcherStoreLinkClicked, "raycast_store_link_clicked"},
    {E::launcherIndexExported, "raycast_index_exported"},
    {E::profileCapturedWithSpaces, "profile_captured_with_spaces"},
    {E::spacesLaunchStarted, "spaces_launch_started"},
    {E::spacesLaunchCompleted, "spaces_launch_completed"},
    {E::spacePickerUsed, "space_picker_used"},
    {E::spaceConflictShown, "space_conflict_shown"},
    {E::spaceConflictResolved, "space_conflict_resolved"},
}};

using S = SyncErrorType;
// Spelled in camel case like the enumerators, unlike the event names above.
constexpr std::array<std::pair<S, std::string_view>, 6> kSyncErrors = {{
    {S::notAuthenticated, "notAuthenticated"},
    {S::networkUnavailable, "networkUnavailable"},
    {S::quotaExceeded, "quotaExceeded"},
    {S::zoneNotFound, "zoneNotFound"},
    {S::changeTokenExpired, "changeTokenExpired"},
    {S::other, "other"},
}};

// The result points into string literals, so it stays valid for the whole run and needs no copy.
template <class T, std::size_t N>
std::string_view textOf(const std::array<std::pair<T, std::string_view>, N>& table, T value) {
  for (const auto& [v, text] : table)
    if (v == value) return text;
  return {};
}

// The first matching row wins, so texts must stay distinct within a table: two events sharing one
// text would both read back as the earlier row.
template <class T, std::size_t N>
std::optional<T> valueOf(const std::array<std::pair<T, std::string_view>, N>& table, std::string_view text) {
  for (const auto& [v, t] : table)
    if (t == text) return v;
  return std::nullopt;
}

}  // namespace

std::string_view rawValue(AnalyticsEvent event) { return textOf(kEvents, event); }
std::optional<AnalyticsEvent> analyticsEventFromRaw(std::string_view name) { return valueOf(kEvents, name); }
std::string_view rawValue(SyncErrorType type) { return textOf(kSyncErrors, type); }
std::optional<SyncErrorType> syncErrorTypeFromRaw(std::string_view text) { return valueOf(kSyncErrors, text); }

}  // namespace lw
