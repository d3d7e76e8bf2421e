/*
 * Parses os-release text into a key/value map and answers lookups from it. readOsRelease() picks
 * the file and hands its text to parseOsRelease(), which skips bad lines one by one instead of
 * failing. A missing file, a missing key and an empty value all read as an empty string through
 * value().
 */
#include "platform/system/os_release.h"

#include <cctype>
#include <sstream>

#include "base/files.h"

namespace lw::platform {

std::string OsRelease::value(const std::string& key) const {
  auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

std::int64_t OsRelease::majorVersion() const {
  const std::string version = value("VERSION_ID");
  std::int64_t major = 0;
  std::size_t i = 0;
  // Stopping after nine digits keeps the number small; a version that starts with a non-digit
  // gives 0.
  for (; i < version.size() && std::isdigit(static_cast<unsigned char>(version[i])) && i < 9; ++i)
    major = major * 10 + (version[i] - '0');
  return i == 0 ? 0 : major;
}

OsRelease parseOsRelease(std::string_view text) {
  OsRelease release;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos || eq == 0) continue;
    const std::string key = line.substr(0, eq);
    bool validKey = true;
    for (char c : key) validKey = validKey && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!validKey) continue;
    std::string raw = line.substr(eq + 1);
    while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back()))) raw.pop_back();
    std::string value;
    if (!raw.empty() && (raw[0] == '"' || raw[0] == '\'')) {
      const char quote = raw[0];
      if (raw.size() < 2 || raw.back() != quote) continue;
      for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
        // The bound leaves the closing quote alone: "a\"b" gives a"b, while a backslash right
        // before the closing quote stays as text.
        if (quote == '"' && raw[i] == '\\' && i + 2 < raw.size()) ++i;
        value += raw[i];
      }
    } else {
      value = raw;
    }
    // A repeated key keeps its last value.
    release.fields[key] = value;
  }
  return release;
}

OsRelease readOsRelease(const std::filesystem::path& path) {
  const std::filesystem::path candidates[] = {path, "/etc/os-release", "/usr/lib/os-release"};
  for (const auto& candidate : candidates) {
    if (candidate.empty()) continue;
    // The first file that can be read wins, even if it parses to no fields.
    if (auto text = files::readWholeFile(candidate, std::size_t{64} << 10)) return parseOsRelease(text.value());
    if (!path.empty()) break;  // an explicit file stands alone
  }
  return {};
}

}  // namespace lw::platform
