/*
 * Maps an application to the arguments that stand between its terminal program and a command.
 * applicationProgramName reduces a desktop entry's Exec line, or a plain path, to a file name;
 * terminalCommandPrefix looks that name up in a fixed table; takesTerminalCommand chains the two.
 * An entry that cannot be read becomes an empty name, which matches no row.
 */
#include "launch/terminal_table.h"

#include <filesystem>
#include <utility>

#include "model/application_info.h"
#include "platform/apps/desktop_entry.h"

namespace lw::launch {

namespace {

struct TerminalTableRow {
  std::string_view program;
  std::vector<std::string> prefix;
};

const std::vector<TerminalTableRow>& terminalTableRows() {
  // Each prefix makes the rest of the argument vector the command, run without a shell of the
  // terminal's own in between.
  static const std::vector<TerminalTableRow> rows = {
      {"gnome-terminal", {"--"}},   {"kgx", {"--"}},           {"ptyxis", {"--"}},     {"konsole", {"-e"}},
      {"xfce4-terminal", {"-x"}},   {"mate-terminal", {"-x"}}, {"lxterminal", {"-e"}}, {"tilix", {"-e"}},
      {"terminator", {"-x"}},       {"xterm", {"-e"}},         {"uxterm", {"-e"}},     {"urxvt", {"-e"}},
      {"rxvt-unicode", {"-e"}},     {"urxvtc", {"-e"}},        {"alacritty", {"-e"}},  {"kitty", {}},
      {"wezterm", {"start", "--"}},
  };
  return rows;
}

}  // namespace

std::optional<std::vector<std::string>> terminalCommandPrefix(std::string_view programName) {
  constexpr std::string_view wrapper = ".wrapper";
  // The suffix is cut before the lookup, so "xterm.wrapper" finds the "xterm" row.
  if (programName.ends_with(wrapper)) programName.remove_suffix(wrapper.size());
  // A match with nothing to insert, as for kitty, returns an engaged optional around an empty
  // vector, so callers must test has_value and not emptiness.
  for (const auto& row : terminalTableRows())
    if (row.program == programName) return row.prefix;
  return std::nullopt;
}

std::string applicationProgramName(const ApplicationInfo& application) {
  const std::filesystem::path path(application.path);
  if (path.extension() != ".desktop") return path.filename().string();
  auto entry = apps::readDesktopEntry(path, path.filename().string());
  if (!entry) return {};
  auto arguments = apps::splitExec(entry->exec);
  if (!arguments || arguments->empty()) return {};
  return std::filesystem::path(arguments->front()).filename().string();
}

bool takesTerminalCommand(const ApplicationInfo& application) {
  return terminalCommandPrefix(applicationProgramName(application)).has_value();
}

}  // namespace lw::launch
