/*
 * Runs the analytics manager with its real HTTP client against a loopback server, to see what goes
 * over the wire and when nothing may. The manager gets its client from a factory in HttpRig that
 * counts its calls, enable() gives the opt-in, and track() hands events to the client, which sends
 * them in the background. For that reason tests wait for the server or drain the client before
 * they check.
 */
#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "support/loopback_http_server.h"
#include "telemetry/analytics_manager.h"
#include "telemetry/http_analytics_client.h"

namespace lw {
namespace {

using testing::LoopbackHttpServer;

struct HttpRig {
  explicit HttpRig(const std::string& host, std::string key = "phc_key", HttpAnalyticsClient::Options options = {}) {
    // Replaces whatever the caller set, so each rig has device properties that would show up in a
    // request if they were not stripped.
    options.deviceProperties = {{"$device_name", std::string("kitchen-laptop")}, {"$locale", std::string("de_DE")}};
    client = std::make_shared<HttpAnalyticsClient>(SystemClock::shared(), std::move(options));
    manager = std::make_unique<AnalyticsManager>(AnalyticsManager::Dependencies{*defaults,
                                                                                clock,
                                                                                [this] {
                                                                                  // Counts how often the manager asks for a client.
                                                                                  // The lambda holds this, so a rig must stay where it
                                                                                  // was built.
                                                                                  ++created;
                                                                                  return client;
                                                                                },
                                                                                {std::move(key), host},
                                                                                false,
                                                                                false,
                                                                                dir.path() / "buffer.json",
                                                                                "1.4.0",
                                                                                12});
  }

  FakeClock clock;
  std::unique_ptr<Settings> defaults = Settings::inMemory();
  files::TemporaryDirectory dir;
  std::shared_ptr<HttpAnalyticsClient> client;
  int created = 0;
  // Declared last so that it is destroyed first, before the clock, settings and directory it was
  // given.
  std::unique_ptr<AnalyticsManager> manager;
};

TEST(HttpAnalytics, AnEventArrivesWithoutDeviceProperties) {
  LoopbackHttpServer server;
  HttpRig rig(server.url());
  rig.manager->enable();
  // The caller passes $locale as well, so it has to be stripped from the event's own properties
  // and not just from the device's.
  rig.manager->track(AnalyticsEvent::workspaceCreated, {{"$locale", std::string("fr_FR")}});
  // enable() causes a request of its own, so the tracked event is the second one, requests[1].
  ASSERT_TRUE(server.waitForRequests(2));
  const auto requests = server.requests();
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/capture/");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
  const auto body = json::parse(requests[1].body);
  EXPECT_EQ(body["api_key"], "phc_key");
  EXPECT_EQ(body["event"], "workspace_created");
  const auto& properties = body["properties"];
  for (const char* gone : {"$device_name", "$locale"}) EXPECT_FALSE(properties.contains(gone)) << gone;
  // The id sent is the anonymous one stored in the settings, so it can be matched across events
  // without naming the device.
  EXPECT_EQ(properties["installation_id"], *rig.defaults->string("analytics_anonymous_id"));
  EXPECT_EQ(properties["macos_major"], 12);
  EXPECT_EQ(properties["$geoip_disable"], true);
}

TEST(HttpAnalytics, NothingLeavesBeforeOptInOrWhenUnconfigured) {
  LoopbackHttpServer server;
  {
    HttpRig optedOut(server.url());
    optedOut.manager->track(AnalyticsEvent::appLaunched);
    optedOut.manager->trackOnboardingEvent(AnalyticsEvent::onboardingStarted, {}, {}, {});
    optedOut.manager->trackWorkspaceLaunchSucceeded("manual");
    // Zero means the manager never even asked for a client, which is stricter than finding no
    // request.
    EXPECT_EQ(optedOut.created, 0);
    // Drained all the same, so that anything queued by mistake would reach the server before the
    // final check.
    optedOut.client->drain();
  }
  {
    HttpRig unconfigured(server.url(), "");
    // Opting in does not help when the project is not configured: the factory is still not called.
    unconfigured.manager->enable();
    unconfigured.manager->track(AnalyticsEvent::appLaunched);
    EXPECT_EQ(unconfigured.created, 0);
    unconfigured.client->drain();
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpAnalytics, ADeadServerNeverBlocksTrack) {
  LoopbackHttpServer server;
  server.setSilent(true);
  HttpAnalyticsClient::Options options;
  options.queueCapacity = 3;
  // Much longer than the test, so the first request hangs throughout and no timeout frees a place
  // in the queue.
  options.timeout = std::chrono::seconds(60);
  // Declared outside the block so that it also catches what is logged while the rig is being
  // destroyed.
  log::Capture capture;
  {
    HttpRig rig(server.url(), "phc_key", options);
    rig.manager->enable();
    for (int i = 0; i < 20; ++i) rig.manager->track(AnalyticsEvent::appBecameActive);
    // The 20 events and the one from enable() make 21. At most 3 wait in the queue and one hangs
    // in flight, so at least 17 are dropped; it is more if the sender had not yet taken one when
    // the queue filled.
    EXPECT_GE(rig.client->droppedCount(), 17u);
  }  // the client aborts the hanging request when it goes away
  EXPECT_TRUE(capture.contains("dropped one report"));
}

TEST(HttpAnalytics, PlainHttpToAnotherHostIsRefused) {
  log::Capture capture;
  // The .invalid domain is reserved and never resolves, so no real host could be reached even if
  // the refusal did not work.
  HttpRig rig("http://example.invalid");
  rig.manager->enable();
  rig.manager->track(AnalyticsEvent::appLaunched);
  rig.client->drain();
  EXPECT_TRUE(capture.contains("analytics host refused"));
}

}  // namespace
}  // namespace lw
