/*
 * Builds a searchable list of emoji from ICU's Unicode data and filters it by typed text. The
 * constructor collects single emoji scalars first and then two-letter country flags, and gives
 * each symbol one lowercase keyword string. A search trims and lowercases the text, then looks for
 * it as a substring of those keywords, so both sides have to be folded alike. The region names,
 * and with them the flags offered, depend on the locale the index was built with.
 */
#include "ui/pickers/emoji_search_index.h"

#include <unicode/locdspnm.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>
#include <mutex>
#include <optional>

namespace lw {

namespace {

// The 26 indicators are contiguous, so a letter's offset from A gives its scalar: D is 3 further,
// 0x1F1E9, and E is 4 further, 0x1F1EA; the pair displays as the flag of DE.
constexpr UChar32 kFirstRegionalIndicator = 0x1F1E6;  // letter A
constexpr UChar32 kLastRegionalIndicator = 0x1F1FF;   // letter Z
constexpr UChar32 kLastScalar = 0x1FAFF;

bool isRegionalIndicator(UChar32 c) { return c >= kFirstRegionalIndicator && c <= kLastRegionalIndicator; }

std::string utf8(UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(buffer), length, c);  // callers pass scalars only
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::vector<UChar32> scalarsOf(std::string_view text) {
  std::vector<UChar32> scalars;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t offset = 0; offset < length;) {
    UChar32 c = 0;
    // U8_NEXT advances the offset and yields a negative value for an ill-formed sequence, which is
    // skipped.
    U8_NEXT(bytes, offset, length, c);
    if (c >= 0) scalars.push_back(c);
  }
  return scalars;
}

// Case folding that does not depend on the user's language, so a search means the same everywhere.
std::string lowercased(const icu::UnicodeString& text) {
  icu::UnicodeString lower(text);
  lower.toLower(icu::Locale::getRoot());
  std::string out;
  lower.toUTF8String(out);
  return out;
}

class RegionNames {
 public:
  explicit RegionNames(const icu::Locale& locale) {
    // Without this setting ICU would hand back the code itself for an unknown region, and name()
    // could not tell real regions from made-up letter pairs.
    UDisplayContext context = UDISPCTX_NO_SUBSTITUTE;
    names_.reset(icu::LocaleDisplayNames::createInstance(locale, &context, 1));
  }

  // Nothing for a code the locale cannot name.
  std::optional<icu::UnicodeString> name(const std::string& code) const {
    // If ICU could not create the names object, no region has a name and the index holds no flags.
    if (!names_) return std::nullopt;
    icu::UnicodeString result;
    names_->regionDisplayName(code.c_str(), result);
    if (result.isBogus() || result.isEmpty()) return std::nullopt;
    return result;
  }

