#pragma once
// Folders that a workspace opens, and the workspace's terminal settings.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_fwd.h"
#include "model/hashing.h"

namespace lw {

struct FolderItem {
  Uuid id;
  std::string name;  // may be empty or a path
  std::string path;
  bool isEnabled = true;
  bool openInFileManager = true;  // opened in a file-manager window on launch when enabled too
  std::optional<Rect> savedWindowFrame;

  // The name shown: the given name, unless it is blank, the path itself, the folder's display
  // name, or holds a "/"; then the folder's last path component.
  std::string displayName() const;

  static FolderItem fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const FolderItem&) const = default;
};

enum class ShellType { bash, zsh, fish, sh };

struct TerminalSettings {
  ShellType shellType = ShellType::zsh;
  std::optional<std::string> envFilePath;
  std::optional<std::string> awsProfile;
  std::vector<std::string> customCommands;

  static TerminalSettings fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const TerminalSettings&) const = default;
};

}  // namespace lw

template <>
struct lw::json::EnumTexts<lw::ShellType> {
  static constexpr std::array<std::pair<lw::ShellType, std::string_view>, 4> entries{{
      {lw::ShellType::bash, "bash"},
      {lw::ShellType::zsh, "zsh"},
      {lw::ShellType::fish, "fish"},
      {lw::ShellType::sh, "sh"},
  }};
};
