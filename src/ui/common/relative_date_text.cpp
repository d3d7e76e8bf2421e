/*
 * Turns the time between two moments into a phrase in the largest unit that fits, rounding down.
 */
#include "ui/common/relative_date_text.h"

#include <algorithm>
#include <cmath>

namespace lw {

std::string relativeDateText(Date then, Date now, RelativeUnits units) {
  // A clock set back a little reads as just now rather than in the future.
  auto seconds = static_cast<long long>(std::floor(std::max(0.0, now.secondsSince(then))));
  const bool full = units == RelativeUnits::full;
  auto say = [](long long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many) + " ago";
  };
  // The tests run from the shortest span up, so each can rely on the ones before it having failed.
  // 90 seconds gives 90 / 60 = 1, "1 min ago".
  if (seconds < 60) return full ? say(seconds, "second", "seconds") : say(seconds, "sec", "sec");
  if (seconds < 3600) return full ? say(seconds / 60, "minute", "minutes") : say(seconds / 60, "min", "min");
  if (seconds < 86400) return full ? say(seconds / 3600, "hour", "hours") : say(seconds / 3600, "hr", "hr");
  // From here on the unit names are the same in both forms. Months count as 30 days and years as
  // 365, so 364 days reads "12 months ago".
  if (seconds < 7 * 86400) return say(seconds / 86400, "day", "days");
  if (seconds < 30 * 86400) return say(seconds / (7 * 86400), "week", "weeks");
  if (seconds < 365 * 86400) return say(seconds / (30 * 86400), "month", "months");
  return say(seconds / (365 * 86400), "year", "years");
}

}  // namespace lw
