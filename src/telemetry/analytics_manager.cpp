/*
 * Sends usage events to an analytics SDK after the user has opted in, and keeps some of them for
 * later until then. Events go out through track, which creates the SDK on first need and requires
 * both the opt-in and isConfigured_. Onboarding events wait in a file buffer, while the onboarding
 * outcome and the first workspace launch wait in the user defaults with the time they happened.
 * enable sends what is waiting and disable discards it. Where isConfigured_ is false, no event is
 * sent or kept.
 */
#include "telemetry/analytics_manager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/clock.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/sha256.h"
#include "base/uuid.h"
#include "telemetry/install_age.h"

namespace lw {
namespace {

constexpr std::size_t kFunnelCap = 200;
constexpr const char* kOptedIn = "analytics_opted_in";
constexpr const char* kAnonymousId = "analytics_anonymous_id";
constexpr const char* kAttempt = "analytics_onboarding_attempt";
constexpr const char* kOutcomeSent = "analytics_onboarding_outcome_sent";
constexpr const char* kPendingOutcome = "analytics_pending_onboarding_outcome";
constexpr const char* kPendingOutcomeAt = "analytics_pending_onboarding_at";
constexpr const char* kFirstLaunchSent = "analytics_first_workspace_launch_sent";
constexpr const char* kPendingMethod = "analytics_pending_first_workspace_launch_method";
constexpr const char* kPendingMethodAt = "analytics_pending_first_workspace_launch_at";
constexpr const char* kSeenDevices = "analytics_seen_device_names";

std::string iso8601FromUnix(double unixSeconds) { return Date::fromUnixSeconds(unixSeconds).iso8601(); }

}  // namespace

// isConfigured_ is computed from build_, as deps.build has been moved from by then. Members are
// initialised in the order the class declares them, so build_ must be declared before
// isConfigured_.
AnalyticsManager::AnalyticsManager(Dependencies deps)
    : defaults_(deps.defaults),
      clock_(deps.clock),
      sdkFactory_(std::move(deps.sdkFactory)),
      build_(std::move(deps.build)),
      isConfigured_(computeIsConfigured(build_, deps.isTestRun, deps.isInternalDevice)),
      funnelBuffer_(std::move(deps.funnelBufferFile)),
      isEnabled_(deps.defaults.boolValue(kOptedIn)),
      appVersion_(std::move(deps.appVersion)),
      osMajor_(deps.osMajor) {
  if (isConfigured_) return;
  if (build_.projectKey.empty() || build_.host.empty() || build_.projectKey.starts_with(kAnalyticsKeyPlaceholder))
    log::event("📊", "ANALYTICS", "usage analytics is not configured in this build: nothing is sent");
  else if (deps.isTestRun)
    log::event("📊", "ANALYTICS", "usage analytics is off under the test runner");
  else
    log::event("📊", "ANALYTICS", "usage analytics is off on an internal device");
}

bool AnalyticsManager::computeIsConfigured(const AnalyticsBuildSettings& build, bool isTestRun, bool isInternalDevice) {
  if (build.projectKey.empty() || build.projectKey.starts_with(kAnalyticsKeyPlaceholder)) return false;
  if (build.host.empty()) return false;
  if (isTestRun) return false;
  if (isInternalDevice) return false;
  return true;
}

// An event that fails a check here is dropped, not kept; callers that want it later must store it
// themselves, as trackOnboardingEvent does.
void AnalyticsManager::track(AnalyticsEvent event, const AnalyticsProperties& properties) {
  if (!isEnabled_ || !isConfigured_) return;
  setupIfNeeded();
  if (!sdk_) return;
  sdk_->sendEvent(std::string(rawValue(event)), commonProperties(properties));
}

void AnalyticsManager::track(const std::string& event, const AnalyticsProperties& properties) {
  auto known = analyticsEventFromRaw(event);
  if (!known) {
    log::event("📊", "ANALYTICS", "dropped an event outside the known list: " + event);
    return;
  }
  track(*known, properties);
}

void AnalyticsManager::setupIfNeeded() {
  if (!isEnabled_ || didSetup_ || !isConfigured_) return;
  AnalyticsClientConfiguration configuration;
  configuration.projectKey = build_.projectKey;
  configuration.host = build_.host;
  configuration.beforeSend = &AnalyticsManager::stripDeviceProperties;
  auto sdk = sdkFactory_ ? sdkFactory_() : nullptr;
  // didSetup_ is still false here, so the next track tries to create the SDK again.
  if (!sdk) return;
  sdk->setUp(configuration);
  sdk_ = std::move(sdk);
  didSetup_ = true;
}

// The common values replace what a caller passed under the same key; schema_version is the
// exception and becomes 1 only when the caller gave none.
AnalyticsProperties AnalyticsManager::commonProperties(AnalyticsProperties properties) {
  properties["event_id"] = Uuid::random().str();
  properties["installation_id"] = installationId();
  if (!properties.contains("schema_version")) properties["schema_version"] = std::int64_t{1};
  properties["app_version"] = appVersion_;
  properties["macos_major"] = osMajor_;
  properties["build_channel"] = std::string("release");
  properties["$geoip_disable"] = true;
  properties["days_since_install"] = daysSinceInstall();
  return properties;
}

void AnalyticsManager::stripDeviceProperties(AnalyticsProperties& properties) {
  for (const char* key : {"$device_name", "$device_model", "$device_manufacturer", "$locale", "$os_version"})
    properties.erase(key);
}

// Made on first need and then reused. An empty stored id counts as none, and after disable has
// removed it the next event gets a new one.
std::string AnalyticsManager::installationId() {
  if (auto stored = defaults_.string(kAnonymousId); stored && !stored->empty()) return *stored;
  auto id = Uuid::random().str();
  defaults_.setString(kAnonymousId, id);
  return id;
}

std::int64_t AnalyticsManager::daysSinceInstall() {
  // One reading of the clock serves both calls, so the first launch and the current time are
  // judged against the same moment.
  const Date now = clock_.now();
  return wholeDaysSince(firstLaunchDate(defaults_, now), now);
}

// The order matters: setupIfNeeded and track return early unless isEnabled_ is already true, and
// the SDK is opted in before the first event reaches it. What was kept from before the opt-in
// follows analyticsEnabled.
void AnalyticsManager::enable() {
  defaults_.setBool(kOptedIn, true);
  isEnabled_ = true;
  setupIfNeeded();
  if (sdk_) sdk_->optIn();
  track(AnalyticsEvent::analyticsEnabled);
  sendPendingOnboardingOutcome();
  sendPendingFirstWorkspaceLaunch();
  replayFunnelBuffer();
}

void AnalyticsManager::disable() {
  if (isEnabled_) {
    if (sdk_) {
      sdk_->optOut();
      sdk_->reset();
    }
    // Dropping the SDK together with didSetup_ makes the next opt-in build and set up a new one.
    sdk_.reset();
    didSetup_ = false;
    isEnabled_ = false;
  }
  // Done even when analytics was already off, so that declining also discards what was gathered
  // before any opt-in.
  defaults_.setBool(kOptedIn, false);
  // The next opt-in starts as a new installation id, unlinked from the events sent before.
  defaults_.remove(kAnonymousId);
  clearPendingState();
}

void AnalyticsManager::trackOnboardingEvent(AnalyticsEvent event, const std::map<std::string, std::string>& strings,
                                            std::map<std::string, std::int64_t> ints,
                                            const std::map<std::string, bool>& bools) {
  if (!isConfigured_) return;
  // A stored attempt below 1 counts as 1, and the result replaces any onboarding_attempt the
  // caller passed.
  ints["onboarding_attempt"] = std::max<std::int64_t>(defaults_.integer(kAttempt), 1);
  const Date now = clock_.now();
  // Built before the branch so that an event sent at once and one replayed later get their
  // properties from the same conversion, with the time it happened.
  OnboardingFunnelBuffer::Entry entry{std::string(rawValue(event)), now, strings, std::move(ints), bools};
  if (isEnabled_) {
    track(event, entry.analyticsProperties());
    return;
  }
  auto entries = funnelBuffer_.load();
  // A full buffer keeps its oldest entries: with 200 stored, the next one is dropped, so the start
  // of the onboarding survives.
  if (entries.size() >= kFunnelCap) return;
  entries.push_back(std::move(entry));
  funnelBuffer_.save(entries);
}

void AnalyticsManager::replayFunnelBuffer() {
  if (!isEnabled_ || !isConfigured_) return;
  const auto entries = funnelBuffer_.load();
  // Cleared before sending, so a replay that is cut short loses entries rather than sending them
  // twice.
  funnelBuffer_.clear();
  for (const auto& entry : entries) {
    auto event = analyticsEventFromRaw(entry.event);
    if (!event) continue;
    track(*event, entry.analyticsProperties());
  }
}

// The first outcome wins. If "skipped" is recorded while opted out and "completed" follows, the
// pending value and its time stay those of "skipped".
void AnalyticsManager::recordOnboardingOutcome(const std::string& outcome) {
  if (!isConfigured_ || defaults_.boolValue(kOutcomeSent)) return;
  if (!defaults_.string(kPendingOutcome)) {
    defaults_.setString(kPendingOutcome, outcome);
    defaults_.setDouble(kPendingOutcomeAt, clock_.now().unixSeconds());
  }
  sendPendingOnboardingOutcome();
}

void AnalyticsManager::sendPendingOnboardingOutcome() {
  if (!isEnabled_ || !isConfigured_ || defaults_.boolValue(kOutcomeSent)) return;
  auto outcome = defaults_.string(kPendingOutcome);
  auto at = pendingDate(kPendingOutcomeAt);
  if (!outcome || !at) return;
  // Any outcome other than "skipped" is sent as completed.
  const auto event = *outcome == "skipped" ? AnalyticsEvent::onboardingSkipped : AnalyticsEvent::onboardingCompleted;
  track(event, {{"occurred_at", iso8601FromUnix(*at)}, {"schema_version", std::int64_t{1}}});
  // The flag is set before the pending values are removed, so a stop in between cannot lead to a
  // second send.
  defaults_.setBool(kOutcomeSent, true);
  defaults_.remove(kPendingOutcome);
  defaults_.remove(kPendingOutcomeAt);
}

// The plain event goes out for every launch while opted in. The first launch is also remembered
// when opted out, with its method and time, and sent once after the opt-in.
void AnalyticsManager::trackWorkspaceLaunchSucceeded(const std::string& method) {
  track(AnalyticsEvent::workspaceLaunchSucceeded, {{"launch_method", method}, {"schema_version", std::int64_t{1}}});
  if (!isConfigured_ || defaults_.boolValue(kFirstLaunchSent)) return;
  if (!defaults_.string(kPendingMethod)) {
    defaults_.setString(kPendingMethod, method);
    defaults_.setDouble(kPendingMethodAt, clock_.now().unixSeconds());
  }
  sendPendingFirstWorkspaceLaunch();
}

void AnalyticsManager::sendPendingFirstWorkspaceLaunch() {
  if (!isEnabled_ || !isConfigured_ || defaults_.boolValue(kFirstLaunchSent)) return;
  auto method = defaults_.string(kPendingMethod);
  auto at = pendingDate(kPendingMethodAt);
  if (!method || !at) return;
  track(AnalyticsEvent::firstWorkspaceLaunchSucceeded,
        {{"launch_method", *method}, {"occurred_at", iso8601FromUnix(*at)}, {"schema_version", std::int64_t{1}}});
  defaults_.setBool(kFirstLaunchSent, true);
  defaults_.remove(kPendingMethod);
  defaults_.remove(kPendingMethodAt);
}

// Returns true the first time a name is seen and false after that. It does not ask for the opt-in,
// so names are remembered while analytics is off too, until disable clears the list.
bool AnalyticsManager::rememberDeviceName(const std::string& deviceName) {
  if (!isConfigured_) return false;
  // Other machines' names are kept only as digests: enough to tell a new one apart.
  const auto digest = sha256Hex(deviceName);
  auto seen = defaults_.stringArray(kSeenDevices).value_or(std::vector<std::string>{});
  if (std::find(seen.begin(), seen.end(), digest) != seen.end()) return false;
  seen.push_back(digest);
  defaults_.setStringArray(kSeenDevices, seen);
  return true;
}

// The two "sent" flags are not in this list, so an outcome or first launch already reported is not
// reported again after a later opt-in.
void AnalyticsManager::clearPendingState() {
  funnelBuffer_.clear();
  for (const char* key : {kPendingOutcome, kPendingOutcomeAt, kPendingMethod, kPendingMethodAt, kAttempt, kSeenDevices})
    defaults_.remove(key);
}

// Reading the raw value tells a missing time from a stored 0. A value that is not a number counts
// as missing, and the senders then return without sending.
std::optional<double> AnalyticsManager::pendingDate(std::string_view key) const {
  auto value = defaults_.object(key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

}  // namespace lw
