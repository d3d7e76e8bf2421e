#pragma once
// Numbers in launch log lines.

#include <string>

#include "base/geometry.h"

namespace lw::launch {

// The shortest text that reads back to the value, with at least one fractional digit ("100.0", "0.3").
std::string decimal(double v);
// Truncated towards zero ("?" for a value that is not a finite, representable integer).
std::string wholeNumber(double v);

}  // namespace lw::launch

namespace lw {

// "(x,y) w×h", each number truncated to an integer.
std::string rectLogDescription(const Rect& frame);

}  // namespace lw

namespace lw::launch {}  // namespace lw::launch
