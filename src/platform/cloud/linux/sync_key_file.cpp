/*
 * Keeps a sync key on disk as a private file of exactly kKeySize raw bytes. Creation is exclusive,
 * so an existing file is never overwritten: loadOrCreate falls back to reading it, while store
 * fails. Reading goes through readKey, which checks type, owner, mode and length before it takes a
 * byte, and writing goes through writeNew, which removes what it could not finish.
 */
#include "platform/cloud/sync_key_file.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/files.h"
#include "base/log.h"
#include "platform/cloud/sync_record_cipher.h"

namespace lw {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

Error refused(const std::filesystem::path& path, const std::string& why) {
  std::string message = "Sync key " + path.string() + " refused: " + why;
  log::event("\u274C", "Sync", message);
  return Error{message};
}

Result<std::string> readKey(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return refused(path, std::strerror(errno));
  struct stat info {};
  // The checks look at the open descriptor, not the path, so they describe the very file that is
  // read even if the path is replaced meanwhile.
  if (::fstat(fd.get(), &info) != 0) return refused(path, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return refused(path, "not a regular file");
  if (info.st_uid != ::geteuid()) return refused(path, "owned by another user");
  // One bit for group or others is enough to refuse: 0640 & 077 leaves 040, while 0600 and 0400
  // leave 0.
  if ((info.st_mode & 077) != 0) return refused(path, "readable or writable by group or others");
  if (info.st_size != static_cast<off_t>(SyncRecordCipher::kKeySize)) return refused(path, "wrong length");

  std::string key(SyncRecordCipher::kKeySize, '\0');
  std::size_t done = 0;
  while (done < key.size()) {
    ssize_t n = ::read(fd.get(), key.data() + done, key.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended before kKeySize bytes, so a file cut short after fstat is refused,
    // not padded with zeros.
    if (n <= 0) return refused(path, "unreadable");
    done += static_cast<std::size_t>(n);
  }
  return key;
}

// Writes the key into a new file (mode 0600); a half-written key would be refused forever, so a
// failed write leaves no file behind.
Result<void> writeNew(const std::filesystem::path& path, int rawFd, const std::string& key) {
  // Owns the descriptor from here and closes it on either outcome. The path must name the file
  // just created, since a failure unlinks it.
  FileDescriptor fd(rawFd);
  bool ok = key.size() == SyncRecordCipher::kKeySize;
  std::size_t done = 0;
  while (ok && done < key.size()) {
    ssize_t n = ::write(fd.get(), key.data() + done, key.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd.get()) == 0;
  if (!ok) {
    ::unlink(path.c_str());
    return Error{"Cannot write the sync key " + path.string()};
  }
  return {};
}

int createExclusive(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace

Result<std::string> SyncKeyFile::loadOrCreate(const std::filesystem::path& dataFolder, const char* fileName) {
  std::filesystem::path path = dataFolder / fileName;
  if (auto made = files::createDirectories(dataFolder); !made) return made.error();

  int fd = createExclusive(path);
  if (fd < 0) {
    // O_EXCL reports EEXIST for a symbolic link too, even a dangling one; readKey then refuses it
    // through O_NOFOLLOW.
    if (errno == EEXIST) return readKey(path);
    return Error{"Cannot create the sync key " + path.string() + ": " + std::strerror(errno), errno};
  }
  std::string key(SyncRecordCipher::kKeySize, '\0');
  // The file already exists, empty, at this point; left behind, it would make later calls fail
  // with the wrong length.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) != 1) {
    ::close(fd);
    ::unlink(path.c_str());
    return Error{"No random bytes for the sync key"};
  }
  if (auto written = writeNew(path, fd, key); !written) return written.error();
  return key;
}

Result<std::optional<std::string>> SyncKeyFile::load(const std::filesystem::path& dataFolder) {
  std::filesystem::path path = dataFolder / kFileName;
  std::error_code error;
  // symlink_status does not follow links, so a dangling link counts as present and is refused by
  // readKey, not reported as no key.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return std::optional<std::string>();
  auto key = readKey(path);
  if (!key) return key.error();
  return std::optional<std::string>(std::move(key).value());
}

Result<void> SyncKeyFile::store(const std::filesystem::path& dataFolder, const std::string& key) {
  std::filesystem::path path = dataFolder / kFileName;
  if (auto made = files::createDirectories(dataFolder); !made) return made.error();
  int fd = createExclusive(path);
  if (fd < 0) return Error{"Cannot create the sync key " + path.string() + ": " + std::strerror(errno), errno};
  return writeNew(path, fd, key);
}

}  // namespace lw
