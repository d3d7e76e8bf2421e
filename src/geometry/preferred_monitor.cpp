/*
 * Strips the label's fixed words, then requires std::from_chars to consume all that remains, so
 * "2x", an empty rest and an overflowing number give no value.
 */
#include "geometry/preferred_monitor.h"

#include <charconv>
#include <string>

#include "base/text.h"
#include "model/unicode_text.h"

namespace lw {

std::optional<long long> preferredMonitorNumber(std::string_view label, MonitorNumberSpaces spaces) {
  std::string rest(label);
  removeAll(rest, "Monitor ");
  removeAll(rest, " (Main)");
  if (spaces == MonitorNumberSpaces::trimmed) rest = unicode::trimmed(rest, false);
  std::string_view digits = rest;
  // std::from_chars takes a minus but no plus, so a plus is removed here; the sign check keeps
  // "+-5" from reading as -5.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '-' || digits.front() == '+') return std::nullopt;
  }
  long long n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

}  // namespace lw
