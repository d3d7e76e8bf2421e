/*
 * Locates the folder through which the host and the application exchange JSON files, prepares it,
 * and reads and writes those files. The path builders are pure; prepareBridgeFolder() has to
 * succeed before anything is written, because writeJsonFile() creates its temporary file in the
 * target's folder and does not make the folder itself. Failures come back as false or an empty
 * optional. The session id made here tells one host run from another, and isUuidText() checks the
 * ids of incoming requests.
 */
#include "host/bridge_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>

#include "host/framing.h"

namespace lwhost {

BridgePaths BridgePaths::forBrowser(const fs::path& home, std::int32_t browserPID) {
  BridgePaths p;
  p.root = home / ".cache" / "larchwise" / "FirefoxBridge" / std::to_string(browserPID);
  p.marker = p.root / "connection.json";
  p.request = p.root / "request.json";
  p.response = p.root / "response.json";
  return p;
}

// Browser 812 with host 907 gets the folder "812-907", a sibling of the "812" that forBrowser()
// would name. The three file paths must be set again because forBrowser() derived them from the
// other root.
BridgePaths BridgePaths::forChromiumHost(const fs::path& home, std::int32_t browserPID, std::int32_t hostPID) {
  BridgePaths p = forBrowser(home, browserPID);
  p.root = p.root.parent_path() / (std::to_string(browserPID) + "-" + std::to_string(hostPID));
  p.marker = p.root / "connection.json";
  p.request = p.root / "request.json";
  p.response = p.root / "response.json";
  p.ownFolder = true;
  return p;
}

fs::path homeFolder() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

bool prepareBridgeFolder(const fs::path& root) {
  if (root.empty() || !root.is_absolute()) return false;
  fs::path partial;
  // Each prefix is created in turn, starting with "/". EEXIST is accepted here even if the name is
  // not a folder; the type check comes in the walk below.
  for (const auto& part : root) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // Trusted from the application's cache folder down (<cache>/larchwise/FirefoxBridge/<pid>): each a
  // real folder, not a link, of this user and writable by no one else, so nobody can swap a part.
  fs::path top = root.parent_path().parent_path();
  // Walks upwards from root and ends after checking top, two levels above it. lstat() does not
  // follow links, so a link in one of these places fails S_ISDIR.
  for (fs::path folder = root;; folder = folder.parent_path()) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
    if (folder == top || folder == folder.parent_path()) return true;
  }
}

bool writeJsonFile(const fs::path& path, const nlohmann::json& object) {
  std::string text;
  // dump() throws when a string is not valid UTF-8; that becomes false before a file exists.
  try {
    text = object.dump();
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  // The temporary file sits beside its target because rename() replaces atomically only within one
  // file system. mkostemp() writes the chosen name over the X's in this buffer.
  std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  // mkostemp creates the file 0600, so the data is never readable by others, not even briefly.
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // A failing close() can report a late write error, so it also keeps the old target in place.
  if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

std::optional<nlohmann::json> readJsonObject(const fs::path& path) {
  // Never a link, and never a wait: a FIFO in our folder would hold the heartbeat in open().
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kMaxMessageBytes)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Checked again while reading, since the file may grow after fstat() reported its size.
    if (n < 0 || text.size() + static_cast<std::size_t>(n) > kMaxMessageBytes) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return parseObject(text);
}

std::string newSessionId() {
  std::random_device device;
  std::array<unsigned char, 16> b{};
  for (auto& v : b) v = static_cast<unsigned char>(device());
  // Sets the version 4 and variant bits: 0x9C in byte 6 becomes 0x4C, and 0xFF in byte 8 becomes
  // 0xBF.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < b.size(); ++i) {
    // Dashes before these bytes land at text positions 8, 13, 18 and 23, the ones isUuidText()
    // expects.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(digits[b[i] >> 4]);
    out.push_back(digits[b[i] & 0xF]);
  }
  return out;
}

bool isUuidText(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

}  // namespace lwhost
