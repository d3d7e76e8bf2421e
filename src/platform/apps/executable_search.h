#pragma once
// Looking a program up on a PATH value given as text (a tool's own environment, not ours).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lw::apps {

// The executable file `program` names in the folders of `pathValue` ("/usr/local/bin:/usr/bin");
// relative folders are skipped. Nothing when there is none.
std::optional<std::filesystem::path> findExecutableOnPath(std::string_view program, const std::string& pathValue);

}  // namespace lw::apps
