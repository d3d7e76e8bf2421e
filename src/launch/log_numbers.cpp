/*
 * Turns numbers and rectangles into text for launch log lines.
 */
#include "launch/log_numbers.h"

#include <charconv>
#include <cmath>

#include "base/log.h"

namespace lw::launch {

std::string decimal(double v) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  std::string out(buffer, ec == std::errc() ? end : buffer);
  // A point, an exponent or the n of inf and nan marks text that needs no suffix: 100 becomes
  // 100.0, while 1e+20 stays.
  if (out.find_first_of(".en") == std::string::npos) out += ".0";
  return out;
}

std::string sizeText(Size s) { return "(" + decimal(s.width) + "x" + decimal(s.height) + ")"; }

std::string wholeNumber(double v) {
  // Tested before the cast, because converting a double outside the range of long long is
  // undefined.
  if (!std::isfinite(v) || std::fabs(v) >= 9.0e15) return "?";
  return std::to_string(static_cast<long long>(v));
}

}  // namespace lw::launch

namespace lw {

std::string rectLogDescription(const Rect& frame) {
  using launch::wholeNumber;
  return "(" + wholeNumber(frame.origin.x) + "," + wholeNumber(frame.origin.y) + ") " + wholeNumber(frame.size.width) +
         "×" + wholeNumber(frame.size.height);
}

void frameLine(const std::string& text) { log::event("🖼️", "FRAME", text); }

}  // namespace lw
