/*
 * Collects profile names from the section headers of two AWS files and merges them into one sorted
 * list. Each file is located through its environment variable or a default under the home folder,
 * read whole, checked as UTF-8, split into lines and matched against a header pattern. A file that
 * fails any of these steps adds no names, and the other one is still used. The final merge
 * compares names in NFC form but returns them as they were spelled.
 */
#include "store/aws_profile_support.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "base/files.h"
#include "base/utf8.h"
#include "model/unicode_text.h"

namespace lw {

namespace {

// An empty variable counts as unset. With home /home/user, "~/aws/config" gives
// /home/user/aws/config; any other value, "~other/config" or a relative path included, is returned
// untouched.
std::string resolvePath(const std::filesystem::path& home, const AWSProfileSupport::Environment& env,
                        const char* variable, const char* fallback) {
  auto it = env.find(variable);
  if (it == env.end() || it->second.empty()) return (home / fallback).string();
  const std::string& value = it->second;
  if (value == "~") return home.string();
  // The slash is dropped along with the tilde, because joining a path that starts with "/" would
  // discard the home folder.
  if (value.starts_with("~/")) return (home / value.substr(2)).string();
  return value;
}

bool isNewline(UChar c) {
  return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Spaces and tabs in the Unicode sense: space separators and U+0009.
bool isBlank(UChar32 c) { return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR; }

// Moves by whole code points, since a character outside the basic plane takes two UTF-16 units and
// must not be split. end is exclusive, and text made only of blanks gives an empty string.
icu::UnicodeString trimmedBlanks(const icu::UnicodeString& s) {
  int32_t start = 0;
  int32_t end = s.length();
  while (start < end && isBlank(s.char32At(start))) start = s.moveIndex32(start, 1);
  while (end > start) {
    int32_t prev = s.moveIndex32(end, -1);
    if (!isBlank(s.char32At(prev))) break;
    end = prev;
  }
  return icu::UnicodeString(s, start, end - start);
}

// The compiled pattern is shared by all calls and built on first use, under call_once so that
// threads cannot build it twice. Each parse makes its own matcher, which is where the changing
// state lives. The pattern wants a bracketed, non-empty name with nothing but white space around
// the brackets, so "[dev] # note" is no header.
const icu::RegexPattern& sectionHeaderRegex() {
  static std::unique_ptr<icu::RegexPattern> pattern;
  static std::once_flag once;
  std::call_once(once, [] {
    UErrorCode status = U_ZERO_ERROR;
    pattern.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(R"(^\s*\[([^\]]+)\]\s*$)"), 0, status));
  });
  return *pattern;
}

std::string toUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// Far beyond any real AWS file; a larger one is not read at all.
constexpr std::size_t kAwsFileLimit = 4 << 20;

void addNamesFromFile(const std::string& path, bool isConfigFile, std::vector<std::string>& names) {
  // Regular files only: a FIFO or device there must not hold up the editor.
  auto data = files::readWholeFile(path, kAwsFileLimit);
  if (!data) return;
  std::string_view text = data.value();
  if (!utf8::isValid(text)) return;
  // A byte order mark is not white space to the pattern, so leaving it in would hide a header on
  // the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (const auto& name : AWSProfileSupport::parseProfileNames(text, isConfigFile)) names.push_back(name);
}

}  // namespace

std::string AWSProfileSupport::configFilePath(const std::filesystem::path& home, const Environment& environment) {
  return resolvePath(home, environment, "AWS_CONFIG_FILE", ".aws/config");
}

std::string AWSProfileSupport::credentialsFilePath(const std::filesystem::path& home, const Environment& environment) {
  return resolvePath(home, environment, "AWS_SHARED_CREDENTIALS_FILE", ".aws/credentials");
}

std::set<std::string> AWSProfileSupport::parseProfileNames(std::string_view content, bool isConfigFile) {
  std::set<std::string> names;
  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(content.data(), static_cast<int32_t>(content.size())));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(sectionHeaderRegex().matcher(status));
  if (U_FAILURE(status)) return names;

  auto handleLine = [&](const icu::UnicodeString& line) {
    UErrorCode s = U_ZERO_ERROR;
    // ICU's matcher refers to the line without copying it, so each call resets it first and reads
    // its groups before the line goes away.
    matcher->reset(line);
    if (!matcher->find(s) || U_FAILURE(s)) return;
    icu::UnicodeString name = trimmedBlanks(matcher->group(1, s));
    if (U_FAILURE(s) || name.isEmpty()) return;
    if (!isConfigFile) {
      names.insert(toUtf8(name));
      return;
    }
    static const icu::UnicodeString kDefault = icu::UnicodeString::fromUTF8("default");
    static const icu::UnicodeString kPrefix = icu::UnicodeString::fromUTF8("profile ");
    // The bare name has to match in full. "[profile default]" takes the other branch and ends up
    // as the same "default", which the set merges.
    if (name == kDefault) {
      names.insert("default");
    } else if (name.startsWith(kPrefix)) {
      // The name may have extra blanks in front: "[profile   dev]" gives "dev". Other kinds of
      // section, such as "[sso-session dev]", lack the prefix and are passed over.
      icu::UnicodeString rest = trimmedBlanks(icu::UnicodeString(name, kPrefix.length()));
      if (!rest.isEmpty()) names.insert(toUtf8(rest));
    }
  };

  int32_t start = 0;
  for (int32_t i = 0; i < text.length(); ++i) {
    // A carriage return followed by a line feed ends two lines, the second of them empty; an empty
    // line matches no header, so this costs nothing.
    if (isNewline(text.charAt(i))) {
      handleLine(icu::UnicodeString(text, start, i - start));
      start = i + 1;
    }
  }
  // The last line may have no line break after it, so the remainder is handled here.
  handleLine(icu::UnicodeString(text, start));
  (void)status;
  return names;
}

std::vector<std::string> AWSProfileSupport::listProfileNames(const std::filesystem::path& home,
                                                             const Environment& environment) {
  std::vector<std::string> found;
  // The config file goes first, and the stable sort below keeps that order among equal keys, so
  // its spelling wins when both files hold the same name.
  addNamesFromFile(configFilePath(home, environment), true, found);
  addNamesFromFile(credentialsFilePath(home, environment), false, found);

  // Canonically equivalent spellings are one name; order by code point of the composed form.
  std::vector<std::pair<std::string, std::string>> keyed;
  // nfc reads the name before it is moved from, because std::move is only a cast and the move
  // itself happens inside emplace_back.
  for (auto& name : found) keyed.emplace_back(unicode::nfc(name), std::move(name));
  // Comparing UTF-8 bytes gives code point order. An "é" written as one character and one written
  // as "e" plus a combining accent have equal keys and end up side by side.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  // Only the spelling is moved out; the key stays intact for comparison with the next entry.
  for (std::size_t i = 0; i < keyed.size(); ++i)
    if (i == 0 || keyed[i].first != keyed[i - 1].first) out.push_back(std::move(keyed[i].second));
  return out;
}

}  // namespace lw
