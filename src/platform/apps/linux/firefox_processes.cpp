/*
 * Finds main Firefox processes by walking a proc folder and dropping every entry that fails a
 * test. The tests run in order: a numeric name, the owner, the executable's name, the command line
 * and, if a display is given, the DISPLAY in the process's environment. A process may end at any
 * moment during the walk, so a file or link that cannot be read just means the entry is skipped.
 */
#include "platform/apps/linux/firefox_processes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "base/files.h"

namespace lw::platform {

namespace fs = std::filesystem;

namespace {

bool isFirefoxExecutable(std::string name) {
  // An executable replaced by an update still runs under its old name.
  constexpr std::string_view deleted = " (deleted)";
  // The suffix is cut first, so "firefox (deleted)" compares as "firefox".
  if (name.size() > deleted.size() && name.ends_with(deleted)) name.resize(name.size() - deleted.size());
  static constexpr std::array<std::string_view, 3> names = {"firefox", "firefox-esr", "firefox-bin"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Helpers rewrite their command line into one space-separated text, so both separators count.
bool isHelperCommandLine(const std::string& cmdline) {
  // The length is given explicitly; without it the string would end at the NUL and hold only the
  // space.
  static const std::string separators(" \0", 2);
  std::size_t start = 0;
  while (start < cmdline.size()) {
    std::size_t end = cmdline.find_first_of(separators, start);
    if (end == std::string::npos) end = cmdline.size();
    std::string_view arg(cmdline.data() + start, end - start);
    if (arg == "-contentproc" || arg == "-forkserver") return true;
    start = end + 1;
  }
  return false;
}

// The DISPLAY the process was started with; none when it had none or cannot be read.
std::optional<std::string> startedDisplay(const fs::path& processFolder) {
  auto environment = files::readWholeFile(processFolder / "environ");
  if (!environment) return std::nullopt;
  const std::string& text = environment.value();
  constexpr std::string_view key = "DISPLAY=";
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    std::string_view entry(text.data() + start, end - start);
    // The key must begin the entry, so WAYLAND_DISPLAY=wayland-0 does not match.
    if (entry.starts_with(key)) return std::string(entry.substr(key.size()));
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

bool sameXDisplay(const std::string& a, const std::string& b) {
  // Splits a name into host and display number: "unix:0.0" and ":0" both become an empty host and
  // "0", so they are equal. A name without a colon or a number gives nothing and equals no other,
  // not even itself.
  auto parts = [](const std::string& name) -> std::optional<std::pair<std::string, std::string>> {
    auto colon = name.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string host = name.substr(0, colon);
    if (host == "unix" || host == "localhost") host.clear();
    std::string number = name.substr(colon + 1);
    // Without a dot find returns npos, and substr then keeps the whole number.
    number = number.substr(0, number.find('.'));
    if (number.empty()) return std::nullopt;
    return std::pair{host, number};
  };
  auto left = parts(a), right = parts(b);
  return left && right && *left == *right;
}

std::vector<std::int32_t> runningFirefoxMainProcesses(const fs::path& procRoot,
                                                      const std::optional<std::string>& display) {
  std::vector<std::int32_t> out;
  std::error_code ec;
  // The error_code forms keep the walk from throwing; an error ends it with what was found so far.
  for (fs::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    struct stat st {};
    if (::stat(it->path().c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
    std::error_code linkError;
    fs::path exe = fs::read_symlink(it->path() / "exe", linkError);
    if (linkError || !isFirefoxExecutable(exe.filename().string())) continue;
    auto cmdline = files::readWholeFile(it->path() / "cmdline");
    if (!cmdline || isHelperCommandLine(cmdline.value())) continue;
    if (display) {
      auto own = startedDisplay(it->path());
      // With a display asked for, a process whose own DISPLAY is unknown is left out.
      if (!own || !sameXDisplay(*own, *display)) continue;
    }
    long pid = std::stol(name);
    if (pid > 0 && pid <= INT32_MAX) out.push_back(static_cast<std::int32_t>(pid));
  }
  // Directory order is unspecified; sorting makes results comparable between calls.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace lw::platform
