#pragma once
// Small rules every launch step applies to outside text before it reaches a command: what counts
// as an absolute URL, as an environment variable name, and which shell runs the user's commands.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lw::launch {

// "scheme:rest" with an RFC 3986 scheme (a letter, then letters, digits, "+", "-", "."), something
// after the colon and no control characters. Such a text never begins with "-", so it cannot be
// taken for an option of the program it is handed to.
bool isAbsoluteUrlWithScheme(std::string_view url);

// [A-Za-z_][A-Za-z0-9_]*: a name every shell accepts in an assignment.
bool isValidVariableName(std::string_view name);

// An option's or credential's variable: its name in upper case with every space turned into "_".
// The result still has to pass isValidVariableName.
std::string environmentVariableKey(std::string_view name);

// The definitions of a .env text, in line order: lines split at every newline character (CR, LF,
// NEL, U+2028 …) and trimmed, blank lines and "#" comments skipped, split at the first "=" (lines
// without one skipped), key and value trimmed of Unicode white space, and the value stripped of the
// quote characters (' and ") at both of its ends. Keys are not checked.
std::vector<std::pair<std::string, std::string>> parseDotEnv(std::string_view text);

// A key a pasted KEY=VALUE block may define: letters, numbers and "_" in the Unicode sense, not
// starting with a number. Wider than isValidVariableName, which still decides at launch.
bool isPastableVariableKey(std::string_view key);

// ASCII letters in lower case, everything else as it is: how names are compared case-insensitively.
std::string asciiLowercased(std::string_view text);

// $SHELL when it is an absolute path to an executable file, else /bin/sh.
std::filesystem::path chooseShell(const std::optional<std::string>& shellVariable);

}  // namespace lw::launch
