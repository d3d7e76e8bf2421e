/*
 * Applies Unicode rules to UTF-8 text with the help of ICU. Splitting and trimming walk the bytes
 * one code point at a time and cut only at character borders, while upper-casing and normalizing
 * go through ICU's UTF-16 strings and back. The two orderings differ in purpose: one is the same
 * on every machine, the other follows the user's locale and keeps a collator per thread. Where ICU
 * reports a failure, the functions that check for it fall back to the plain text or its byte
 * order.
 */
#include "model/unicode_text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>
#include <string>

namespace lw::unicode {

namespace {

icu::UnicodeString unicodeText(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string utf8Text(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Ill-formed bytes decode to a negative value, which has no white-space property, so trimming
// stops at them and keeps them.
bool isSpace(UChar32 c, bool newlinesToo) {
  if (!u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) return false;
  return newlinesToo || !isNewline(static_cast<char32_t>(c));
}

}  // namespace

bool isNewline(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

std::vector<std::string_view> splitLines(std::string_view utf8) {
  std::vector<std::string_view> lines;
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  int32_t start = 0;
  for (int32_t i = 0; i < length;) {
    // U8_NEXT moves i past the character, so its first byte is remembered here. A line ends at
    // that byte and the next starts at i, which matters for newlines of several bytes: U+2028
    // takes three.
    const int32_t at = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c >= 0 && isNewline(static_cast<char32_t>(c))) {
      lines.push_back(utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
      start = i;
    }
  }
  // The rest is added even when empty: "a\n" gives "a" and "", and empty text gives one empty
  // piece. The pieces point into the caller's text and are valid only as long as it is.
  lines.push_back(utf8.substr(static_cast<std::size_t>(start)));
  return lines;
}

std::string trimmed(std::string_view utf8, bool newlinesToo) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 c;
    U8_NEXT(s, next, length, c);
    if (!isSpace(c, newlinesToo)) break;
    start = next;
  }
  int32_t end = length;
  // Stopping at start keeps the two scans from crossing; text of white space alone has start at
  // its end already and gives an empty string.
  while (end > start) {
    int32_t previous = end;
    UChar32 c;
    U8_PREV(s, 0, previous, c);
    if (!isSpace(c, newlinesToo)) break;
    end = previous;
  }
  return std::string(utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

std::string uppercased(std::string_view utf8) {
  icu::UnicodeString text = unicodeText(utf8);
  // The root locale keeps the result the same for all users; under Turkish rules "i" would become
  // a dotted capital.
  text.toUpper(icu::Locale::getRoot());
  return utf8Text(text);
}

std::string nfc(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU owns this shared instance, so it must not be deleted.
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::string(utf8);
  icu::UnicodeString out = normalizer->normalize(unicodeText(utf8), status);
  return U_FAILURE(status) ? std::string(utf8) : utf8Text(out);
}

// UTF-8 byte order is code point order.
bool nfcLess(std::string_view a, std::string_view b) { return nfc(a) < nfc(b); }

bool localizedCaseInsensitiveLess(std::string_view a, std::string_view b) {
  // One collator a thread, made again when the default locale changes: a collator may not compare
  // on two threads at once.
  thread_local std::unique_ptr<icu::Collator> collator;
  // Holds the name of the default locale, not of the root locale that may replace it below.
  // Storing the latter would make the test fail, and the collator be rebuilt, on every call under
  // en_US_POSIX.
  thread_local std::string collatorLocale;
  icu::Locale locale = icu::Locale::getDefault();
  if (!collator || collatorLocale != locale.getName()) {
    collatorLocale = locale.getName();
    // The C locale's collation orders every capital before any small letter; it states no
    // language, so the root order serves.
    if (collatorLocale == "en_US_POSIX") locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) collator.reset();
    // Secondary strength drops case but keeps accents: "a" and "A" tie, while "a" still comes
    // before "á".
    if (collator) collator->setStrength(icu::Collator::SECONDARY);
  }
  if (!collator) return a < b;
  UErrorCode status = U_ZERO_ERROR;
  const auto order = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                           icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  return U_SUCCESS(status) ? order == UCOL_LESS : a < b;
}

}  // namespace lw::unicode
