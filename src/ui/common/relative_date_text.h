#pragma once
// How long ago a moment was: in the short form the settings pages show ("30 sec ago", "5 min ago",
// "3 hr ago", "2 days ago"), or with whole unit names ("5 minutes ago", "1 hour ago"). Pure; "now"
// is passed in.

#include <string>

#include "base/date.h"

namespace lw {

enum class RelativeUnits { abbreviated, full };

std::string relativeDateText(Date then, Date now, RelativeUnits units = RelativeUnits::abbreviated);

}  // namespace lw
