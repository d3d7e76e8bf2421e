#pragma once
// The sync server password: "sync_password" in the application's config folder, beside the user
// defaults but never in them. It is written with mode 0600 and read only while it is the user's own
// regular file that no one else can read or write; anything else is refused (logged, never quoted).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace lw {

class SyncPasswordFile {
 public:
  static constexpr const char* kFileName = "sync_password";

  // None when there is no file or it is empty; an error when the file is refused.
  static Result<std::optional<std::string>> read(const std::filesystem::path& configFolder);
  // An empty password removes the file.
  static Result<void> write(const std::filesystem::path& configFolder, std::string_view password);
};

}  // namespace lw
