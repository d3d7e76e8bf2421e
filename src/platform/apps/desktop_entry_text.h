#pragma once
// Writing desktop entries: a value of type string, escaped as the file format asks.

#include <string>
#include <string_view>

namespace lw::apps {

// One line: backslash, newline, tab and carriage return escaped; other control characters dropped.
std::string desktopEntryString(std::string_view text);

}  // namespace lw::apps
