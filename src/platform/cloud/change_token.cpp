/*
 * Writes and reads change tokens as text, where reading accepts only what has the expected prefix
 * and two complete numbers.
 */
#include "platform/cloud/change_token.h"

#include <exception>

namespace lw::platform {

std::string writeChangeToken(std::string_view prefix, std::int64_t incarnation, std::int64_t changeNumber) {
  return std::string(prefix) + std::to_string(incarnation) + ":" + std::to_string(changeNumber);
}

std::optional<ChangeToken> readChangeToken(std::string_view prefix, const std::string& bytes) {
  // Searching backwards from position 0 can match only at the start.
  if (bytes.rfind(prefix, 0) != 0) return std::nullopt;
  std::string rest = bytes.substr(prefix.size());
  auto colon = rest.find(':');
  if (colon == std::string::npos) return std::nullopt;
  try {
    std::size_t used = 0;
    ChangeToken token;
    token.incarnation = std::stoll(rest.substr(0, colon), &used);
    // stoll() stops quietly at the first foreign character, so "5x:7" would read as 5; used is 1
    // but the colon is at 2, and the token is refused. Text without digits or out of range throws
    // and ends in the catch below.
    if (used != colon) return std::nullopt;
    std::string number = rest.substr(colon + 1);
    token.changeNumber = std::stoll(number, &used);
    if (used != number.size()) return std::nullopt;
    return token;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace lw::platform
