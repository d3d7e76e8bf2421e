#pragma once
// Numbers in launch log lines, and the lines that several launch steps write alike.

#include <string>

#include "base/geometry.h"

namespace lw::launch {

// The shortest text that reads back to the value, with at least one fractional digit ("100.0", "0.3").
std::string decimal(double v);
// "(w x h)" with decimals.
std::string sizeText(Size s);
// Truncated towards zero ("?" for a value that is not a finite, representable integer).
std::string wholeNumber(double v);

}  // namespace lw::launch

namespace lw {

// "(x,y) w×h", each number truncated to an integer.
std::string rectLogDescription(const Rect& frame);
// "🖼️ [FRAME] …": the frame restore's steps.
void frameLine(const std::string& text);

}  // namespace lw

namespace lw::launch {}  // namespace lw::launch
