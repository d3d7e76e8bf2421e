/*
 * Handles files, folders and base directories on Linux, reporting most failures as a Result with
 * the system's error text. Replacing a file goes in stages: the bytes are written and synced under
 * a temporary name in the target's folder, then renamed over the target, so a reader finds either
 * the old contents or the new. The temporary name has a fixed shape that the recognising and
 * cleaning functions rely on. Copying and comparing share a small owner of an open descriptor, and
 * the directory lookup works from a map of variables, so it can run without the real environment.
 */
#include "base/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

namespace lw::files {

namespace {

// The error number is a parameter because closing or unlinking during clean-up may overwrite errno
// before the message is built.
Error errnoError(std::string_view what, const fs::path& path, int err) {
  return Error{std::string(what) + " " + path.string() + ": " + std::strerror(err), err};
}

// write() may take only part of the bytes, so the loop goes on from where it stopped; an
// interrupting signal just repeats the call.
bool writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

constexpr std::string_view kTemporaryMark = ".tmp-";

// Gives lower-case hexadecimal digits only. isStagedNameOf and removeStaleTemporaries accept
// nothing else, so a change here must be made there too.
std::string randomSuffix() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::ostringstream out;
  // The process id apart: a forked child starts with its parent's engine.
  out << std::hex << (engine() ^ static_cast<std::uint64_t>(::getpid()));
  return out.str();
}

}  // namespace

Result<void> createDirectories(const fs::path& path, mode_t mode) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return {};
  fs::path partial;
  for (const auto& part : path) {
    partial /= part;
    if (fs::is_directory(partial, ec)) continue;
    // EEXIST is let through because another process may have made the folder since the check
    // above.
    if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
      return errnoError("cannot create folder", partial, errno);
  }
  return {};
}

// Writes the bytes to a new file in the folder of `path` and returns its name. Staying in that
// folder keeps the later rename within one file system. On success the caller owns the file and
// must rename or remove it.
Result<fs::path> stageBeside(const fs::path& path, std::string_view bytes, const WriteOptions& options) {
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  if (options.createParents) {
    if (auto r = createDirectories(folder); !r) return r.error();
  }
  fs::path temp;
  int fd = -1;
  // A name left by an interrupted write, or taken by a forked copy of this process whose random
  // engine is ours, is passed over.
  for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
    temp = folder / ("." + path.filename().string() + std::string(kTemporaryMark) + randomSuffix());
    // O_EXCL makes the open fail on an existing name, so another writer's temporary file is never
    // reused.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, options.mode);
    // Only a taken name is worth another attempt; a missing folder or a denied permission would
    // fail again.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return errnoError("cannot create", temp, errno);
  auto fail = [&](std::string_view what) -> Result<fs::path> {
    int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return errnoError(what, path, err);
  };
  if (!writeAll(fd, bytes)) return fail("cannot write");
  // The contents must reach the disk before the rename does, or a crash could leave the final name
  // on an incomplete file.
  if (::fsync(fd) != 0) return fail("cannot sync");
  // Handled apart from fail(), which would close the descriptor a second time.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return errnoError("cannot close", path, err);
  }
  return temp;
}

Result<void> replaceWithStaged(const fs::path& staged, const fs::path& path) {
  if (::rename(staged.c_str(), path.c_str()) != 0) return errnoError("cannot replace", path, errno);
  // Make the rename itself durable.
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  // The new file is already in place here, so a folder that cannot be opened or synced does not
  // turn the result into a failure.
  int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
  return {};
}

// For the target "a.json" in the same folder, ".a.json.tmp-3f" matches, while ".a.json.tmp-" and
// ".a.json.tmp-xy" do not. Only the names are compared; neither file has to exist.
bool isStagedNameOf(const fs::path& staged, const fs::path& target) {
  if (staged.parent_path() != target.parent_path()) return false;
  const std::string prefix = "." + target.filename().string() + std::string(kTemporaryMark);
  const std::string name = staged.filename().string();
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  return name.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
}

// Follows links one by one until something is not a link. A missing path also ends the search, so
// a dangling link gives the place it points to and a write can create the file there. A chain of
// 40 links still resolves; a longer one or a loop ends in ELOOP.
Result<fs::path> followSymlinks(const fs::path& path) {
  fs::path current = path;
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::error_code ec;
    fs::path next = fs::read_symlink(current, ec);
    if (ec) return Error{"cannot read the link " + current.string() + ": " + ec.message(), ec.value()};
    // A relative target counts from the link's own folder: "/a/b/link" pointing to "../c" leads to
    // "/a/c".
    current = next.is_absolute() ? next : current.parent_path() / next;
    current = current.lexically_normal();
  }
  return Error{"too many symbolic links at " + path.string(), ELOOP};
}

