#pragma once
// Text measured and cut in user-perceived characters (grapheme clusters): an emoji with its
// modifiers or a letter with its combining marks counts as one.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

class Graphemes {
 public:
  explicit Graphemes(std::string_view utf8);

  std::size_t count() const { return bounds_.empty() ? 0 : bounds_.size() - 1; }
  // The first / last n characters (all of them when n is larger).
  std::string prefix(std::size_t n) const;
  std::string suffix(std::size_t n) const;

 private:
  std::string slice(std::size_t from, std::size_t to) const;

  std::string text_;
  std::vector<std::size_t> bounds_;  // byte offsets of the cluster boundaries, first 0, last size
};

// Characters in the text.
inline std::size_t graphemeCount(std::string_view utf8) { return Graphemes(utf8).count(); }

}  // namespace lw
