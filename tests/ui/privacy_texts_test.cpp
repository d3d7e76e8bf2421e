// The privacy texts against what really leaves the machine: every property key that reaches an
// analytics server on loopback after the opt-in must be one the texts were written from.

#include "ui/settings/privacy_texts.h"

#include <gtest/gtest.h>

#include <set>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/json.h"
#include "base/settings.h"
#include "model/browser_profile.h"
#include "store/profile_manager.h"
#include "support/loopback_http_server.h"
#include "telemetry/analytics_manager.h"
#include "telemetry/http_analytics_client.h"
#include "ui/settings/analytics_consent.h"

namespace lw {
namespace {

TEST(PrivacyTexts, EveryPropertyKeySentIsOneTheTextsDescribe) {
  testing::LoopbackHttpServer server;
  FakeClock clock;
  ManualExecutor main{clock};
  auto settings = Settings::inMemory();
  files::TemporaryDirectory dir;
  HttpAnalyticsClient::Options options;
  // What a client may add on its own; none of it may go out.
  options.deviceProperties = {{"$device_name", std::string("kitchen-laptop")},
                              {"$os_version", std::string("12")},
                              {"$locale", std::string("de_DE")}};
  auto client = std::make_shared<HttpAnalyticsClient>(SystemClock::shared(), options);
  AnalyticsManager::Dependencies deps{*settings, clock};
  deps.sdkFactory = [client] { return client; };
  deps.build = {"phc_key", server.url()};
  deps.funnelBufferFile = dir.path() / "funnel.json";
  deps.appVersion = "1.4.0";
  deps.osMajor = 12;
  AnalyticsManager analytics(std::move(deps));

  // Before the opt-in: a buffered onboarding step and the one-time events waiting.
  analytics.trackOnboardingEvent(AnalyticsEvent::onboardingStarted, {}, {}, {});
  analytics.recordOnboardingOutcome("completed");
  analytics.trackWorkspaceLaunchSucceeded("hotkey");
  // The sheet's "Enable".
  AnalyticsConsent(AnalyticsConsent::Dependencies{*settings, main, analytics, true, "", nullptr}).accept();
  BrowserProfile workspace = ProfileManager::makeDefaultProfile();
  analytics.track("workspace_created", ProfileManager::creationProperties(workspace, WorkspaceCreationSource::manual));
  analytics.trackWorkspaceLaunchSucceeded("manual");
  client->drain();

  ASSERT_TRUE(server.waitForRequests(6));
  const auto requests = server.requests();
  std::set<std::string> events;
  for (const auto& request : requests) {
    const auto body = json::parse(request.body);
    events.insert(body["event"].get<std::string>());
    for (const auto& [key, value] : body["properties"].items())
      EXPECT_TRUE(privacy::isCollectedPropertyKey(key)) << key << " of " << body["event"];
  }
  EXPECT_EQ(events, (std::set<std::string>{"analytics_enabled", "onboarding_started", "onboarding_completed",
                                           "first_workspace_launch_succeeded", "workspace_launch_succeeded",
                                           "workspace_created"}));
}

}  // namespace
}  // namespace lw
