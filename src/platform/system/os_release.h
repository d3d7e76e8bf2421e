#pragma once
// The operating system's identification from os-release(5).

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace lw::platform {

struct OsRelease {
  std::map<std::string, std::string> fields;  // NAME, VERSION_ID, PRETTY_NAME, ...

  std::string value(const std::string& key) const;
  // The leading integer of VERSION_ID ("12" → 12, "22.04" → 22); 0 when there is none.
  std::int64_t majorVersion() const;
};

// KEY=value lines; values may be quoted with '"' or '\'' and use backslash escapes inside double
// quotes. Comments, blank lines and malformed lines are skipped.
OsRelease parseOsRelease(std::string_view text);
// Reads `path`, else /etc/os-release, falling back to /usr/lib/os-release; empty when none.
OsRelease readOsRelease(const std::filesystem::path& path = {});

}  // namespace lw::platform
