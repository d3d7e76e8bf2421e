/*
 * Checks and normalises text for a launch: URLs, variable names, .env definitions and the choice
 * of shell. The functions keep no state, and each checks only its own rule, so callers combine
 * them. For example, a key from parseDotEnv or environmentVariableKey still needs
 * isValidVariableName before use.
 */
#include "model/launch_rules.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "base/files.h"
#include "model/unicode_text.h"

namespace lw::launch {

namespace {
// Plain range tests, so the answer does not depend on the locale and bytes above 0x7F are never
// letters.
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isQuote(char c) { return c == '"' || c == '\''; }
}  // namespace

std::string asciiLowercased(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// "api key" becomes "API_KEY". Other characters pass unchanged, so "api-key" gives "API-KEY",
// which isValidVariableName then refuses.
std::string environmentVariableKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c == ' ')
      c = '_';
    else if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

std::vector<std::pair<std::string, std::string>> parseDotEnv(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  for (std::string_view piece : unicode::splitLines(text)) {
    const std::string line = unicode::trimmed(piece, true);
    if (line.empty() || line.front() == '#') continue;
    // Only the first "=" splits, so A=b=c defines A as "b=c". A line such as "=x" yields an empty
    // key.
    auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string value = unicode::trimmed(std::string_view(line).substr(equals + 1), false);
    // The ends are stripped independently and need not match: "a' gives a. Quotes inside the value
    // stay, and a value of nothing but quotes becomes empty. The view points into value, so it is
    // copied before value goes out of scope.
    std::string_view unquoted = value;
    while (!unquoted.empty() && isQuote(unquoted.front())) unquoted.remove_prefix(1);
    while (!unquoted.empty() && isQuote(unquoted.back())) unquoted.remove_suffix(1);
    // Repeated keys are all kept in line order, leaving it to the caller which one wins.
    out.emplace_back(unicode::trimmed(std::string_view(line).substr(0, equals), false), std::string(unquoted));
  }
  return out;
}

bool isPastableVariableKey(std::string_view key) {
  const auto* s = reinterpret_cast<const uint8_t*>(key.data());
  const auto length = static_cast<int32_t>(key.size());
  if (length == 0) return false;
  bool first = true;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
    // Numeric type covers more than decimal digits, so a key cannot begin with a character such as
    // "½" either.
    const bool isNumber = u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
    if (first && isNumber) return false;
    // A combining mark belongs to the letter before it ("e" + U+0301 is one letter).
    const bool isMark = !first && (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
    if (!(c == '_' || isNumber || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || isMark)) return false;
    first = false;
  }
  return true;
}

bool isAbsoluteUrlWithScheme(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == url.size()) return false;
  // The scheme loop below also accepts digits and "+", "-", "." so the first character needs this
  // stricter test of its own.
  if (!isAsciiLetter(url.front())) return false;
  for (char c : url.substr(0, colon))
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as below 0x20.
    // The cast lets them through.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

bool isValidVariableName(std::string_view name) {
  if (name.empty() || !(isAsciiLetter(name.front()) || name.front() == '_')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; });
}

std::filesystem::path chooseShell(const std::optional<std::string>& shellVariable) {
  if (shellVariable && !shellVariable->empty()) {
    std::filesystem::path shell(*shellVariable);
    // A bare name such as "zsh" is not looked up in PATH; it falls through to /bin/sh, as do an
    // unset and an empty variable.
    if (shell.is_absolute() && files::isExecutableFile(shell)) return shell;
  }
  return "/bin/sh";
}

}  // namespace lw::launch
