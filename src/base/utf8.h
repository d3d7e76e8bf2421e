#pragma once
// UTF-8 checks for text read from files and other programs.

#include <string_view>

namespace lw::utf8 {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or values past U+10FFFF.
bool isValid(std::string_view text);

}  // namespace lw::utf8
