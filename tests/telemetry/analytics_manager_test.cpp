/*
 * Checks what the analytics manager sends, keeps back or forgets, depending on the user's choice
 * and the configuration. A recording client takes the place of the real one, and the manager
 * obtains it through a factory only when it may send. Before opt-in, onboarding events go to a
 * buffer file and single facts such as the first launch go to the settings. Enabling sends them
 * all in a fixed order; disabling throws them away together with the installation id.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/sha256.h"
#include "telemetry/analytics_manager.h"

namespace lw {
namespace {

// Records client control calls and events in two separate lists. The order within each list can be
// checked, but not the order between a control call and an event.
class RecordingSdk final : public AnalyticsSDKProtocol {
 public:
  struct Sent {
    std::string name;
    AnalyticsProperties properties;
  };
  // Keeps the configuration, so a test can call the beforeSend hook itself, as a client would
  // before sending.
  void setUp(const AnalyticsClientConfiguration& c) override {
    configuration = c;
    calls.push_back("setUp");
  }
  void sendEvent(const std::string& name, const AnalyticsProperties& properties) override {
    sent.push_back({name, properties});
  }
  void optIn() override { calls.push_back("optIn"); }
  void optOut() override { calls.push_back("optOut"); }
  void reset() override { calls.push_back("reset"); }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& s : sent) out.push_back(s.name);
    return out;
  }

  AnalyticsClientConfiguration configuration;
  std::vector<std::string> calls;
  std::vector<Sent> sent;
};

// A manager with its surroundings, by default one that is allowed to send once enabled. Each flag
// changes one condition: no project key, a test run, or an internal user.
struct Rig {
  explicit Rig(bool configured = true, bool testRun = false, bool internal = false) {
    manager = std::make_unique<AnalyticsManager>(
        AnalyticsManager::Dependencies{*defaults,
                                       clock,
                                       [this] {
                                         // Counts how often a client is requested. The same
                                         // recorder is handed out each time, so its lists go on
                                         // growing when the manager is disabled and enabled again.
                                         ++created;
                                         return sdk;
                                       },
                                       {configured ? "phc_key" : "", "https://analytics.invalid"},
                                       testRun,
                                       internal,
                                       dir.path() / "Larchwise" / "onboarding_funnel_buffer.json",
                                       "1.4.0",
                                       12});
  }

  FakeClock clock;
  std::unique_ptr<Settings> defaults = Settings::inMemory();
  files::TemporaryDirectory dir;
  std::shared_ptr<RecordingSdk> sdk = std::make_shared<RecordingSdk>();
  int created = 0;
  // Declared last, so it is destroyed before the clock, settings and folder it was given.
  std::unique_ptr<AnalyticsManager> manager;
};

template <class T>
T prop(const AnalyticsProperties& p, const std::string& key) {
  // A missing key or a value of another type throws, so a wrong property fails the test instead of
  // giving a default.
  return std::get<T>(p.at(key));
}

TEST(AnalyticsManager, NothingIsCreatedOrSentWithoutOptInAndConfiguration) {
  struct Case {
    const char* name;
    bool configured, testRun, internal, optIn;
  };
  // Each case has exactly one obstacle, so each condition is shown to be enough on its own to
  // block sending.
  for (const auto& c : std::vector<Case>{{"opted out", true, false, false, false},
                                         {"unconfigured", false, false, false, true},
                                         {"test run", true, true, false, true},
                                         {"internal", true, false, true, true}}) {
    Rig rig(c.configured, c.testRun, c.internal);
    if (c.optIn) rig.manager->enable();
    rig.manager->track(AnalyticsEvent::appLaunched);
    rig.manager->trackWorkspaceLaunchSucceeded("manual");
    rig.manager->recordOnboardingOutcome("completed");
    EXPECT_EQ(rig.created, 0) << c.name;
    EXPECT_TRUE(rig.sdk->sent.empty()) << c.name;
    // The user's choice is stored even where nothing can be sent; only the client is held back.
    EXPECT_EQ(rig.defaults->boolValue("analytics_opted_in"), c.optIn) << c.name;
  }
}

TEST(AnalyticsManager, UnconfiguredMachinesRememberAndBufferNothing) {
  Rig rig(false);
  rig.manager->trackOnboardingEvent(AnalyticsEvent::onboardingStarted, {}, {}, {});
  rig.manager->trackWorkspaceLaunchSucceeded("manual");
  EXPECT_FALSE(rig.manager->rememberDeviceName("Desk"));
  EXPECT_FALSE(std::filesystem::exists(rig.manager->funnelBuffer().fileURL()));
  // An entirely empty settings object: no installation id, attempt number or pending launch was
  // left behind by the three calls above.
  EXPECT_EQ(rig.defaults->snapshot(), json::Json::object());
}

TEST(AnalyticsManager, PlaceholderKeyIsNotConfigured) {
  // A key counts as missing while it is still the placeholder, and an empty host is just as
  // disqualifying as an empty key.
  EXPECT_FALSE(AnalyticsManager::computeIsConfigured({"REPLACE_WITH_KEY", "https://h"}, false, false));
  EXPECT_FALSE(AnalyticsManager::computeIsConfigured({"key", ""}, false, false));
  EXPECT_TRUE(AnalyticsManager::computeIsConfigured({"key", "https://h"}, false, false));
}

TEST(AnalyticsManager, CommonPropertiesOverrideAllButSchemaVersion) {
  Rig rig;
  // Passes four properties that are treated differently. The manager's own event_id and
  // build_channel win over the caller's, the caller's schema_version wins over the default of 1,
  // and launch_method is kept because it clashes with nothing.
  auto p = rig.manager->commonProperties({{"schema_version", std::int64_t{2}},
                                          {"event_id", std::string("mine")},
                                          {"build_channel", std::string("beta")},
                                          {"launch_method", std::string("hotkey")}});
  EXPECT_EQ(prop<std::int64_t>(p, "schema_version"), 2);
  EXPECT_NE(prop<std::string>(p, "event_id"), "mine");
  // The length of a UUID in text form: 32 hex digits and 4 hyphens.
  EXPECT_EQ(prop<std::string>(p, "event_id").size(), 36u);
  EXPECT_EQ(prop<std::string>(p, "build_channel"), "release");
  EXPECT_EQ(prop<std::string>(p, "launch_method"), "hotkey");
  EXPECT_EQ(prop<std::string>(p, "app_version"), "1.4.0");
  EXPECT_EQ(prop<std::int64_t>(p, "macos_major"), 12);
  EXPECT_TRUE(prop<bool>(p, "$geoip_disable"));
  EXPECT_EQ(prop<std::string>(p, "installation_id"), *rig.defaults->string("analytics_anonymous_id"));
  EXPECT_EQ(prop<std::int64_t>(rig.manager->commonProperties({}), "schema_version"), 1);
  // Two calls must not share an event id, even with the same input and an unmoved clock.
  EXPECT_NE(prop<std::string>(rig.manager->commonProperties({}), "event_id"),
            prop<std::string>(rig.manager->commonProperties({}), "event_id"));
}

TEST(AnalyticsManager, DaysSinceInstallTruncatesAndNeverGoesNegative) {
  struct Case {
    const char* name;
    double installedSecondsAgo;
    std::int64_t days;
  };
  // Only full days of 86400 seconds count: 36 h is 1.5 days and gives 1, 47 h 59 min is just under
  // 2 and also gives 1, 48 h gives 2. A date five days ahead would give -5 and is raised to 0.
  for (const auto& c : std::vector<Case>{{"36 h", 36 * 3600.0, 1},
                                         {"47 h 59 min", 47 * 3600.0 + 59 * 60, 1},
                                         {"48 h", 48 * 3600.0, 2},
                                         {"future date", -5 * 86400.0, 0}}) {
    Rig rig;
    rig.defaults->setDate("firstLaunchDate", rig.clock.now().adding(-c.installedSecondsAgo));
    EXPECT_EQ(rig.manager->daysSinceInstall(), c.days) << c.name;
  }
  Rig fresh;
  // A stored value that is not a date is replaced by the current time, so counting starts afresh
  // from today.
  fresh.defaults->setString("firstLaunchDate", "not a date");
  EXPECT_EQ(fresh.manager->daysSinceInstall(), 0);
  EXPECT_EQ(fresh.defaults->date("firstLaunchDate"), fresh.clock.now());
}

TEST(AnalyticsManager, EnableSendsInOrderAndEmptiesTheBuffer) {
  Rig rig;
  // The stored attempt number. It has to win over the 9 that the caller passes below, as the sent
  // event shows.
  rig.defaults->setInteger("analytics_onboarding_attempt", 3);
  rig.manager->trackOnboardingEvent(AnalyticsEvent::onboardingStarted, {}, {}, {});
  rig.manager->trackOnboardingEvent(AnalyticsEvent::onboardingStepViewed, {{"step", "permissions"}},
                                    {{"onboarding_attempt", 9}}, {{"granted", true}});
  rig.manager->recordOnboardingOutcome("skipped");
  rig.manager->recordOnboardingOutcome("completed");  // the first outcome wins
  // Separates the first launch from the onboarding events in time, so their occurred_at values
  // show when things happened and not when they were sent.
  rig.clock.advance(Seconds(10));
  rig.manager->trackWorkspaceLaunchSucceeded("hotkey");
  // Only the first launch is remembered, so this second one must not replace "hotkey".
  rig.manager->trackWorkspaceLaunchSucceeded("manual");
  EXPECT_TRUE(std::filesystem::exists(rig.manager->funnelBuffer().fileURL()));
  // Everything so far was kept locally; no client was requested.
  EXPECT_EQ(rig.created, 0);

  // Sends what was kept back, in fixed order: the opt-in itself, the remembered outcome, the first
  // launch, then the buffered onboarding events in the order they were recorded.
  rig.manager->enable();
  EXPECT_EQ(rig.sdk->calls, (std::vector<std::string>{"setUp", "optIn"}));
  EXPECT_EQ(rig.sdk->names(),
            (std::vector<std::string>{"analytics_enabled", "onboarding_skipped", "first_workspace_launch_succeeded",
                                      "onboarding_started", "onboarding_step_viewed"}));
  // The buffer file is removed after the replay, so the next enable cannot send its events again.
  EXPECT_FALSE(std::filesystem::exists(rig.manager->funnelBuffer().fileURL()));

  const auto& first = rig.sdk->sent[2].properties;
  EXPECT_EQ(prop<std::string>(first, "launch_method"), "hotkey");
  // Ten seconds after the fake clock's start, the moment of the launch.
  EXPECT_EQ(prop<std::string>(first, "occurred_at"), "2026-01-01T00:00:10Z");
  const auto& step = rig.sdk->sent[4].properties;
  EXPECT_EQ(prop<std::int64_t>(step, "onboarding_attempt"), 3);
  EXPECT_EQ(prop<std::string>(step, "step"), "permissions");
  EXPECT_TRUE(prop<bool>(step, "granted"));
  EXPECT_EQ(prop<std::string>(step, "occurred_at"), "2026-01-01T00:00:00Z");

  // Once sent, the one-time events stay sent; later launches send only their own event.
  rig.manager->trackWorkspaceLaunchSucceeded("status_bar");
  EXPECT_EQ(rig.sdk->names().back(), "workspace_launch_succeeded");
  // Five events from enabling plus this launch make 6; a repeated first-launch event would make 7.
  EXPECT_EQ(rig.sdk->sent.size(), 6u);
  EXPECT_TRUE(rig.defaults->boolValue("analytics_first_workspace_launch_sent"));
  // The pending method is removed and the sent flag set, which together keep the first launch from
  // being reported twice.
  EXPECT_FALSE(rig.defaults->contains("analytics_pending_first_workspace_launch_method"));
}

TEST(AnalyticsManager, FunnelKeepsTheFirst200AndSkipsUnknownNamesOnReplay) {
  Rig rig;
  // 201 calls, one more than the buffer holds, so the last one has to be dropped.
  for (int i = 0; i < 201; ++i) rig.manager->trackOnboardingEvent(AnalyticsEvent::onboardingStepViewed, {}, {}, {});
  auto entries = rig.manager->funnelBuffer().load();
  ASSERT_EQ(entries.size(), 200u);
  // With no attempt number stored, counting starts at 1.
  EXPECT_EQ(std::get<std::int64_t>(entries[0].analyticsProperties().at("onboarding_attempt")), 1);

  // Cuts the buffer to two entries and gives the first a name that no event has. The replay must
  // pass over it and still send the second, as can happen when a buffer outlives a renamed event.
  entries.resize(2);
  entries[0].event = "onboarding_renamed";
  rig.manager->funnelBuffer().save(entries);
  rig.manager->enable();
  EXPECT_EQ(rig.sdk->names(), (std::vector<std::string>{"analytics_enabled", "onboarding_step_viewed"}));
}

TEST(AnalyticsManager, StoreEventsOutsideTheListAreDroppedWithALogLine) {
  Rig rig;
  rig.manager->enable();
  // Capturing starts after enabling, so the line it finds comes from the calls below.
  log::Capture capture;
  rig.manager->track("workspace_created", {});
  // Differs from the accepted name only in its capitals; the list is matched exactly.
  rig.manager->track("Workspace_Created", {});
  EXPECT_EQ(rig.sdk->names(), (std::vector<std::string>{"analytics_enabled", "workspace_created"}));
  EXPECT_TRUE(capture.contains("Workspace_Created"));
}

TEST(AnalyticsManager, DisableStopsTheClientForgetsTheIdAndClearsPendingState) {
  Rig rig;
  rig.manager->enable();
  const auto firstId = rig.manager->installationId();
  // Returns true only when the name is new, so the repeat on the next line gives false.
  EXPECT_TRUE(rig.manager->rememberDeviceName("Kitchen laptop"));
  EXPECT_FALSE(rig.manager->rememberDeviceName("Kitchen laptop"));
  const auto seen = rig.defaults->stringArray("analytics_seen_device_names").value();
  // Just the SHA-256 hash of the name is stored: enough to recognise it again without keeping it
  // readable.
  EXPECT_EQ(seen, std::vector<std::string>{sha256Hex("Kitchen laptop")});

  rig.manager->disable();
  // The second call finds no client to stop, so optOut and reset appear only once below.
  rig.manager->disable();
  EXPECT_EQ(rig.sdk->calls, (std::vector<std::string>{"setUp", "optIn", "optOut", "reset"}));
  EXPECT_FALSE(rig.defaults->boolValue("analytics_opted_in"));
  // The choice stays stored as an explicit false, which is not the same as having no entry.
  EXPECT_TRUE(rig.defaults->contains("analytics_opted_in"));
  // The id and the device names are removed, so nothing sent after a later opt-in can be tied to
  // the earlier period.
  EXPECT_FALSE(rig.defaults->contains("analytics_anonymous_id"));
  EXPECT_FALSE(rig.defaults->contains("analytics_seen_device_names"));
  const auto sentBefore = rig.sdk->sent.size();
  rig.manager->track(AnalyticsEvent::appLaunched);
  EXPECT_EQ(rig.sdk->sent.size(), sentBefore);

  rig.manager->enable();
  // Disabling gave up the old client, so enabling requests a second one, and the events then carry
  // a new installation id.
  EXPECT_EQ(rig.created, 2);
  EXPECT_NE(prop<std::string>(rig.sdk->sent.back().properties, "installation_id"), firstId);
}

TEST(AnalyticsManager, OptOutDropsARememberedOutcomeForGood) {
  Rig rig;
  // Leaves both kinds of pending state, an outcome in the settings and an event in the buffer
  // file, without opting in first.
  rig.manager->recordOnboardingOutcome("completed");
  rig.manager->trackOnboardingEvent(AnalyticsEvent::onboardingStarted, {}, {}, {});
  rig.manager->disable();
  EXPECT_FALSE(std::filesystem::exists(rig.manager->funnelBuffer().fileURL()));
  // Enabling afterwards reports only itself: a refusal discards what was collected before it, not
  // merely postpones it.
  rig.manager->enable();
  EXPECT_EQ(rig.sdk->names(), std::vector<std::string>{"analytics_enabled"});
}

TEST(AnalyticsManager, TheClientIsToldToStripDeviceProperties) {
  Rig rig;
  rig.manager->enable();
  // Five properties that describe the device and one that does not. The hook edits the map in
  // place and has to leave just the last.
  AnalyticsProperties p = {{"$device_name", std::string("desk")},      {"$locale", std::string("de_DE")},
                           {"$os_version", std::string("12")},         {"$device_model", std::string("x")},
                           {"$device_manufacturer", std::string("y")}, {"kept", std::int64_t{1}}};
  // Calling an empty std::function would throw, so its presence is asserted first.
  ASSERT_TRUE(rig.sdk->configuration.beforeSend);
  rig.sdk->configuration.beforeSend(p);
  EXPECT_EQ(p, (AnalyticsProperties{{"kept", std::int64_t{1}}}));
  EXPECT_EQ(rig.sdk->configuration.projectKey, "phc_key");
  EXPECT_FALSE(rig.sdk->configuration.captureApplicationLifecycleEvents);
}

}  // namespace
}  // namespace lw
