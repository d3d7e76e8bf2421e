#pragma once
// What every fuzz target shares: the input as text, and a private folder for the formats that are
// read from files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/files.h"

namespace lw::fuzz {

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// One folder for the whole run, emptied before each input.
inline const std::filesystem::path& scratchFolder() {
  static const std::filesystem::path folder = files::makeTemporaryDirectory("larchwise-fuzz");
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    std::filesystem::remove_all(entry.path(), ec);
  return folder;
}

}  // namespace lw::fuzz
