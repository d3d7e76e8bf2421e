#pragma once
// Every emoji character and every country flag the locale can name, each with lowercase search
// words: the icon picker's grid and its search. Qt-free.

#include <string>
#include <string_view>
#include <vector>

namespace lw {

struct EmojiItem {
  std::string symbol;    // one scalar, or a flag's two regional indicators
  std::string keywords;  // lowercase words separated by single spaces
  bool operator==(const EmojiItem&) const = default;
};

class EmojiSearchIndex {
 public:
  // Built on first use with the process's locale, once, and kept unchanged.
  static const EmojiSearchIndex& shared();

  // Region names in the given ICU locale ("en", "de_DE"); tests build their own.
  explicit EmojiSearchIndex(const std::string& localeName);

  const std::vector<EmojiItem>& items() const { return items_; }
  std::vector<std::string> symbols() const;
  // Symbols whose keywords contain the (already lowercase) query anywhere, in index order.
  std::vector<std::string> matching(std::string_view query) const;

 private:
  std::vector<EmojiItem> items_;
};

// The grid's content for the search field's text: trimmed and lowercased, a blank text keeps
// `allEmojis`.
std::vector<std::string> filteredEmojis(std::string_view searchText, const std::vector<std::string>& allEmojis,
                                        const EmojiSearchIndex& index);

}  // namespace lw
