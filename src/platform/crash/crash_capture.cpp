/*
 * Handles crash reports outside the signal handler: it formats the tags that go into a report,
 * finds the report files left in a directory and parses their text. A report is a header line
 * followed by lines of a key, a blank and a value. Parsing skips unknown keys, but needs the
 * header and a readable signal number.
 */
#include "platform/crash/crash_capture.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <system_error>

namespace lw::platform {
namespace {

// A line break in a tag would start a false report line, and "=" in a key would move the split
// that the parser makes at the first "=". The key "a=b" with the value "c=d" becomes "a b=c=d" and
// parses as "a b" and "c=d".
std::string flatten(std::string text, bool isKey) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || (isKey && c == '=')) c = ' ';
  return text;
}

template <class T>
bool number(std::string_view text, T& out, int base = 10) {
  if (base == 16 && text.starts_with("0x")) text.remove_prefix(2);
  // The whole text must be a number. With "12x" the result is false, yet `out` already holds 12.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string formatCrashTags(const std::map<std::string, std::string>& tags, std::size_t limit) {
  std::string out;
  for (const auto& [key, value] : tags) {
    std::string line = "tag " + flatten(key, true) + "=" + flatten(value, false) + "\n";
    // The first line that does not fit ends the block, so the tags kept are the first ones in key
    // order.
    if (out.size() + line.size() > limit) break;
    out += line;
  }
  return out;
}

std::optional<CrashFileReport> parseCrashFile(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  if (!std::getline(in, line) || line != "larchwise-crash 1") return std::nullopt;
  CrashFileReport report;
  bool sawSignal = false;
  while (std::getline(in, line)) {
    auto space = line.find(' ');
    if (space == std::string::npos) continue;
    // Both views point into `line` and last until the next getline, so the report takes copies.
    std::string_view key(line.data(), space);
    std::string_view value(line.data() + space + 1, line.size() - space - 1);
    if (key == "signal") {
      sawSignal = number(value, report.signal);
    } else if (key == "name") {
      report.signalName = value;
    } else if (key == "code") {
      (void)number(value, report.code);
    } else if (key == "address") {
      (void)number(value, report.address, 16);
    } else if (key == "pid") {
      (void)number(value, report.pid);
    } else if (key == "time") {
      (void)number(value, report.unixTime);
    } else if (key == "tag") {
      auto eq = value.find('=');
      if (eq != std::string_view::npos) report.tags[std::string(value.substr(0, eq))] = value.substr(eq + 1);
    } else if (key == "frame") {
      std::uint64_t frame = 0;
      if (number(value, frame, 16)) report.frames.push_back(frame);
    }
  }
  if (!sawSignal) return std::nullopt;
  return report;
}

std::vector<std::filesystem::path> pendingCrashFiles(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename().string();
    if (name.starts_with(kCrashFilePrefix) && name.ends_with(kCrashFileExtension) && it->is_regular_file(ec))
      out.push_back(it->path());
  }
  // Directory iteration has no set order.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace lw::platform
