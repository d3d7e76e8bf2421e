/*
 * Trims text, searches it without regard to case, and marks where paths may wrap.
 */
#include "ui/common/text_rules.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "model/unicode_text.h"

namespace lw::text {

namespace {

icu::UnicodeString icuText(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

std::string trimmed(std::string_view text, bool lineBreaksToo) { return unicode::trimmed(text, lineBreaksToo); }

bool containsIgnoringCase(std::string_view text, std::string_view part) {
  const icu::Locale& locale = icu::Locale::getDefault();
  icu::UnicodeString haystack = icuText(text);
  icu::UnicodeString needle = icuText(part);
  // Both sides are lowered by the same locale, since its rules decide which letters match.
  haystack.toLower(locale);
  needle.toLower(locale);
  return haystack.indexOf(needle) >= 0;
}

std::string breakablePath(std::string_view path) {
  std::string out;
  out.reserve(path.size() + path.size() / 4);
  for (char c : path) {
    out.push_back(c);
    // The four marks are ASCII, so they cannot match a byte inside a longer UTF-8 character.
    // "a/b.c" gains two spaces of three bytes each.
    if (c == '/' || c == '.' || c == '-' || c == '_') out += "\u200B";
  }
  return out;
}

}  // namespace lw::text
