/*
 * Checks that URLs already open in a browser are dropped from a list about to be opened, and that
 * missing knowledge about open tabs never blocks opening. The pure half turns URLs into comparison
 * keys and filters one list against another. The other half asks an OpenTabReader for a group's
 * open tabs, with faked processes and applications and a bridge without a live companion. In those
 * cases the reader answers with an empty list, which makes the filter keep the whole input.
 */
#include "launch/open_tab_filter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/log.h"
#include "base/settings.h"
#include "capture/browser_profile_detector.h"
#include "capture/firefox_capture_bridge.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/apps/process_table.h"

namespace lw {
namespace {

using ::testing::ElementsAre;

TEST(OpenTabFilter, ComparisonKeys) {
  struct Case {
    const char* url;
    const char* key;
  };
  const std::vector<Case> cases = {
      {"HTTPS://WWW.Example.COM/Path/", "example.com/path"},
      {"http://example.com/path", "example.com/path"},
      {"example.com/path/", "example.com/path"},
      {"  https://a.io/x \n", "a.io/x"},
      {"https://a.io/x//", "a.io/x/"},
      {"https://a.io/x?q=1#F", "a.io/x?q=1#f"},
      {"ftp://a.io/", "ftp://a.io"},
      {"https://a.io/?u=http://www.b.io", "a.io/?u=b.io"},
      {"\u00a0HTTPS://\u00c9XAMPLE.com\u2003", "\u00e9xample.com"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(urlComparisonKey(c.url), c.key) << c.url;
}

TEST(OpenTabFilter, KeepsOriginalsOrderAndDuplicates) {
  const std::vector<std::string> open = {"http://example.com/path", "https://b.io/x//", "https://q.io/?a=1"};
  EXPECT_THAT(
      filterAlreadyOpenURLs({" https://www.Example.com/path/ ", "https://c.io", "https://c.io", "https://b.io/x/",
                             "https://q.io/?a=2", "https://q.io/?a=1#top"},
                            open),
      ElementsAre("https://c.io", "https://c.io", "https://b.io/x/", "https://q.io/?a=2", "https://q.io/?a=1#top"));
  // With nothing known to be open the input passes through, which is what makes an empty answer
  // from the reader harmless.
  EXPECT_THAT(filterAlreadyOpenURLs({"https://a"}, {}), ElementsAre("https://a"));
}

// Members are built in declaration order, so the settings, folders, clock and fakes must stand
// above the detector, bridge and reader built from them.
struct ReaderFixture : ::testing::Test {
  files::TemporaryDirectory dir;
  FakeClock clock;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  files::XdgDirs folders = files::XdgDirs::underRoot(dir.path());
  platform::FakeProcessTable processes;
  BrowserProfileDetector detector{*settings, folders, processes};
  // The bridge has process answers of its own, none running, independent of `processes`. A test
  // can therefore let the detector see a Firefox to which the bridge has no connection.
  FirefoxCaptureBridge bridge{{.clock = clock,
                               .cacheRoot = dir.path() / "bridge",
                               .runningFirefoxProcesses = [] { return std::vector<std::int32_t>{}; },
                               .processIsRunning = [](std::int32_t) { return false; }}};
  platform::FakeRunningApplications running;
  OpenTabReader reader{detector, bridge, running};

  BrowserGroup group(BrowserType type, std::string profile = {}) {
    BrowserGroup g(Uuid::random(), {"https://a"});
    g.browserType = type;
    g.profileDirectory = std::move(profile);
    return g;
  }
};

TEST_F(ReaderFixture, EachBrowserFailsOpenWithItsOwnLine) {
  struct Case {
    BrowserType type;
    const char* line;
  };
  const std::vector<Case> cases = {
      {BrowserType::safari, "  ⚠️ Tab detection unavailable for Safari on this platform — opening every URL"},
      {BrowserType::duckduckgo, "  ⚠️ Tab detection not yet implemented for DuckDuckGo Privacy Browser"},
      {BrowserType::orion, "  ⚠️ Tab detection not yet implemented for Orion"},
      {BrowserType::none, "  ⚠️ Tab detection not yet implemented for No Browser Selected"},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case lets ElementsAre prove that exactly one line was written for
    // that browser.
    log::Capture logs;
    EXPECT_TRUE(reader.openTabURLsForGroup(group(c.type)).empty());
    EXPECT_THAT(logs.lines(), ElementsAre(c.line));
  }
}

TEST_F(ReaderFixture, FirefoxWithoutAnInstanceOrALiveCompanion) {
  log::Capture logs;
  EXPECT_TRUE(reader.openTabURLsForGroup(group(BrowserType::firefox, "work")).empty());
  EXPECT_TRUE(logs.lines().empty()) << "no Firefox for the profile: no line of its own";

  // Process 321 now takes the lookup past the "no instance" exit, so the missing companion
  // connection becomes the reason for the empty list, and that one is logged.
  processes.firefoxes = {321};
  processes.running = {321};
  EXPECT_TRUE(reader.openTabURLsForGroup(group(BrowserType::firefox, "work")).empty());
  EXPECT_TRUE(
      logs.contains("⚠️ [FIREFOX/DEDUP] Live tabs unavailable; cannot check existing URLs in this profile"));
}

TEST_F(ReaderFixture, ChromiumBrowserWithoutAProcessOrALiveCompanion) {
  log::Capture logs;
  EXPECT_TRUE(reader.openTabURLsForGroup(group(BrowserType::chrome)).empty());
  EXPECT_TRUE(logs.lines().empty()) << "Chrome not running: no line of its own";

  // The running application moves the reader on to the companion check. The result stays empty,
  // but this time the log says why.
  running.add({.pid = 12, .appIdentity = "com.google.Chrome", .localizedName = "Chrome"});
  EXPECT_TRUE(reader.openTabURLsForGroup(group(BrowserType::chrome)).empty());
  EXPECT_THAT(logs.lines(), ElementsAre("⚠️ [CHROMIUM/DEDUP] Live tabs of Google Chrome unavailable (no companion "
                                        "connection); opening every URL"));
}

// Neither a missing identity nor one that differs only in letter case counts as Chrome. The
// display name plays no part in the match.
TEST_F(ReaderFixture, RunningCheckByExactIdentity) {
  running.add({.pid = 10, .appIdentity = std::nullopt, .localizedName = "anonymous"});
  running.add({.pid = 11, .appIdentity = "COM.GOOGLE.CHROME", .localizedName = "shouting"});
  log::Capture logs;
  EXPECT_FALSE(reader.isBrowserRunning(BrowserType::chrome));
  running.add({.pid = 12, .appIdentity = "com.google.Chrome", .localizedName = "Chrome"});
  EXPECT_TRUE(reader.isBrowserRunning(BrowserType::chrome));
  EXPECT_THAT(logs.lines(),
              ElementsAre("🔍 Browser Google Chrome running: false", "🔍 Browser Google Chrome running: true"));
  logs.clear();
  // No browser selected is answered without a check, so the running line is left out as well.
  EXPECT_FALSE(reader.isBrowserRunning(BrowserType::none));
  EXPECT_TRUE(logs.lines().empty());
}

}  // namespace
}  // namespace lw
