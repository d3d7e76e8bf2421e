#pragma once
// How long ago this installation first started: the one rule for analytics and crash reports.

#include <cstdint>

#include "base/date.h"

namespace lw {

class Settings;

inline constexpr const char* kFirstLaunchDateKey = "firstLaunchDate";

// The date stored under "firstLaunchDate"; when it is missing or not a date, `now`, stored.
Date firstLaunchDate(Settings& defaults, Date now);

// Whole days from `first` to `now`, truncated: 0 for a date in the future, capped at INT_MAX for one
// so far back that the count would not fit.
std::int64_t wholeDaysSince(Date first, Date now);

}  // namespace lw
