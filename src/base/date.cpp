/*
 * Converts between the system clock's time points, the stored seconds and UTC text.
 */
#include "base/date.h"

#include <cmath>
#include <ctime>

namespace lw {

Date Date::fromWallTime(WallTime t) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  return fromUnixSeconds(static_cast<double>(ns) / 1e9);
}

WallTime Date::wallTime() const {
  // Rounds to the nearest nanosecond, as a double seldom holds the fraction exactly.
  auto ns = static_cast<long long>(std::llround(unixSeconds() * 1e9));
  return WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::nanoseconds(ns)));
}

std::string Date::iso8601() const {
  // Rounds down also before 1970: -0.5 becomes -1, where a plain cast would give 0.
  std::time_t t = static_cast<std::time_t>(std::floor(unixSeconds()));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace lw
