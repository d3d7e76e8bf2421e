#pragma once
// The application's main string table: texts looked up by key with their English default (a key
// the table lacks gives the default), and the format placeholders the texts use: "%@" (text),
// "%d" and "%lld" (numbers), positional "%1$d", "%2$@", and "%%".

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lw {

class StringTable {
 public:
  using Translations = std::map<std::string, std::string, std::less<>>;  // key → translated text

  StringTable() = default;
  explicit StringTable(Translations translations) : translations_(std::move(translations)) {}

  // `comment` is the translator's note; it never changes the text.
  std::string text(std::string_view key, std::string_view englishDefault, std::string_view comment = {}) const;

 private:
  Translations translations_;
};

using FormatArgument = std::variant<std::string, std::int64_t>;

// Placeholders without a position take the arguments in order; a placeholder whose argument is
// missing gives nothing. A number for "%@" is written in decimal, a text for "%d" as it is.
std::string formatString(std::string_view format, const std::vector<FormatArgument>& arguments);

}  // namespace lw
