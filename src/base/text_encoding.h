#pragma once
// Byte-level text encodings at the edges: what other programs hand us is not always UTF-8.

#include <string>
#include <string_view>

namespace lw::text {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Latin-1 (ISO 8859-1) bytes as UTF-8.
std::string latin1ToUtf8(std::string_view bytes);

// Valid UTF-8 unchanged; each maximal invalid sequence becomes U+FFFD.
std::string repairUtf8(std::string_view bytes);

}  // namespace lw::text
