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
  if (name.size() > deleted.size() && name.ends_with(deleted)) name.resize(name.size() - deleted.size());
  static constexpr std::array<std::string_view, 3> names = {"firefox", "firefox-esr", "firefox-bin"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Helpers rewrite their command line into one space-separated text, so both separators count.
bool isHelperCommandLine(const std::string& cmdline) {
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

}  // namespace

std::vector<std::int32_t> runningFirefoxMainProcesses(const fs::path& procRoot) {
  std::vector<std::int32_t> out;
  std::error_code ec;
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
    long pid = std::stol(name);
    if (pid > 0 && pid <= INT32_MAX) out.push_back(static_cast<std::int32_t>(pid));
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace lw::platform