Result<void> writeAtomically(const fs::path& path, std::string_view bytes, const WriteOptions& options) {
  fs::path target = path;
  // Renaming onto a link would replace the link itself, so the real target is found first and the
  // temporary file is staged in that target's folder.
  if (options.throughSymlinks) {
    auto resolved = followSymlinks(path);
    if (!resolved) return resolved.error();
    target = resolved.value();
  }
  auto staged = stageBeside(target, bytes, options);
  if (!staged) return staged.error();
  // The last point at which the caller can call the write off; the target has not been touched
  // yet.
  if (options.beforeRename && !options.beforeRename()) {
    ::unlink(staged.value().c_str());
    return Error{"write of " + path.string() + " was abandoned before it was complete"};
  }
  auto replaced = replaceWithStaged(staged.value(), target);
  // After a failed rename the staged file is still there under its temporary name.
  if (!replaced) ::unlink(staged.value().c_str());
  return replaced;
}

Result<std::string> readWholeFile(const fs::path& path, std::optional<std::size_t> maxBytes, Symlinks links) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer; it is refused below.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Symlinks::refuse ? O_NOFOLLOW : 0);
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return errnoError("cannot open", path, errno);
  struct stat st {};
  // Asks the open descriptor, not the path, so the file checked is the one read even if the name
  // is given to another file meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error{"not a regular file: " + path.string()};
  }
  // Refuses a large file before reading any of it; a file of exactly maxBytes is accepted.
  if (maxBytes && static_cast<std::uint64_t>(st.st_size) > *maxBytes) {
    ::close(fd);
    return Error{"larger than " + std::to_string(*maxBytes) + " bytes: " + path.string()};
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return errnoError("cannot read", path, err);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    // The file may grow after the size check.
    if (maxBytes && out.size() > *maxBytes) {
      ::close(fd);
      return Error{"larger than " + std::to_string(*maxBytes) + " bytes: " + path.string()};
    }
  }
  ::close(fd);
  return out;
}

// Checks each folder from `from` down to `path`, both included: "/x" and "/x/a/b" lead to "/x",
// "/x/a" and "/x/a/b". Each must belong to the effective user and be closed to writing by group
// and others. A path outside `from` gives false.
bool isPrivateFolder(const fs::path& path, const fs::path& from) {
  fs::path relative = path.lexically_normal().lexically_relative(from.lexically_normal());
  if (relative.empty() || *relative.begin() == "..") return false;
  fs::path folder = from;
  auto isPrivate = [](const fs::path& p) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder fails the S_ISDIR test.
    if (::lstat(p.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  };
  if (!isPrivate(folder)) return false;
  for (const auto& part : relative) {
    // When both paths are equal the relative path is ".", and checking `from` alone was enough.
    if (part == ".") continue;
    folder /= part;
    if (!isPrivate(folder)) return false;
  }
  return true;
}

// Renames the file to the first free name and returns it: with the suffix ".old", "a" becomes
// "a.old", then "a.old-2", "a.old-3" and so on up to "a.old-1000".
Result<fs::path> moveAside(const fs::path& path, std::string_view suffix) {
  for (int n = 1; n <= 1000; ++n) {
    fs::path target = path;
    target += std::string(suffix) + (n == 1 ? "" : "-" + std::to_string(n));
    // The kernel tests for an existing name and renames in one step, so no file created in between
    // can be overwritten.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return errnoError("cannot move aside", path, errno);
    // A file system without no-replace renames: a hard link fails on an existing name too.
    if (::link(path.c_str(), target.c_str()) == 0) {
      ::unlink(path.c_str());
      return target;
    }
    if (errno == EEXIST) continue;
    return errnoError("cannot move aside", path, errno);
  }
  return Error{"no free name to move aside " + path.string()};
}

// Deletes leftovers of interrupted writes directly inside the folder and returns how many went.
// The minimum age spares files that another process may still be writing.
std::size_t removeStaleTemporaries(const fs::path& folder, std::chrono::seconds minimumAge) {
  std::size_t removed = 0;
  std::error_code ec;
  auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // "." + target name + ".tmp-" + hexadecimal digits, as writeAtomically names them.
    auto mark = name.rfind(kTemporaryMark);
    // The mark must leave room for the dot and at least one character of a target name: in
    // ".a.tmp-1f" it stands at 2, the smallest position accepted. The last mark counts, as the
    // target's own name may contain one.
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) continue;
    std::string_view digits = std::string_view(name).substr(mark + kTemporaryMark.size());
    if (digits.empty() || digits.find_first_not_of("0123456789abcdef") != std::string_view::npos) continue;
    // Kept apart from ec, which ends the loop: a file that vanishes or cannot be examined is
    // skipped and the rest still get their turn.
    std::error_code entryError;
    if (!it->is_regular_file(entryError) || it->is_symlink(entryError)) continue;
    auto changed = it->last_write_time(entryError);
    if (entryError || now - changed < minimumAge) continue;
    if (fs::remove(it->path(), entryError)) ++removed;
  }
  return removed;
}

