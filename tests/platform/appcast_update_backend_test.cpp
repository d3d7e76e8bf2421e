/*
 * Runs the appcast backend against a local HTTP server, with a fake clock and a manually driven
 * executor. A check fetches the feed, then its signature, and ends in one report to the delegate:
 * found, none or abort. Checks asked for by the user also show that result through the driver.
 * Nothing is reported until the test runs the executor, so each test publishes answers, starts a
 * check and then waits. An offer stays open until its callback is called, and no new check can
 * begin before that.
 */
#include "platform/updates/linux/appcast_update_backend.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "base/log.h"
#include "base/settings.h"
#include "support/appcast_fixture.h"
#include "support/ed25519_key_pair.h"
#include "support/loopback_http_server.h"

namespace lw {
namespace {

using testing::appcastXml;
using testing::FeedItem;
using testing::LoopbackHttpServer;

// Turns the callbacks that end a check or an offer into strings, so a test can compare the whole
// sequence at once. Loading the feed adds no event; it only sets the item count, which stays empty
// when no items were delivered.
struct RecordingDelegate final : UpdateBackendDelegate {
  void didFinishLoadingAppcast(const std::vector<AppcastItem>& items) override { loaded = items.size(); }
  void evaluatingBestValidUpdate(const std::vector<AppcastItem>&) override {}
  void didNotFindUpdate(const UpdateError&) override { events.push_back("none"); }
  void didFindValidUpdate(const AppcastItem& item) override {
    events.push_back("found " + item.displayVersionString);
    found = item;
  }
  void didAbort(const UpdateError& error) override { events.push_back("abort: " + error.description); }
  void didCloseOffer() override { events.push_back("closed"); }

  std::optional<std::size_t> loaded;
  std::optional<AppcastItem> found;
  std::vector<std::string> events;
};

// Stands in for the user interface. It keeps the callback of the last offer, so a test decides
// when the user closes it by calling close().
struct RecordingDriver final : UpdateUserDriver {
  void showUpdateFound(const AppcastItem& item, std::function<void()> closed) override {
    shown.push_back("offer " + item.displayVersionString);
    close = std::move(closed);
  }
  void showUpToDate() override { shown.push_back("up to date"); }
  void showCheckFailed(const std::string& reason) override { shown.push_back("failed: " + reason); }
  std::vector<std::string> shown;
  std::function<void()> close;
};

// The clock is declared before the executor that is built on it. Backends are handed references to
// these members, so they are created inside the tests, where they go away before the fixture does.
struct AppcastBackend : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  LoopbackHttpServer server;
  testing::Ed25519KeyPair keys = testing::Ed25519KeyPair::generate();
  RecordingDelegate delegate;
  RecordingDriver ui;

  // Serves the feed and, beside it, its signature. Without a signature argument the feed is signed
  // with the fixture's own key, which is the one the backend is given; pass another to produce a
  // mismatch.
  void publish(const std::string& feed, const std::optional<std::string>& signature = std::nullopt) {
    server.setAnswer("/appcast/appcast.xml", {200, feed, {}});
    server.setAnswer("/appcast/appcast.xml.sig", {200, signature.value_or(keys.signBase64(feed)), {}});
  }
  // Builds a backend for running version 0.1.0 and starts it, so items up to 0.1.0 are no update
  // in these tests.
  std::unique_ptr<UpdateBackend> make(AppcastUpdateBackend::Limits limits = {}) {
    auto backend = std::make_unique<AppcastUpdateBackend>(AppcastUpdateBackend::Dependencies{
        *settings, clock, main, server.url("/appcast/appcast.xml"), keys.rawPublic, "0.1.0", &ui, limits});
    backend->start(delegate);
    return backend;
  }
  // Runs the main executor until the check has reported.
  void awaitReport() {
    // Returns at once if an event is already there, so a test that checks twice must clear the
    // events in between.
    ASSERT_TRUE(main.runUntil([&] { return !delegate.events.empty(); }));
  }
};

TEST_F(AppcastBackend, ASignedFeedWithANewerItemIsOfferedWithItsNotes) {
  // The newest item sits between two others, and the first equals the running version. All three
  // are counted as loaded, but only 0.3 is offered.
  publish(appcastXml({FeedItem::version("0.1.0", "0.1"), FeedItem::version("0.3.0", "0.3").set("description", "New"),
                      FeedItem::version("0.2.0", "0.2")}));
  auto backend = make();
  EXPECT_TRUE(backend->canCheckForUpdates());
  backend->checkForUpdates();
  awaitReport();
  EXPECT_EQ(delegate.events, std::vector<std::string>{"found 0.3"});
  EXPECT_EQ(delegate.loaded, 3u);
  EXPECT_EQ(delegate.found->releaseNotes, "New");
  EXPECT_EQ(ui.shown, std::vector<std::string>{"offer 0.3"});
  // While the offer is open a further check is not allowed; closing it below reports "closed" and
  // allows checks again.
  EXPECT_FALSE(backend->canCheckForUpdates());
  EXPECT_EQ(settings->date(AppcastUpdateBackend::kLastUpdateCheckDateKey), clock.now());

  ui.close();
  EXPECT_EQ(delegate.events.back(), "closed");
  EXPECT_TRUE(backend->canCheckForUpdates());
  // One check costs exactly two requests, the feed first and the signature second. The schedule
  // test relies on this number.
  const auto targets = server.requests();
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].target, "/appcast/appcast.xml");
  EXPECT_EQ(targets[1].target, "/appcast/appcast.xml.sig");
}

