/*
 * Finds the grapheme boundaries of a UTF-8 text once, on construction, and answers counts and cuts
 * from them. The boundaries are byte offsets, so a cut is a plain substr between two of them and
 * never splits a cluster. For "e" followed by U+0301, three bytes, they are 0 and 3: one
 * character.
 */
#include "model/graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace lw {

Graphemes::Graphemes(std::string_view utf8) : text_(utf8) {
  UErrorCode status = U_ZERO_ERROR;
  // Over UTF-8 text the iterator's boundaries are byte offsets.
  UText* text = utext_openUTF8(nullptr, text_.data(), static_cast<int64_t>(text_.size()), &status);
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_SUCCESS(status) && it) {
    it->setText(text, status);
    if (U_SUCCESS(status))
      for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next())
        bounds_.push_back(static_cast<std::size_t>(b));
  }
  // The iterator works on the UText, so it is destroyed before the text is closed.
  it.reset();
  if (text) utext_close(text);
  if (bounds_.empty()) {
    // Without ICU's data every byte stands alone: never worse than a byte count.
    for (std::size_t i = 0; i <= text_.size(); ++i) bounds_.push_back(i);
  }
}

std::string Graphemes::prefix(std::size_t n) const { return slice(0, std::min(n, count())); }

// The clamp comes before the subtraction because the counts are unsigned and would wrap. With 5
// characters, n = 2 cuts from 3 to 5, and n = 9 cuts from 0 to 5.
std::string Graphemes::suffix(std::size_t n) const { return slice(count() - std::min(n, count()), count()); }

std::string Graphemes::slice(std::size_t from, std::size_t to) const {
  if (bounds_.empty()) return {};
  return text_.substr(bounds_[from], bounds_[to] - bounds_[from]);
}

}  // namespace lw
