// Links handed to the desktop's real opener: a handler registered for a test scheme in private XDG
// folders records what it was given.

#include <gtest/gtest.h>

#include "base/files.h"
#include "model/application_info.h"
#include "model/quick_link.h"
#include "support/process.h"
#include "support/url_handler_fixture.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

using UrlOpenerTest = testing::UrlHandlerFixture;

// A scheme matches whatever its letter case, but only as a whole name: "x-larchwise-test;rm"
// starts with the registered scheme and still finds no handler, and neither does an empty string.
TEST_F(UrlOpenerTest, RegisteredSchemeHasAHandlerOthersDoNot) {
  EXPECT_TRUE(opener.hasHandler("x-larchwise-test"));
  EXPECT_TRUE(opener.hasHandler("X-Larchwise-Test"));
  EXPECT_FALSE(opener.hasHandler("x-larchwise-unregistered"));
  EXPECT_FALSE(opener.hasHandler("x-larchwise-test;rm"));
  EXPECT_FALSE(opener.hasHandler(""));
}

TEST_F(UrlOpenerTest, LinkArrivesIntactThroughTheLauncher) {
  auto fire = [&](const std::string& url) {
    QuickLink link;
    link.name = "Test";
    link.url = url;
    // The outer optional tells whether the callback has run, the inner one carries its error. A
    // bare optional could not tell a launch still pending from one that succeeded.
    std::optional<std::optional<std::string>> result;
    launcher.fire(link, {}, DeeplinkTrigger::click, [&](std::optional<std::string> error) { result = error; });
    runUntil([&] { return result.has_value(); });
    return *result;
  };

  // Spaces, "&" and "$(touch …)" would be split or expanded by a shell on the way. The text must
  // arrive unchanged, and the file "ran" must not appear.
  const std::string url = "x-larchwise-test://open?title=a b&x=$(touch " + (dir.path() / "ran").string() + ")";
  EXPECT_EQ(fire(url), std::nullopt);
  ASSERT_TRUE(testing::waitFor([&] { return fs::exists(received); }));
  EXPECT_EQ(files::readWholeFile(received).value(), url);
  EXPECT_FALSE(fs::exists(dir.path() / "ran"));

  EXPECT_EQ(fire("x-larchwise-unregistered://x"), "No application can open x-larchwise-unregistered links");
}

}  // namespace
}  // namespace lw
