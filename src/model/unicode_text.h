#pragma once
// Unicode text rules shared by the core and the views, over ICU: line splitting at every newline
// character, white-space trimming, full upper-casing, the canonical (NFC) order of names and the
// user's order of names.

#include <string>
#include <string_view>
#include <vector>

namespace lw::unicode {

// LF, VT, FF, CR, NEL and the line and paragraph separators.
bool isNewline(char32_t c);

// The pieces between newline characters; "\r\n" gives an empty piece between the two.
std::vector<std::string_view> splitLines(std::string_view utf8);

// Without white space at either end; newline characters count as white space only when asked.
std::string trimmed(std::string_view utf8, bool newlinesToo);

// Full case mapping, independent of the locale: "ß" becomes "SS".
std::string uppercased(std::string_view utf8);

// The canonical composition of the text.
std::string nfc(std::string_view utf8);

// Ascending by the code points of the NFC forms, a prefix first; case-sensitive, no locale.
bool nfcLess(std::string_view a, std::string_view b);

// Ascending as the user reads a list: the current locale's collation, letter case ignored.
bool localizedCaseInsensitiveLess(std::string_view a, std::string_view b);

}  // namespace lw::unicode
