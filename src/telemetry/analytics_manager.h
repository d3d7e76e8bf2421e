#pragma once
// The single sender of usage analytics. Nothing reaches the analytics service unless the user
// opted in and the build is configured (a project key and host, not a test run, not an internal
// machine). Onboarding events wait in a buffer until the opt-in; the onboarding outcome and the
// first workspace launch go out once per installation.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/store_services.h"
#include "telemetry/analytics_event.h"
#include "telemetry/onboarding_funnel_buffer.h"

namespace lw {

class Clock;
class Settings;

struct AnalyticsClientConfiguration {
  std::string projectKey;
  std::string host;
  bool captureApplicationLifecycleEvents = false;
  bool captureScreenViews = false;
  bool sendFeatureFlagEvent = false;
  bool preloadFeatureFlags = false;
  bool personProfilesIdentifiedOnly = true;
  bool setDefaultPersonProperties = false;
  // Applied by the client to every outgoing event's properties.
  std::function<void(AnalyticsProperties&)> beforeSend;
};

// The product-analytics client.
class AnalyticsSDKProtocol {
 public:
  virtual ~AnalyticsSDKProtocol() = default;
  virtual void setUp(const AnalyticsClientConfiguration& configuration) = 0;
  // Queues the event and returns at once.
  virtual void sendEvent(const std::string& name, const AnalyticsProperties& properties) = 0;
  virtual void optIn() = 0;
  virtual void optOut() = 0;
  // Forgets the stored identity and the queued events.
  virtual void reset() = 0;
};

struct AnalyticsBuildSettings {
  std::string projectKey;
  std::string host;
};

// A key that still begins with this was never filled in.
inline constexpr std::string_view kAnalyticsKeyPlaceholder = "REPLACE_WITH_";

class AnalyticsManager final : public AnalyticsService {
 public:
  using SdkFactory = std::function<std::shared_ptr<AnalyticsSDKProtocol>()>;

  struct Dependencies {
    Settings& defaults;
    Clock& clock;
    SdkFactory sdkFactory;
    AnalyticsBuildSettings build;
    bool isTestRun = false;         // running under a test runner
    bool isInternalDevice = false;  // isInternalDevice() at start
    std::filesystem::path funnelBufferFile;
    std::string appVersion = "unknown";
    std::int64_t osMajor = 0;  // leading integer of the OS release's VERSION_ID
  };

  explicit AnalyticsManager(Dependencies deps);

  static bool computeIsConfigured(const AnalyticsBuildSettings& build, bool isTestRun, bool isInternalDevice);

  void track(AnalyticsEvent event, const AnalyticsProperties& properties = {});
  // The store's entry: names outside the closed list are dropped with a log line.
  void track(const std::string& event, const AnalyticsProperties& properties) override;

  void enable();
  void disable();
  void setupIfNeeded();

  AnalyticsProperties commonProperties(AnalyticsProperties properties);
  static void stripDeviceProperties(AnalyticsProperties& properties);
  std::string installationId();
  std::int64_t daysSinceInstall();
  const std::string& appVersion() const { return appVersion_; }

  // Deferred and one-time events.
  void trackOnboardingEvent(AnalyticsEvent event, const std::map<std::string, std::string>& strings,
                            std::map<std::string, std::int64_t> ints, const std::map<std::string, bool>& bools);
  void recordOnboardingOutcome(const std::string& outcome);
  void trackWorkspaceLaunchSucceeded(const std::string& method);
  // True when the name was not seen before; only its SHA-256 is kept.
  bool rememberDeviceName(const std::string& deviceName);
  void sendPendingOnboardingOutcome();
  void sendPendingFirstWorkspaceLaunch();
  void clearPendingState();
  // Seconds since 1970 stored under `key`, or none.
  std::optional<double> pendingDate(std::string_view key) const;

  bool isConfigured() const { return isConfigured_; }
  bool isEnabled() const { return isEnabled_; }
  const OnboardingFunnelBuffer& funnelBuffer() const { return funnelBuffer_; }

 private:
  void replayFunnelBuffer();

  Settings& defaults_;
  Clock& clock_;
  SdkFactory sdkFactory_;
  AnalyticsBuildSettings build_;
  bool isConfigured_;
  OnboardingFunnelBuffer funnelBuffer_;
  std::shared_ptr<AnalyticsSDKProtocol> sdk_;
  bool didSetup_ = false;
  bool isEnabled_;
  std::string appVersion_;
  std::int64_t osMajor_;
};

}  // namespace lw
