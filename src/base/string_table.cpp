/*
 * Looks up translated texts and fills placeholders from an argument list. The formatter copies
 * ordinary characters and, at a '%', reads an optional position and a conversion; the argument's
 * own type, not the conversion, decides how it is written.
 */
#include "base/string_table.h"

#include <cctype>

namespace lw {

std::string StringTable::text(std::string_view key, std::string_view englishDefault, std::string_view) const {
  if (auto it = translations_.find(key); it != translations_.end()) return it->second;
  return std::string(englishDefault);
}

namespace {

std::string argumentText(const FormatArgument& argument) {
  if (const auto* text = std::get_if<std::string>(&argument)) return *text;
  return std::to_string(std::get<std::int64_t>(argument));
}

// The conversion after '%' (and an optional "N$"): "@", "d", "ld", "lld", "i", "u"; its length.
std::size_t conversionLength(std::string_view rest) {
  for (std::string_view c : {"lld", "llu", "ld", "lu", "@", "d", "i", "u"})
    if (rest.substr(0, c.size()) == c) return c.size();
  return 0;
}

}  // namespace

std::string formatString(std::string_view format, const std::vector<FormatArgument>& arguments) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    if (format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t position = 0;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
      position = position * 10 + static_cast<std::size_t>(format[j++] - '0');
    // Digits without '$' are not a position, so the scan returns to just after the '%'. "%5d" then
    // finds no conversion at '5' and stays as written.
    const bool positional = j > i + 1 && j < format.size() && format[j] == '$';
    if (positional)
      ++j;
    else
      j = i + 1;
    const std::size_t length = conversionLength(format.substr(j));
    if (length == 0 || (positional && position == 0)) {
      out += format[i];  // not a placeholder: kept as written
      continue;
    }
    // Positions count from 1 and leave next alone: "%2$@ %@" takes the second argument, then the
    // first.
    const std::size_t index = positional ? position - 1 : next++;
    if (index < arguments.size()) out += argumentText(arguments[index]);
    // Stops on the placeholder's last character, since the loop adds one.
    i = j + length - 1;
  }
  return out;
}

}  // namespace lw
