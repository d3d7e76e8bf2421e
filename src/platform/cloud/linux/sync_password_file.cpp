/*
 * Reads and writes the sync password as a private file of its own in the config folder. A missing
 * file and an empty one both read as no password, and writing an empty password removes the file,
 * so the two directions agree. A file that cannot be opened or fails the checks is an error,
 * logged with its reason.
 */
#include "platform/cloud/sync_password_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/files.h"
#include "base/log.h"

namespace lw {

namespace {

constexpr std::size_t kMaxPasswordBytes = 4096;

Error refusedPasswordFile(const std::filesystem::path& path, const std::string& why) {
  std::string message = "Sync password file " + path.string() + " refused: " + why;
  log::event("\u274C", "Sync", message);
  return Error{message};
}

}  // namespace

Result<std::optional<std::string>> SyncPasswordFile::read(const std::filesystem::path& configFolder) {
  std::filesystem::path path = configFolder / kFileName;
  // O_NONBLOCK keeps open from hanging when the path is a FIFO with no writer; the S_ISREG check
  // then turns it away.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return refusedPasswordFile(path, std::strerror(errno));
  }
  struct stat info {};
  // Doubles as the failure flag: once it is set, reading is skipped or ended, and both paths meet
  // at the single close.
  std::string why;
  if (::fstat(fd, &info) != 0)
    why = std::strerror(errno);
  else if (!S_ISREG(info.st_mode))
    why = "not a regular file";
  else if (info.st_uid != ::geteuid())
    why = "owned by another user";
  else if ((info.st_mode & 077) != 0)
    why = "readable or writable by group or others (it must have mode 0600)";
  else if (static_cast<std::size_t>(info.st_size) > kMaxPasswordBytes)
    why = "too large";
  std::string password;
  if (why.empty()) {
    char buffer[512];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) why = "unreadable";
      if (n <= 0 || password.size() > kMaxPasswordBytes) break;
      password.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (!why.empty()) return refusedPasswordFile(path, why);
  // An editor's final line feed is not part of the password.
  if (!password.empty() && password.back() == '\n') password.pop_back();
  // Only one line ending goes: "secret\r\n" becomes "secret", and a file holding just "\n" becomes
  // empty, which counts as no password.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) return std::optional<std::string>();
  return std::optional<std::string>(std::move(password));
}

Result<void> SyncPasswordFile::write(const std::filesystem::path& configFolder, std::string_view password) {
  std::filesystem::path path = configFolder / kFileName;
  if (password.empty()) {
    files::removeFile(path);
    return {};
  }
  files::WriteOptions options;
  options.mode = files::kPrivateMode;
  auto written = files::writeAtomically(path, password, options);
  // The new file replaces any old one, so it never keeps a wider mode.
  if (!written) return Error{"Cannot write the sync password file " + path.string()};
  return {};
}

}  // namespace lw
