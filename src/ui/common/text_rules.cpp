#include "ui/common/text_rules.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace lw::text {

namespace {

icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

bool isSpace(UChar32 c, bool lineBreaksToo) {
  if (!u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) return false;
  if (lineBreaksToo) return true;
  // Line breaks: LF, VT, FF, CR, NEL and the two separators.
  return !(c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029);
}

}  // namespace

std::string trimmed(std::string_view text, bool lineBreaksToo) {
  icu::UnicodeString u = unicode(text);
  int32_t start = 0;
  int32_t end = u.length();
  while (start < end && isSpace(u.char32At(start), lineBreaksToo)) start = u.moveIndex32(start, 1);
  while (end > start && isSpace(u.char32At(u.moveIndex32(end, -1)), lineBreaksToo)) end = u.moveIndex32(end, -1);
  std::string out;
  u.tempSubStringBetween(start, end).toUTF8String(out);
  return out;
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
  const icu::Locale& locale = icu::Locale::getDefault();
  icu::UnicodeString haystack = unicode(text);
  icu::UnicodeString needle = unicode(part);
  haystack.toLower(locale);
  needle.toLower(locale);
  return haystack.indexOf(needle) >= 0;
}

}  // namespace lw::text
