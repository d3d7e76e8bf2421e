#pragma once
// What the opt-in sheet and the Privacy page tell the user about usage data, and the property keys
// those texts were written from. A key sent that is not listed here means the texts need reading
// again: the loopback test of the analytics client checks every key that arrives against the list.

#include <array>
#include <string_view>

namespace lw::privacy {

// The common properties of every event, then the keys of the events' own properties.
inline constexpr std::string_view kCollectedPropertyKeys[] = {
    // Common to every event.
    "event_id", "installation_id", "schema_version", "app_version", "macos_major", "build_channel", "$geoip_disable",
    "days_since_install", "$lib",
    // Deferred and one-time events.
    "occurred_at", "launch_method", "onboarding_attempt",
    // Workspaces.
    "creation_source", "browser_type", "browser_count", "url_count", "app_count", "has_terminal_env_vars", "has_hotkey",
    "has_monitor_config", "via",
    // Sync.
    "direction", "duration_ms", "changed_count", "deleted_count", "profile_count", "error_type", "resolution",
    "days_since_first_device",
    // Quick links, the launcher index and the URL routes.
    "is_preset", "source", "route", "success", "trigger", "reason", "enabled",
    // Desktops.
    "space_count", "active_ms", "conflict_ms", "user_wait_ms", "conflict_count", "selected_count", "action",
    // What's new.
    "version", "slide_id", "slide_index", "completed", "cta_type", "dismissed_at_slide"};

bool isCollectedPropertyKey(std::string_view key);

inline constexpr const char* kOptInTitle = "Help improve Larchwise";
inline constexpr const char* kOptInSubtitle = "Optional anonymous usage data";
inline constexpr const char* kOptInExplanation =
    "We'd like to collect anonymous usage data to understand how Larchwise is used. <b>No personal information or "
    "workspace content is ever collected.</b> You can change this anytime in Settings → Privacy.";
inline constexpr std::array<const char*, 5> kOptInCollected{
    "App version & Linux distribution version", "Feature usage (anonymous counts)", "Error categories (no messages)",
    "Crash reports: where it stopped and what it was doing, no workspace content",
    "A random installation ID, replaced when you opt out"};
inline constexpr std::array<const char*, 2> kOptInNotCollected{"Profile names, URLs, app paths",
                                                               "Email, workspace content"};
inline constexpr const char* kOptInPolicyLink = "Read full privacy policy";
inline constexpr const char* kNotNow = "Not Now";
inline constexpr const char* kEnable = "Enable";

inline constexpr const char* kAnalyticsSection = "Analytics";
inline constexpr const char* kShareTitle = "Share anonymous usage data";
inline constexpr const char* kShareSubtitle =
    "Help improve Larchwise by sharing anonymous event data (no personal info, no workspace content). You can opt "
    "out anytime.";
inline constexpr const char* kNothingSentUnlessOn = "Nothing is sent, crash reports included, unless you turn this on.";
inline constexpr const char* kNotConfigured = "This build has no analytics server set up: nothing is sent.";
inline constexpr const char* kPolicyFooter = "Learn more in our privacy policy →";
inline constexpr const char* kDataProtectionSection = "Data Protection";
inline constexpr const char* kCollectedHeading = "What is collected";
inline constexpr std::array<const char*, 5> kCollected{
    "• App version and Linux distribution version",
    "• Feature usage events (e.g., \"sync enabled\", \"workspace created\")",
    "• Error categories (without error messages or content)",
    "• Crash reports: where it stopped and what it was doing, no workspace content",
    "• A random installation ID, replaced when you opt out"};
inline constexpr const char* kNotCollectedHeading = "What is NOT collected";
inline constexpr std::array<const char*, 4> kNotCollected{
    "• Profile names, URLs, or content", "• App names or paths in your workspaces",
    "• Environment variable names or values", "• Your name, email or computer name"};
inline constexpr const char* kNetworkAddressNote =
    "The server sees your network address when data is sent; Larchwise asks it not to derive a location.";

}  // namespace lw::privacy
