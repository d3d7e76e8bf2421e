// Testing a deeplink for real: the row's test goes through the deep-link launcher and the desktop's
// opener to a handler registered for its scheme.

#include <gtest/gtest.h>

#include "support/process.h"
#include "support/store_service_fakes.h"
#include "support/url_handler_fixture.h"
#include "ui/editor/quick_link_row_model.h"

namespace lw {
namespace {

using Result = QuickLinkRowModel::ValidationResult;

struct QuickLinkRowTest : testing::UrlHandlerFixture {
  testing::RecordingAnalytics analytics;

  // Tests the link and waits for the mark to change.
  Result test(const std::string& url) {
    QuickLink link;
    link.name = "Handler";
    link.url = url;
    bool changed = false;
    QuickLinkRowModel row({Binding<QuickLink>::to(link),
                           [] { return std::vector<ApplicationInfo>{}; },
                           launcher,
                           analytics,
                           main,
                           nullptr,
                           nullptr,
                           nullptr,
                           [&] { changed = true; },
                           {}});
    row.testLink();
    runUntil([&] { return changed; });
    return row.validationResult();
  }
};

TEST_F(QuickLinkRowTest, RegisteredSchemeTestsValidAndItsHandlerGetsTheURLIntact) {
  const std::string ran = (dir.path() / "ran").string();
  std::string url = kScheme;
  url += "://open?title=a b&x=$(touch " + ran + ")";
  EXPECT_EQ(test(url), Result::valid);
  ASSERT_TRUE(testing::waitFor([&] { return std::filesystem::exists(received); }));
  EXPECT_EQ(files::readWholeFile(received).value(), url);
  EXPECT_FALSE(std::filesystem::exists(ran));

  // Nothing on this desktop opens it, so it cannot have opened.
  EXPECT_EQ(test("x-larchwise-unregistered://x"), Result::invalid);
  EXPECT_TRUE(analytics.events.empty());
}

}  // namespace
}  // namespace lw
