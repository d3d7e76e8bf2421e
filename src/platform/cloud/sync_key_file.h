#pragma once
// The user's sync key: 256 random bits in "sync_key" in the data folder, made on first use. The file
// is created with mode 0600 and never replaced; a key file owned by someone else, open to group or
// others, or of the wrong length is refused (logged, never quoted), so no one can plant or read it.
// Other secrets of this computer (the sync state's) are kept the same way under their own name.

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace lw {

class SyncKeyFile {
 public:
  static constexpr const char* kFileName = "sync_key";

  // The key's 32 bytes, creating the file when there is none.
  static Result<std::string> loadOrCreate(const std::filesystem::path& dataFolder, const char* fileName = kFileName);
  // The key's 32 bytes; none when there is no file.
  static Result<std::optional<std::string>> load(const std::filesystem::path& dataFolder);
  // Files a key that came from elsewhere (32 bytes); fails when a key file exists already.
  static Result<void> store(const std::filesystem::path& dataFolder, const std::string& key);
};

}  // namespace lw
