/*
 * Small stateless text rules for a launch: dotenv parsing, checks of URLs and variable names, and
 * the choice of shell. Letters, digits and blanks are compared as ASCII, so the locale has no
 * influence.
 */
#include "launch/launch_rules.h"

#include <algorithm>

#include "base/files.h"

namespace lw::launch {

namespace {
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool isQuote(char c) { return c == '"' || c == '\''; }
}  // namespace

std::string asciiLowercased(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Other characters stay, so the result need not be a valid name: "my api-key" gives "MY_API-KEY",
// which isValidVariableName() refuses.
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

// Pairs keep the order of the text, duplicates included. The first "=" splits a line: TOKEN =
// "a=b" gives TOKEN and a=b.
std::vector<std::pair<std::string, std::string>> parseDotEnv(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    // The last line may lack a newline; npos + 1 wraps to 0, which would read the same text
    // forever, so it is emptied instead.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    // Blanks go before the quotes do, so blanks inside the quotes survive.
    std::string_view value = trimmed(line.substr(equals + 1));
    while (!value.empty() && isQuote(value.front())) value.remove_prefix(1);
    while (!value.empty() && isQuote(value.back())) value.remove_suffix(1);
    out.emplace_back(std::string(trimmed(line.substr(0, equals))), std::string(value));
  }
  return out;
}

bool isAbsoluteUrlWithScheme(std::string_view url) {
  auto colon = url.find(':');
  // Something must stand on both sides of the colon: ":x" and "http:" fail, "mailto:a" passes.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == url.size()) return false;
  if (!isAsciiLetter(url.front())) return false;
  for (char c : url.substr(0, colon))
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as control
    // characters without this cast.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

bool isValidVariableName(std::string_view name) {
  if (name.empty() || !(isAsciiLetter(name.front()) || name.front() == '_')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; });
}

// An unset, empty, relative or non-executable value falls back to /bin/sh.
std::filesystem::path chooseShell(const std::optional<std::string>& shellVariable) {
  if (shellVariable && !shellVariable->empty()) {
    std::filesystem::path shell(*shellVariable);
    if (shell.is_absolute() && files::isExecutableFile(shell)) return shell;
  }
  return "/bin/sh";
}

}  // namespace lw::launch