TEST_F(AppcastBackend, TheRunningOrAnOlderVersionIsNoUpdate) {
  // 0.1 equals the running 0.1.0, since missing parts count as zero.
  for (const char* version : {"0.1.0", "0.1", "0.0.9"}) {
    delegate.events.clear();
    ui.shown.clear();
    publish(appcastXml({FeedItem::version(version, version)}));
    auto backend = make();
    backend->checkForUpdates();
    awaitReport();
    EXPECT_EQ(delegate.events, std::vector<std::string>{"none"}) << version;
    EXPECT_EQ(ui.shown, std::vector<std::string>{"up to date"}) << version;
  }
}

TEST_F(AppcastBackend, ABackgroundCheckShowsOnlyAFoundUpdate) {
  publish(appcastXml({FeedItem::version("0.1.0", "0.1")}));
  auto backend = make();
  // The delegate hears the result as usual; only the "up to date" message to the user is left out.
  backend->checkForUpdatesInBackground();
  awaitReport();
  EXPECT_EQ(delegate.events, std::vector<std::string>{"none"});
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(AppcastBackend, FeedsThatCannotBeTrustedAbortBeforeAnythingIsParsed) {
  const std::string feed = appcastXml({FeedItem::version("0.3.0", "0.3")});
  std::string otherFeed = feed;
  // Replaces five characters with five, so the two feeds have the same length and differ only in
  // the version.
  otherFeed.replace(otherFeed.find("0.3.0"), 5, "9.9.9");
  struct Case {
    std::string name;
    std::function<void()> setUp;
    std::string reason;
  };
  // Signature faults, invalid feeds and failed downloads each have their own message. The
  // malformed feed and the DOCTYPE are correctly signed, so there it is the parser that refuses.
  // The oversized feed is signed as well, but with 1,048,577 extra bytes it passes the limit and
  // counts as unreachable.
  const std::vector<Case> cases = {
      {"signature of other bytes", [&] { publish(feed, keys.signBase64(otherFeed)); },
       "the feed's signature is not valid"},
      {"signature by another key", [&] { publish(feed, testing::Ed25519KeyPair::generate().signBase64(feed)); },
       "the feed's signature is not valid"},
      {"no signature",
       [&] {
         publish(feed);
         // Must follow publish(), which would otherwise put a valid signature back.
         server.setAnswer("/appcast/appcast.xml.sig", {404, "", {}});
       },
       "the feed's signature is not valid"},
      {"signed but not a feed", [&] { publish("<rss><channel><item>"); }, "the feed is not valid"},
      {"signed DOCTYPE", [&] { publish(appcastXml({}, "<!DOCTYPE rss>\n")); }, "the feed is not valid"},
      {"feed missing",
       [&] {
         server.setAnswer("/appcast/appcast.xml", {404, "", {}});
       },
       "the feed could not be reached"},
      {"feed over 1 MiB", [&] { publish(feed + std::string((1 << 20) + 1, ' ')); }, "the feed could not be reached"},
  };
  for (const auto& c : cases) {
    // Also resets the item count, so the check below cannot see a value from an earlier case.
    delegate = {};
    ui.shown.clear();
    c.setUp();
    log::Capture lines;
    auto backend = make();
    backend->checkForUpdates();
    awaitReport();
    EXPECT_EQ(delegate.events, std::vector<std::string>{"abort: " + c.reason}) << c.name;
    EXPECT_FALSE(delegate.loaded) << c.name;
    EXPECT_EQ(ui.shown, std::vector<std::string>{"failed: " + c.reason}) << c.name;
    EXPECT_FALSE(lines.contains("dropped")) << c.name;
  }
}

TEST_F(AppcastBackend, ADeadServerAbortsWithinTheTimeLimit) {
  server.setSilent(true);
  // Short limits replace the defaults, so the abort comes without a long wait.
  auto backend = make({std::chrono::milliseconds(200), std::chrono::milliseconds(300)});
  backend->checkForUpdates();
  awaitReport();
  EXPECT_EQ(delegate.events, std::vector<std::string>{"abort: the feed could not be reached"});
}

TEST_F(AppcastBackend, RedirectsStayOnAllowedAddresses) {
  const std::string feed = appcastXml({FeedItem::version("0.3.0", "0.3")});
  // The feed moves within the same server, but its signature is published only beside the original
  // address, so that is where the backend has to ask for it.
  server.setAnswer("/appcast/appcast.xml", {302, "", {"Location: /moved/appcast.xml"}});
  server.setAnswer("/moved/appcast.xml", {200, feed, {}});
  server.setAnswer("/appcast/appcast.xml.sig", {200, keys.signBase64(feed), {}});
  auto backend = make();
  backend->checkForUpdates();
  awaitReport();
  EXPECT_EQ(delegate.events, std::vector<std::string>{"found 0.3"});

  // The offer from the first half must be closed before another check can start, and the old event
  // cleared so that the wait is for the new one.
  ui.close();
  delegate.events.clear();
  server.setAnswer("/appcast/appcast.xml", {302, "", {"Location: http://updates.example/appcast.xml"}});
  backend->checkForUpdates();
  awaitReport();
  EXPECT_EQ(delegate.events, std::vector<std::string>{"abort: the feed could not be reached"});
}

TEST_F(AppcastBackend, AnUnconfiguredBuildNeverContactsAnything) {
  // Both values missing, no key, no address, a plain http address on another host, and a key that
  // decodes to three bytes instead of 32. Each must give a backend that does nothing.
  for (const UpdateFeedSettings& feed :
       std::vector<UpdateFeedSettings>{{"", ""},
                                       {server.url("/appcast/appcast.xml"), ""},
                                       {"", keys.publicKeyBase64()},
                                       {"http://updates.example/appcast.xml", keys.publicKeyBase64()},
                                       {server.url("/appcast/appcast.xml"), "AAAA"}}) {
    auto backend = makeUpdateBackend(feed, *settings, clock, main, "0.1.0", &ui);
    EXPECT_FALSE(backend->canCheckForUpdates());
    EXPECT_FALSE(backend->feedURL());
    backend->start(delegate);
    backend->setAutomaticallyChecksForUpdates(true);
    backend->checkForUpdates();
    backend->checkForUpdatesInBackground();
    // Two whole intervals pass, so a check wrongly scheduled by switching automatic checks on
    // would have come due.
    main.advanceBy(Seconds(AppcastUpdateBackend::kCheckInterval * 2));
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(delegate.events.empty());

  // The counterpart: the same factory with a good address and key returns a backend that can
  // check.
  auto configured = makeUpdateBackend({server.url("/appcast/appcast.xml"), keys.publicKeyBase64()}, *settings, clock,
                                      main, "0.1.0", &ui);
  EXPECT_EQ(configured->feedURL(), server.url("/appcast/appcast.xml"));
  EXPECT_TRUE(configured->canCheckForUpdates());
}

TEST_F(AppcastBackend, AutomaticChecksRunADayAfterTheLastOneAndNotWhileOff) {
  publish(appcastXml({FeedItem::version("0.1.0", "0.1")}));
  // The last check lies 86,300 seconds back, so the next is due in 100 seconds.
  settings->setDate(AppcastUpdateBackend::kLastUpdateCheckDateKey, clock.now().adding(-86400 + 100));
  auto backend = make();
  EXPECT_EQ(backend->lastUpdateCheckDate(), clock.now().adding(-86400 + 100));

  // Off: nothing at start, nothing a day later.
  backend->setAutomaticallyChecksForUpdates(false);
  main.advanceBy(Seconds(2 * 86400));
  EXPECT_TRUE(server.requests().empty());

  // The clock has moved on by two days, so the date is set afresh; with the old one the check
  // would already be overdue.
  settings->setDate(AppcastUpdateBackend::kLastUpdateCheckDateKey, clock.now().adding(-86400 + 100));
  backend = make();
  backend->setAutomaticallyChecksForUpdates(true);
  // 99 seconds are one too few; the hundredth makes the check due.
  main.advanceBy(Seconds(99));
  EXPECT_TRUE(server.requests().empty());
  main.advanceBy(Seconds(1));
  awaitReport();
  EXPECT_EQ(server.requests().size(), 2u);

  // The next one is a whole interval after that check.
  main.advanceBy(Seconds(86399));
  EXPECT_EQ(server.requests().size(), 2u);
  main.advanceBy(Seconds(1));
  // The first report is still in the list, so awaitReport() would return at once; wait for the
  // second event instead.
  ASSERT_TRUE(main.runUntil([&] { return delegate.events.size() == 2; }));
  EXPECT_EQ(server.requests().size(), 4u);

  // Turning checks off drops the pending one.
  backend->setAutomaticallyChecksForUpdates(false);
  main.advanceBy(Seconds(3 * 86400));
  EXPECT_EQ(server.requests().size(), 4u);
}

}  // namespace
}  // namespace lw
