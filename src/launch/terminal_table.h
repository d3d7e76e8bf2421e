#pragma once
// The one table of terminals that take a command: by the file name of the program their desktop
// entry starts, what goes between that program and the command. The launch runs a workspace's
// commands through it, and the editor offers a "Startup Command" to exactly these terminals.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

struct ApplicationInfo;

namespace launch {

// What goes between the terminal's program and the command; nothing for a program that is not a
// terminal of the table. Debian's "<terminal>.wrapper" programs answer as the terminal they wrap.
std::optional<std::vector<std::string>> terminalCommandPrefix(std::string_view programName);

// The file name of the program an application starts: its desktop file's Exec program, else the
// file name of its path. Empty when its desktop file cannot be read.
std::string applicationProgramName(const ApplicationInfo& application);

// Whether the application is a terminal of the table.
bool takesTerminalCommand(const ApplicationInfo& application);

}  // namespace launch
}  // namespace lw
