/*
 * Trims by searching inward from both ends.
 */
#include "capture/capture_output.h"

namespace lw {

std::string trimmedOutput(std::string_view text) {
  const char* space = " \t\n\r\v\f";
  auto first = text.find_first_not_of(space);
  // Empty or all-blank text stops here, so `last` is valid.
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(space);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace lw
