#pragma once
// Text tests the views share, Unicode-aware and Qt-free.

#include <string>
#include <string_view>

namespace lw::text {

// Without white space at either end. Line breaks count as white space only when asked.
std::string trimmed(std::string_view text, bool lineBreaksToo);

// Whether `text` contains `part`, ignoring letter case by the user's locale; accents still count.
bool containsIgnoringCase(std::string_view text, std::string_view part);

// A path or file name that a wrapping label may break after any "/", ".", "-" or "_" (a zero-width
// space follows each): a long one then shows whole on several lines instead of being cut.
std::string breakablePath(std::string_view path);

}  // namespace lw::text
