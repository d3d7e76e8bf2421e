#pragma once
// UTF-8 checks for text read from files and other programs.

#include <string>
#include <string_view>

namespace lw::utf8 {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or values past U+10FFFF.
bool isValid(std::string_view text);

// Valid UTF-8 unchanged; each maximal invalid sequence becomes U+FFFD.
std::string repair(std::string_view text);

// Latin-1 (ISO 8859-1) bytes as UTF-8.
std::string fromLatin1(std::string_view bytes);

}  // namespace lw::utf8
