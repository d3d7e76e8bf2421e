#include "launch/launch_rules.h"

#include <algorithm>

namespace lw::launch {

namespace {
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool isAbsoluteUrlWithScheme(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == url.size()) return false;
  if (!isAsciiLetter(url.front())) return false;
  for (char c : url.substr(0, colon))
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

bool isValidVariableName(std::string_view name) {
  if (name.empty() || !(isAsciiLetter(name.front()) || name.front() == '_')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; });
}

std::filesystem::path chooseShell(const std::optional<std::string>& shellVariable) {
  namespace fs = std::filesystem;
  if (shellVariable && !shellVariable->empty()) {
    fs::path shell(*shellVariable);
    std::error_code ec;
    auto status = fs::status(shell, ec);
    constexpr auto anyExec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    if (!ec && shell.is_absolute() && fs::is_regular_file(status) &&
        (status.permissions() & anyExec) != fs::perms::none)
      return shell;
  }
  return "/bin/sh";
}

}  // namespace lw::launch
