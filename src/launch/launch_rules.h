#pragma once
// Small rules every launch step applies to outside text before it reaches a command: what counts
// as an absolute URL, as an environment variable name, and which shell runs the user's commands.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lw::launch {

// "scheme:rest" with an RFC 3986 scheme (a letter, then letters, digits, "+", "-", "."), something
// after the colon and no control characters. Such a text never begins with "-", so it cannot be
// taken for an option of the program it is handed to.
bool isAbsoluteUrlWithScheme(std::string_view url);

// [A-Za-z_][A-Za-z0-9_]*: a name every shell accepts in an assignment.
bool isValidVariableName(std::string_view name);

// $SHELL when it is an absolute path to an executable file, else /bin/sh.
std::filesystem::path chooseShell(const std::optional<std::string>& shellVariable);

}  // namespace lw::launch
