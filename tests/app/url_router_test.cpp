#include "app/url_router.h"

#include <gtest/gtest.h>

#include "app/app_seams.h"
#include "base/log.h"
#include "integrations/deeplink_launcher.h"
#include "integrations/launcher_index_writer.h"
#include "store/store_fixture.h"

namespace lw::testing {
namespace {

// Calls the completion before fire() returns, so the router has to cope with an answer that
// arrives synchronously. error decides the outcome: empty means success, a text is the failure
// reason that ends up in the printed line.
class ScriptedDeeplinks final : public DeeplinkLauncher {
 public:
  DeeplinkFiring fire(const QuickLink& link, const std::vector<ApplicationInfo>&, DeeplinkTrigger,
                      Completion completion) override {
    fired.push_back(link.name);
    completion(error);
    return {};
  }
  std::optional<std::string> error;
  std::vector<std::string> fired;
};

// enabled is the return value the router takes as "something was written"; false leads to the
// "integration off" line and an event with success false. forced holds just the latest call's
// flag.
class ScriptedExporter final : public LauncherIndexExporter {
 public:
  bool exportIndex(const std::vector<BrowserProfile>&, bool force) override {
    forced = force;
    ++calls;
    return enabled;
  }
  void startObserving() override {}
  bool enabled = true;
  bool forced = false;
  int calls = 0;
};

// router is declared after deeplinks, exporter and store, so it is destroyed before the objects it
// was given. Each test gets a new fixture, so no activation carries over between tests.
struct UrlRouterTest : StoreFixture {
  ScriptedDeeplinks deeplinks;
  ScriptedExporter exporter;
  int focused = 0;
  std::unique_ptr<ProfileManager> store;
  std::unique_ptr<UrlRouter> router;
  BrowserProfile work = workspace("Work");
  // Members are initialised in declaration order, so this has to stay below work.
  const std::string workID = work.id.str();

  void SetUp() override {
    QuickLink link;
    // A fixed id lets the tests spell the link out in URLs, in upper or lower case.
    link.id = Uuid::parse("AAAAAAAA-0000-0000-0000-000000000001").value();
    link.name = "Board";
    link.url = "https://example.com/board";
    // Makes the link a preset one, which the quick_link_fired event reports as is_preset true.
    link.presetActionId = "open-board";
    work.quickLinks.push_back(link);
    writeStore({work, workspace("Home")});
    store = makeStore();
    mainThread.runUntilIdle();
    // Drops whatever setting up the store recorded, so that counts and positions in
    // analytics.events start with the router's own events.
    analytics.events.clear();
    router = std::make_unique<UrlRouter>(UrlRouter::Dependencies{*store, *settings, mainThread, launcher, deeplinks,
                                                                 exporter, analytics, [this] { ++focused; }});
  }

  // Routes the URL and runs its follow-up tasks; answers the lines it printed.
  std::vector<std::string> route(const std::string& url) {
    // The capture begins before the URL is handled and is read once the executor is idle, so lines
    // printed by queued tasks are included. A new capture per call keeps earlier lines out of the
    // result.
    log::Capture capture;
    router->handleIncomingURL(url);
    mainThread.runUntilIdle();
    return capture.lines();
  }

