#pragma once
// The tiling engine's settings file: every exported setting and every shortcut, written as
// pretty-printed JSON with sorted keys and read back. "appIdentity" keeps the engine's identifier so
// files travel between machines; "version" is the build number.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/observers.h"
#include "geometry/typed_settings.h"
#include "geometry/window_action.h"

namespace lw {

class Defaults;
class NotificationCenter;
class Settings;
class ShortcutBinder;
class WindowCalculationFactory;

struct Config {
  static constexpr const char* kAppIdentity = "com.vaspreth.Tilvane";

  std::string appIdentity;
  std::string version;
  std::map<std::string, Shortcut> shortcuts;
  std::map<std::string, CodableDefault> defaults;

  // The action shortcuts as bound now, the todo shortcuts as stored, every exported setting.
  static std::optional<std::string> exportString(const Defaults& defaults, const Settings& settings,
                                                 const ShortcutBinder& binder);
  // Applies the file, or on any failure nothing; posts "configImported" after an applied file.
  static bool importFile(const std::filesystem::path& file, Defaults& defaults, Settings& settings,
                         NotificationCenter& center);
  // None on any error: not JSON, a missing member, a wrong type.
  static std::optional<Config> fromJSONString(std::string_view text);

  std::string toJSONString() const;
};

// Some calculations take their settings once, when built: the engine's table is built again after
// every import, so imported values count at once.
[[nodiscard]] Subscription rebuildAfterImport(WindowCalculationFactory& calculations, NotificationCenter& center);

}  // namespace lw
