#pragma once
// One application's desktop file (freedesktop Desktop Entry): the keys the apps layer reads.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw::apps {

struct DesktopEntry {
  std::string id;              // desktop-file id, e.g. "org.gnome.Nautilus.desktop"
  std::filesystem::path path;  // the file it was read from
  std::string name;            // Name, localised when a matching Name[locale] exists
  std::string exec;            // Exec, string escapes resolved (Exec quoting still in place)
  std::string icon;            // Icon: a theme icon name or an absolute path; may be empty
  std::string tryExec;         // TryExec; may be empty
  bool noDisplay = false;
  bool hidden = false;           // "deleted": masks entries of the same id in later folders
  bool autostartEnabled = true;  // false only for X-GNOME-Autostart-enabled=false
  std::string startupWMClass;

  // The id without ".desktop": the application's freedesktop id.
  std::string appId() const;

  bool operator==(const DesktopEntry&) const = default;
};

// Parses the [Desktop Entry] group of a desktop file. Keys of other groups, comments and unknown
// keys are ignored. `locale` is a POSIX locale name ("de_DE.UTF-8@euro"), or empty for the
// unlocalised values. Nothing results unless the group exists with Type=Application and a Name.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, std::string_view locale = {});

// Reads and parses one file; nothing when it cannot be read or is not an application entry.
std::optional<DesktopEntry> readDesktopEntry(const std::filesystem::path& path, std::string id,
                                             std::string_view locale = {});

// Splits an Exec value into its arguments by the quoting rules of desktop files. Field codes
// (%u, %F, ...) stay as arguments of their own for the caller to expand. Nothing when the
// quoting is broken.
std::optional<std::vector<std::string>> splitExec(std::string_view exec);

// One argument as it is written into an Exec value of a file: quoted, with the characters that
// quoting reserves escaped, "%" doubled, and then the file's string escapes applied. `splitExec`
// after reading gives the argument back (with "%%" for the field-code expansion to undo).
std::string quoteExecArgument(std::string_view argument);

}  // namespace lw::apps
