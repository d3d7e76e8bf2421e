/*
 * Turns a date kept in the settings into an age in whole days.
 */
#include "telemetry/install_age.h"

#include <climits>
#include <cmath>

#include "base/settings.h"

namespace lw {

Date firstLaunchDate(Settings& defaults, Date now) {
  if (auto stored = defaults.date(kFirstLaunchDateKey)) return *stored;
  defaults.setDate(kFirstLaunchDateKey, now);
  return now;
}

std::int64_t wholeDaysSince(Date first, Date now) {
  // 47 hours are 169200 s, or 1.96 days, which truncates to 1.
  const double days = std::trunc(now.secondsSince(first) / 86400.0);
  // Written as a negated test because NaN fails every comparison.
  if (!(days >= 1)) return 0;  // also NaN
  if (days >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<std::int64_t>(days);
}

}  // namespace lw
