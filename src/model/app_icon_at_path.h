#pragma once
// The icon an application's desktop file names, for views that hold only the application's path.

#include <filesystem>
#include <optional>
#include <string_view>

#include "model/browser_type.h"

namespace lw {

// None for an executable, an unreadable file or an entry without an icon.
std::optional<AppIcon> appIconAtPath(const std::filesystem::path& path, std::string_view locale = {});

}  // namespace lw