// Joins device and inode number, which together tell files apart while they exist. Because stat
// follows links, a link and its target give the same text, as do two hard links to one file.
std::optional<std::string> fileIdentity(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(st.st_ino));
}

namespace {

constexpr std::size_t kChunkBytes = 1 << 20;

// An open regular file, closed when it goes.
struct OpenFile {
  int fd = -1;
  off_t size = 0;
  // On failure fd stays or becomes -1 and errno tells why, so callers must test fd before using
  // size. Anything but a regular file counts as EINVAL. The size is the one at opening and does
  // not follow later changes.
  OpenFile(const fs::path& path, Symlinks links) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Symlinks::refuse ? O_NOFOLLOW : 0));
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd);
      fd = -1;
      errno = EINVAL;
    }
    size = st.st_size;
  }
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
  // A copy would close the same descriptor twice.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
};

// Reads up to `bytes` at `offset`, short only at the end of the file.
ssize_t readAt(int fd, char* into, std::size_t bytes, off_t offset) {
  std::size_t done = 0;
  while (done < bytes) {
    // pread takes its own offset, so it does not depend on the file position that lseek moves in
    // copyChunks.
    ssize_t n = ::pread(fd, into + done, bytes - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Copies `from` into `to` a chunk at a time; holes stay holes.
bool copyChunks(int from, int to, off_t size) {
  std::vector<char> buffer(kChunkBytes);
  off_t offset = 0;
  while (offset < size) {
    // Jumps to the next stretch of data at or after the offset. In a 10 MiB file with data only in
    // its first and ninth MiB, two chunks are copied and the rest is never written.
    off_t data = ::lseek(from, offset, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole remains
    if (data < 0) data = offset;            // a file system that cannot tell: copy everything
    off_t hole = ::lseek(from, data, SEEK_HOLE);
    // Stops at the size seen on opening, even if the file has grown since.
    if (hole < 0 || hole > size) hole = size;
    for (offset = data; offset < hole;) {
      const auto want = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(kChunkBytes), hole - offset));
      ssize_t n = readAt(from, buffer.data(), want, offset);
      // No bytes before the expected end means the source has become shorter; the copy is cut to
      // the same point and counts as complete.
      if (n <= 0) return n == 0 ? ::ftruncate(to, offset) == 0 : false;
      for (std::size_t written = 0; written < static_cast<std::size_t>(n);) {
        ssize_t w = ::pwrite(to, buffer.data() + written, static_cast<std::size_t>(n) - written,
                             offset + static_cast<off_t>(written));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return false;
        written += static_cast<std::size_t>(w);
      }
      offset += n;
    }
  }
  // Sets the full length, which matters when the file ends in a hole and nothing was written
  // there.
  return ::ftruncate(to, size) == 0;
}

}  // namespace

Result<void> copyExclusive(const fs::path& from, const fs::path& to, mode_t mode) {
  // Opened before the destination is created, so a missing source leaves no empty file behind.
  OpenFile source(from, Symlinks::follow);
  if (source.fd < 0) return errnoError("cannot open", from, errno);
  // An existing destination is an error and stays untouched; only a file created here is removed
  // if the copy fails.
  int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return errnoError("cannot create", to, errno);
  if (!copyChunks(source.fd, fd, source.size) || ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(to.c_str());
    return errnoError("cannot write", to, err);
  }
  if (::close(fd) != 0) return errnoError("cannot close", to, errno);
  return {};
}

bool sameBytes(const fs::path& file, const fs::path& other, Symlinks otherLinks) {
  OpenFile a(file, Symlinks::follow);
  OpenFile b(other, otherLinks);
  // Different sizes settle the answer without reading; a file that cannot be opened counts as
  // different.
  if (a.fd < 0 || b.fd < 0 || a.size != b.size) return false;
  std::vector<char> left(kChunkBytes), right(kChunkBytes);
  for (off_t offset = 0;; offset += static_cast<off_t>(kChunkBytes)) {
    ssize_t n = readAt(a.fd, left.data(), kChunkBytes, offset);
    ssize_t m = readAt(b.fd, right.data(), kChunkBytes, offset);
    // Unequal counts mean that one file changed its length after the size check.
    if (n < 0 || n != m) return false;
    // Both files ended together and all chunks before were equal; two empty files arrive here at
    // once.
    if (n == 0) return true;
    if (std::memcmp(left.data(), right.data(), static_cast<std::size_t>(n)) != 0) return false;
  }
}

void removeFile(const fs::path& path) { ::unlink(path.c_str()); }

bool isExecutableFile(const fs::path& path) {
  std::error_code ec;
  // The regular-file test comes first because on a folder the execute permission means that it may
  // be searched.
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<fs::path> currentExecutable() {
  std::error_code ec;
  // On Linux this link names the file the running process was started from.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe;
}

fs::path homeDirectory() {
  // An empty HOME counts as unset; the user database comes next and the root folder last.
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

namespace {
fs::path absoluteOr(const std::map<std::string, std::string>& env, const char* name, const fs::path& fallback) {
  auto it = env.find(name);
  // The base-directory rules ignore relative paths.
  if (it != env.end() && !it->second.empty() && fs::path(it->second).is_absolute()) return it->second;
  return fallback;
}
}  // namespace

XdgDirs XdgDirs::fromVariables(const std::map<std::string, std::string>& env) {
  XdgDirs d;
  auto home = env.find("HOME");
  // Set before the other folders, as their defaults are built from it.
  d.home = home != env.end() && !home->second.empty() ? fs::path(home->second) : homeDirectory();
  d.dataHome = absoluteOr(env, "XDG_DATA_HOME", d.home / ".local/share");
  d.configHome = absoluteOr(env, "XDG_CONFIG_HOME", d.home / ".config");
  d.cacheHome = absoluteOr(env, "XDG_CACHE_HOME", d.home / ".cache");
  d.stateHome = absoluteOr(env, "XDG_STATE_HOME", d.home / ".local/state");
  std::string dirs = "/usr/local/share:/usr/share";
  // An empty variable keeps the default list. One that holds only relative entries leaves dataDirs
  // empty, since those are dropped below.
  if (auto it = env.find("XDG_DATA_DIRS"); it != env.end() && !it->second.empty()) dirs = it->second;
  std::stringstream in(dirs);
  std::string item;
  while (std::getline(in, item, ':'))
    if (!item.empty() && fs::path(item).is_absolute()) d.dataDirs.emplace_back(item);
  return d;
}

XdgDirs XdgDirs::fromEnvironment() {
  // Unset variables stay out of the map, so fromVariables applies its defaults to them.
  std::map<std::string, std::string> env;
  for (const char* name :
       {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DATA_DIRS"})
    if (const char* v = std::getenv(name)) env[name] = v;
  return fromVariables(env);
}

// Lays out the same folders below `root` without looking at the environment; nothing is created on
// disk.
XdgDirs XdgDirs::underRoot(const fs::path& root) {
  XdgDirs d;
  d.home = root / "home";
  d.dataHome = d.home / ".local/share";
  d.configHome = d.home / ".config";
  d.cacheHome = d.home / ".cache";
  d.stateHome = d.home / ".local/state";
  d.dataDirs = {root / "usr/local/share", root / "usr/share"};
  return d;
}

fs::path makeTemporaryDirectory(std::string_view prefix) {
  fs::path base = fs::temp_directory_path();
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the six X characters, so it needs the string's own buffer,
  // which then holds the result. Failure throws instead of returning a Result.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  return pattern;
}

TemporaryDirectory::TemporaryDirectory(std::string_view prefix) : path_(makeTemporaryDirectory(prefix)) {}

TemporaryDirectory::~TemporaryDirectory() {
  // The overload with an error code does not throw on a failed removal, which would end the
  // program from a destructor; what cannot be removed stays.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

}  // namespace lw::files
