#pragma once
// The running window manager's own edge tiling, read and switched through its settings tool:
// Mutter (gsettings, org.gnome.mutter edge-tiling), xfwm4 (xfconf-query, /general/tile_on_move) and
// KWin (kreadconfig/kwriteconfig, kwinrc [Windows] ElectricBorderTiling, ElectricBorderMaximize).
// The desktop is told by XDG_CURRENT_DESKTOP; another desktop has no tiling to ask about.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tiling-extras/tiling_conflict_check.h"

namespace lw {

namespace platform {
class ProcessRunner;
}

class WindowManagerTilingPrefs final : public PlatformTilingPrefs {
 public:
  enum class Manager { mutter, xfwm4, kwin };

  // `environment` gives XDG_CURRENT_DESKTOP and the PATH the tools are looked up in.
  WindowManagerTilingPrefs(platform::ProcessRunner& runner, std::map<std::string, std::string> environment);

  std::optional<Manager> manager() const { return manager_; }
  // Each of these managers tiles at the side edges and fills the screen at the top edge, as the
  // newest platform version the check knows does: that version stands for "both kinds of tiling".
  std::optional<PlatformVersion> version() const override;
  // Outer none: the setting cannot be read (no such tool, no such key, or no equivalent: the
  // Option-key accelerator has none); inner none: the key is unset, so the manager's default (on).
  std::optional<std::optional<bool>> value(const std::string& key) const override;
  void setValue(const std::string& key, bool value) override;

 private:
  struct Setting {
    std::vector<std::string> read;   // the command, without the tool's path
    std::vector<std::string> write;  // followed by "true" or "false"
    std::string readTool, writeTool;
  };
  std::optional<Setting> settingFor(const std::string& key) const;
  std::optional<std::string> toolPath(const std::string& name) const;

  platform::ProcessRunner& runner_;
  std::map<std::string, std::string> environment_;
  std::optional<Manager> manager_;
};

}  // namespace lw
