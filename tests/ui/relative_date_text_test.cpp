/*
 * Checks the wording of a date's age in the short and the full unit form, with a fixed now so that
 * results don't depend on the real clock.
 */
#include "ui/common/relative_date_text.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

TEST(RelativeDateText, SaysHowLongAgoInTheLargestWholeUnit) {
  const Date now = Date::fromUnixSeconds(1741356309);
  struct Case {
    double secondsAgo;
    const char* text;
  } cases[] = {
      {0, "0 sec ago"},          {30, "30 sec ago"},          {59.9, "59 sec ago"},
      {300, "5 min ago"},        {3 * 3600, "3 hr ago"},      {86400, "1 day ago"},
      {2 * 86400, "2 days ago"}, {14 * 86400, "2 weeks ago"}, {-5, "0 sec ago"},  // a clock set back a little
  };
  // Parts of a unit are dropped, so 59.9 reads as 59. An age of -5 puts the date after now and is
  // held at zero.
  for (const auto& c : cases) EXPECT_EQ(relativeDateText(now.adding(-c.secondsAgo), now), c.text) << c.secondsAgo;
}

TEST(RelativeDateText, FullUnitNamesWhereTheShortFormAbbreviates) {
  const Date now = Date::fromUnixSeconds(1741356309);
  struct Case {
    double secondsAgo;
    const char* text;
  } cases[] = {
      {1, "1 second ago"},  {59, "59 seconds ago"}, {60, "1 minute ago"},      {300, "5 minutes ago"},
      {3600, "1 hour ago"}, {7200, "2 hours ago"},  {2 * 86400, "2 days ago"}, {800 * 86400, "2 years ago"},
  };
  // 800 days is a little over two years of 365 days, hence 2 years.
  for (const auto& c : cases)
    EXPECT_EQ(relativeDateText(now.adding(-c.secondsAgo), now, RelativeUnits::full), c.text) << c.secondsAgo;
}

}  // namespace
}  // namespace lw