  // Filters by name because a route can record other events too: a quick link adds
  // quick_link_fired ahead of its invocation. The order of recording is kept.
  std::vector<RecordingAnalytics::Event> invocations() const {
    std::vector<RecordingAnalytics::Event> out;
    for (const auto& e : analytics.events)
      if (e.name == "raycast_invocation") out.push_back(e);
    return out;
  }
};

RecordingAnalytics::Event invocation(const std::string& route, bool success, const std::string& source) {
  return {"raycast_invocation", {{"route", route}, {"success", success}, {"source", source}}};
}

// The rows share one router and store, so their order matters: activate-last succeeds because the
// activate row above it stored Work's id. The last row shows that route names are case-sensitive.
TEST_F(UrlRouterTest, EachOutcomePrintsItsLineAndReportsItsEvent) {
  // Well-formed but held by no workspace, so it reaches the lookup and fails there with an event.
  // The text "abc" already fails as an id and yields a line without an event.
  const std::string missing = "11111111-2222-3333-4444-555555555555";
  const std::string link = "AAAAAAAA-0000-0000-0000-000000000001";
  struct Row {
    const char* name;
    std::string url;
    std::string line;
    std::optional<bool> success;  // none: no event
  };
  const std::vector<Row> rows = {
      {"activate invalid id",
       "larchwise://activate?id=abc",
       "\u26A0\uFE0F larchwise://activate \u2014 missing or invalid id",
       {}},
      {"activate unknown", "larchwise://activate?id=" + missing + "&source=ext",
       "\u26A0\uFE0F larchwise://activate \u2014 profile " + missing + " not found", false},
      {"activate", "larchwise://activate?id=" + workID + "&source=ext",
       "\u2705 larchwise://activate \u2014 activated Work", true},
      {"activate-last", "larchwise://activate-last?source=ext",
       "\u2705 larchwise://activate-last \u2014 activated Work", true},
      {"quick-link missing", "larchwise://quick-link?profileId=" + workID + "&source=ext",
       "\u26A0\uFE0F larchwise://quick-link \u2014 missing profileId or linkId", false},
      {"quick-link elsewhere", "larchwise://quick-link?profileId=" + missing + "&linkId=" + link + "&source=ext",
       "\u26A0\uFE0F larchwise://quick-link \u2014 profile or link not found", false},
      {"quick-link", "larchwise://quick-link?profileId=" + workID + "&linkId=" + link + "&source=ext",
       "\u2705 larchwise://quick-link \u2014 opened Board", true},
      {"edit missing", "larchwise://edit?source=ext", "\u26A0\uFE0F larchwise://edit \u2014 missing profileId", {}},
      {"edit unknown",
       "larchwise://edit?profileId=" + missing,
       "\u26A0\uFE0F larchwise://edit \u2014 profile not found: " + missing,
       {}},
      {"edit", "larchwise://edit?profileId=" + workID + "&source=ext",
       "\u2705 larchwise://edit \u2014 focused profile " + workID, true},
      {"export-index", "larchwise://export-index?source=ext",
       "\u2705 larchwise://export-index \u2014 triggered force export", true},
      {"unknown route",
       "larchwise://Activate?id=" + workID,
       "\u26A0\uFE0F larchwise://Activate \u2014 unknown route",
       {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    analytics.events.clear();
    const auto lines = route(row.url);
    // Has to stop the test here, since lines[0] must not be read from an empty list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], row.line);
    const auto events = invocations();
    // Asks whether a value is present, not whether it is true: a row with false still expects one
    // event, carrying success false.
    if (row.success) {
      ASSERT_EQ(events.size(), 1u);
      const std::string routeName = IncomingURL::parse(row.url)->host;
      EXPECT_EQ(events[0], invocation(routeName, *row.success, "ext"));
    } else {
      EXPECT_TRUE(events.empty());
    }
  }
}

TEST_F(UrlRouterTest, ActivationSelectsStoresTheTextAsReceivedAndLaunchesAsRaycast) {
  std::string lower = workID;
  // The lambda takes unsigned char because std::tolower is undefined for negative char values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  route("larchwise://activate?id=" + lower);
  EXPECT_EQ(store->selectedProfileId(), work.id);
  EXPECT_EQ(settings->string(UrlRouter::kLastActivatedKey), lower);
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0].source, "raycast");
  // Without "source" the event names "unknown"; the stored lower-case text still finds the workspace.
  EXPECT_EQ(invocations().back(), invocation("activate", true, "unknown"));
  EXPECT_EQ(route("larchwise://activate-last")[0], "\u2705 larchwise://activate-last \u2014 activated Work");
  // activate-last must leave the stored text as it was, not rewrite it in the upper-case form.
  EXPECT_EQ(settings->string(UrlRouter::kLastActivatedKey), lower);
}

// With nothing stored there is no id to look up. Unlike an invalid id given to activate, this
// failure is reported as an event.
TEST_F(UrlRouterTest, ActivateLastOnAFreshInstallationFails) {
  EXPECT_EQ(route("larchwise://activate-last")[0],
            "\u26A0\uFE0F larchwise://activate-last \u2014 no last-activated profile found");
  EXPECT_EQ(invocations(), std::vector{invocation("activate-last", false, "unknown")});
  EXPECT_TRUE(launcher.launches.empty());
}

// Quietly means that no line is printed. The capitalised scheme is in the list because the scheme
// is compared case-sensitively.
TEST_F(UrlRouterTest, OtherSchemesAndMalformedQueriesAreHandledQuietly) {
  EXPECT_TRUE(route("https://activate?id=" + workID).empty());
  EXPECT_TRUE(route("not a url").empty());
  EXPECT_TRUE(route("LARCHWISE://activate?id=" + workID).empty());
  // A repeated key: the first value counts; an item without "=" is dropped.
  EXPECT_EQ(route("larchwise://activate?id=" + workID + "&id=abc&source")[0],
            "\u2705 larchwise://activate \u2014 activated Work");
  EXPECT_EQ(invocations().back(), invocation("activate", true, "unknown"));
  // Values are percent-decoded before they reach the event, so a%20b is reported as "a b". The
  // order of the keys does not matter.
  EXPECT_EQ(route("larchwise://activate?source=a%20b&id=" + workID).size(), 1u);
  EXPECT_EQ(invocations().back(), invocation("activate", true, "a b"));
}

// Fully decoded, the value would hold a line feed followed by the bytes E2 9C 85, the check mark
// that opens success lines, and the log would show a second, false success. The value stays
// escaped, so it is no valid id and edit prints its single failure line.
TEST_F(UrlRouterTest, AnEscapedLineBreakCannotSplitTheLogLine) {
  const auto lines = route("larchwise://edit?profileId=x%0A%E2%9C%85%20forged");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "\u26A0\uFE0F larchwise://edit \u2014 missing profileId");
  EXPECT_EQ(IncomingURL::parse("larchwise://edit?a=x%0Ay")->query.at("a"), "x%0Ay");
}

TEST_F(UrlRouterTest, QuickLinkFiresAfterItsEventAndReportsFailure) {
  deeplinks.error = "The link's address is empty";
  const auto lines =
      route("larchwise://quick-link?profileId=" + workID + "&linkId=aaaaaaaa-0000-0000-0000-000000000001&source=x");
  EXPECT_EQ(lines, std::vector<std::string>{"\u26A0\uFE0F larchwise://quick-link \u2014 failed to open Board: "
                                            "The link's address is empty"});
  ASSERT_EQ(analytics.events.size(), 2u);
  // quick_link_fired names raycast as its source, while the URL's own source=x appears only in the
  // invocation. The invocation comes second because its success value depends on the completion.
  EXPECT_EQ(analytics.events[0],
            (RecordingAnalytics::Event{"quick_link_fired", {{"source", std::string("raycast")}, {"is_preset", true}}}));
  EXPECT_EQ(analytics.events[1], invocation("quick-link", false, "x"));
  EXPECT_EQ(deeplinks.fired, std::vector<std::string>{"Board"});
}

TEST_F(UrlRouterTest, EditSelectsAndFocusesWithoutLaunching) {
  route("larchwise://edit?profileId=" + workID);
  EXPECT_EQ(store->selectedProfileId(), work.id);
  EXPECT_EQ(focused, 1);
  // This separates edit from activate, which selects the profile too but also launches it.
  EXPECT_TRUE(launcher.launches.empty());
}

TEST_F(UrlRouterTest, ExportWithTheIntegrationOffSaysNothingWasWritten) {
  exporter.enabled = false;
  EXPECT_EQ(route("larchwise://export-index")[0],
            "\u26A0\uFE0F larchwise://export-index \u2014 integration off, nothing written");
  // The export is requested with force even when the integration is off; the router learns of that
  // from the return value alone.
  EXPECT_TRUE(exporter.forced);
  EXPECT_EQ(invocations(), std::vector{invocation("export-index", false, "unknown")});
}

TEST_F(UrlRouterTest, TheShellsExporterWritesTheIndexOnlyWhileTheIntegrationIsOn) {
  LauncherIndexWriter raycast({*settings, clock, mainThread, analytics, dataDir(), {}, "1.0"});
  // Hides the fixture's scripted exporter of the same name, so the router below writes through the
  // real one.
  StoreIndexExporter exporter(raycast, *store);
  UrlRouter withExporter({*store, *settings, mainThread, launcher, deeplinks, exporter, analytics, {}});
  settings->setBool(LauncherIndexWriter::enabledKey, false);
  // One capture spans both requests, so the checks search for distinct texts instead of counting
  // lines.
  log::Capture capture;
  withExporter.handleIncomingURL("larchwise://export-index");
  mainThread.runUntilIdle();
  EXPECT_TRUE(capture.contains("integration off, nothing written"));
  EXPECT_FALSE(fs::exists(raycast.indexFile()));

  // The same writer and router must notice the changed setting on the next request, without being
  // built anew.
  settings->setBool(LauncherIndexWriter::enabledKey, true);
  withExporter.handleIncomingURL("larchwise://export-index");
  mainThread.runUntilIdle();
  EXPECT_TRUE(capture.contains("\u2705 larchwise://export-index \u2014 triggered force export"));
  EXPECT_NE(read(raycast.indexFile()).find("\"name\": \"Work\""), std::string::npos);
}

}  // namespace
}  // namespace lw::testing
