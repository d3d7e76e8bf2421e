#pragma once
// Text tests the views share, Unicode-aware and Qt-free.

#include <string>
#include <string_view>

namespace lw::text {

// Without white space at either end. Line breaks count as white space only when asked.
std::string trimmed(std::string_view text, bool lineBreaksToo);

// Whether `text` contains `part`, ignoring letter case by the user's locale; accents still count.
bool containsIgnoringCase(std::string_view text, std::string_view part);

}  // namespace lw::text