 private:
  std::unique_ptr<icu::LocaleDisplayNames> names_;
};

std::optional<std::string> characterName(UChar32 c) {
  char buffer[256];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = u_charName(c, U_UNICODE_CHAR_NAME, buffer, sizeof buffer, &status);
  // A name too long for the buffer counts as a failure and gives no name, not a truncated one.
  if (U_FAILURE(status) || length <= 0) return std::nullopt;
  std::string name(buffer, static_cast<std::size_t>(length));
  for (char& ch : name) {
    if (ch == '_')
      ch = ' ';
    else if (ch >= 'A' && ch <= 'Z')
      ch = static_cast<char>(ch - 'A' + 'a');
  }
  return name;
}

std::string keywordsFor(const std::string& symbol, const RegionNames& regions) {
  std::vector<std::string> words;
  const std::vector<UChar32> scalars = scalarsOf(symbol);
  // For DE in an English locale the keywords start "germany de flag country". The loop below runs
  // for flags too and adds both indicators' character names.
  if (scalars.size() == 2 && isRegionalIndicator(scalars[0]) && isRegionalIndicator(scalars[1])) {
    std::string code{static_cast<char>('A' + (scalars[0] - kFirstRegionalIndicator)),
                     static_cast<char>('A' + (scalars[1] - kFirstRegionalIndicator))};
    if (auto name = regions.name(code)) words.push_back(lowercased(*name));
    words.push_back(lowercased(icu::UnicodeString::fromUTF8(code)));
    words.emplace_back("flag");
    words.emplace_back("country");
  }
  for (UChar32 c : scalars)
    if (auto name = characterName(c)) words.push_back(std::move(*name));
  std::string joined;
  for (const auto& word : words) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

bool isWhitespace(UChar32 c) { return u_isUWhiteSpace(c) || c == '\n' || c == '\r'; }

}  // namespace

EmojiSearchIndex::EmojiSearchIndex(const std::string& localeName) {
  const icu::Locale locale(localeName.c_str());
  const RegionNames regions(locale);
  std::vector<std::string> symbols;

  for (UChar32 c = 0; c <= kLastScalar; ++c) {
    if (U_IS_SURROGATE(c)) continue;
    // Regional indicators carry the emoji property as well, but are left out singly because they
    // are added as pairs below.
    if (!u_hasBinaryProperty(c, UCHAR_EMOJI) || isRegionalIndicator(c)) continue;
    if (u_charType(c) == U_FORMAT_CHAR) continue;
    symbols.push_back(utf8(c));
  }
  for (char first = 'A'; first <= 'Z'; ++first)
    for (char second = 'A'; second <= 'Z'; ++second) {
      // Tries all 676 letter pairs and keeps those the locale can name.
      if (!regions.name(std::string{first, second})) continue;
      symbols.push_back(utf8(kFirstRegionalIndicator + (first - 'A')) + utf8(kFirstRegionalIndicator + (second - 'A')));
    }

  items_.reserve(symbols.size());
  for (auto& symbol : symbols) {
    // Has to come before the push, which moves the symbol away.
    std::string keywords = keywordsFor(symbol, regions);
    items_.push_back({std::move(symbol), std::move(keywords)});
  }
}

const EmojiSearchIndex& EmojiSearchIndex::shared() {
  static std::once_flag once;
  static std::unique_ptr<EmojiSearchIndex> index;
  // The default locale is read on the first call only, so a later change of it does not rebuild
  // the index. call_once makes concurrent first callers wait for the one build.
  std::call_once(once, [] { index = std::make_unique<EmojiSearchIndex>(icu::Locale::getDefault().getName()); });
  return *index;
}

std::vector<std::string> EmojiSearchIndex::symbols() const {
  std::vector<std::string> out;
  out.reserve(items_.size());
  for (const auto& item : items_) out.push_back(item.symbol);
  return out;
}

// Expects a query that is already lowercase. The match is on bytes and may start inside a word or
// span two, so "g cou" finds "flag country"; an empty query matches every item.
std::vector<std::string> EmojiSearchIndex::matching(std::string_view query) const {
  std::vector<std::string> out;
  for (const auto& item : items_)
    if (item.keywords.find(query) != std::string::npos) out.push_back(item.symbol);
  return out;
}

std::vector<std::string> filteredEmojis(std::string_view searchText, const std::vector<std::string>& allEmojis,
                                        const EmojiSearchIndex& index) {
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(searchText.data(), static_cast<int32_t>(searchText.size())));
  int32_t start = 0;
  int32_t end = text.length();
  while (start < end && isWhitespace(text.char32At(start))) start = text.moveIndex32(start, 1);
  // Stepping by whole code points keeps a surrogate pair at the end from being split.
  while (end > start) {
    const int32_t before = text.moveIndex32(end, -1);
    if (!isWhitespace(text.char32At(before))) break;
    end = before;
  }
  // Blank text returns the caller's list unchanged; other text returns symbols from the index, in
  // index order, whether or not they are in that list.
  if (start == end) return allEmojis;
  return index.matching(lowercased(text.tempSubStringBetween(start, end)));
}

}  // namespace lw
