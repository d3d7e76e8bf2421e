#pragma once
// Applications of a workspace and their typed launch options, and the short texts shown for an
// option's value.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_fwd.h"
#include "model/arrangement.h"
#include "model/hashing.h"

namespace lw {

// The kind of value an option holds; stored by the case name.
enum class AppOptionType { folder, file, textField, secretField, terminalCommand, deeplink, dropdown };

// One launch option, environment variable or credential.
struct AppOption {
  Uuid id;
  std::string name;  // may be empty
  AppOptionType type = AppOptionType::textField;
  std::string value;  // may be empty
  bool isEnabled = true;

  static AppOption fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const AppOption&) const = default;
};

inline constexpr std::string_view kAnyMonitor = "Any Monitor";

// One application of a workspace. Saved window position, size and frames are this machine's.
struct ApplicationInfo {
  Uuid id = Uuid::random();
  std::string name;
  std::string path;  // the application's desktop file (or executable, where it has none)
  bool isEnabled = true;
  std::vector<AppOption> customOptions;
  WindowArrangement windowArrangement = WindowArrangement::none;
  std::string preferredMonitor{kAnyMonitor};
  std::optional<std::int64_t> preferredDesktop;
  std::optional<Point> savedWindowPosition;
  std::optional<Size> savedWindowSize;
  std::optional<std::vector<Rect>> savedWindowFrames;
  bool desktopWasUserAssigned = false;
  bool monitorWasUserAssigned = false;

  // Gives a terminal that takes a command (the launch's terminal table answers that) an empty,
  // enabled "Startup Command" option unless it already has a terminal-command option. Called on
  // freshly made entries, never on entries read from files.
  void ensureStartupCommandOption(bool takesTerminalCommand);

  static ApplicationInfo fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const ApplicationInfo&) const = default;
};

// Folder names shown with their parent in folder display names.
extern const std::array<std::string_view, 8> developerFolderNames;

// The short text shown for an option's value.
std::string displayValue(std::string_view value, AppOptionType type);

// The name shown for a folder: "Home (~)", "Desktop/Notes", "~/Music/Live", "Applications/Utilities",
// "Projects/site", or its last path component. `home` is the user's home folder.
std::string folderDisplayName(std::string_view path, std::string_view home);
// The same for the current user's home folder.
std::string folderDisplayName(std::string_view path);

// The short form of a link: "Slack deeplink", "Obsidian: vault=notes", "Myapp: b", or the text
// itself; lengths count user-perceived characters.
std::string deeplinkDisplayText(std::string_view text);

}  // namespace lw

template <>
struct lw::json::EnumTexts<lw::AppOptionType> {
  using E = lw::AppOptionType;
  static constexpr std::array<std::pair<E, std::string_view>, 7> entries{{
      {E::folder, "folder"},
      {E::file, "file"},
      {E::textField, "textField"},
      {E::secretField, "secretField"},
      {E::terminalCommand, "terminalCommand"},
      {E::deeplink, "deeplink"},
      {E::dropdown, "dropdown"},
  }};
};
