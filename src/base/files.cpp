#include "base/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>

namespace lw::files {

namespace {

Error errnoError(std::string_view what, const fs::path& path, int err) {
  return Error{std::string(what) + " " + path.string() + ": " + std::strerror(err), err};
}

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

std::string randomSuffix() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::ostringstream out;
  out << std::hex << engine();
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
    if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
      return errnoError("cannot create folder", partial, errno);
  }
  return {};
}

Result<void> writeAtomically(const fs::path& path, std::string_view bytes, const WriteOptions& options) {
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  if (options.createParents) {
    if (auto r = createDirectories(folder); !r) return r;
  }
  fs::path temp = folder / ("." + path.filename().string() + ".tmp-" + randomSuffix());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, options.mode);
  if (fd < 0) return errnoError("cannot create", temp, errno);
  auto fail = [&](std::string_view what) -> Result<void> {
    int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return errnoError(what, path, err);
  };
  if (!writeAll(fd, bytes)) return fail("cannot write");
  if (::fsync(fd) != 0) return fail("cannot sync");
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return errnoError("cannot close", path, err);
  }
  if (options.beforeRename && !options.beforeRename()) {
    ::unlink(temp.c_str());
    return Error{"write of " + path.string() + " was abandoned before it was complete"};
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return errnoError("cannot replace", path, err);
  }
  // Make the rename itself durable.
  int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    ::fsync(dirfd);
    ::close(dirfd);
  }
  return {};
}

Result<std::string> readWholeFile(const fs::path& path, std::optional<std::size_t> maxBytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errnoError("cannot open", path, errno);
  if (maxBytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > *maxBytes) {
      ::close(fd);
      return Error{"not a regular file of at most " + std::to_string(*maxBytes) + " bytes: " + path.string()};
    }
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

bool isPrivateFolder(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<std::string> fileIdentity(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(st.st_ino));
}

Result<void> copyExclusive(const fs::path& from, const fs::path& to, mode_t mode) {
  auto data = readWholeFile(from);
  if (!data) return data.error();
  int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return errnoError("cannot create", to, errno);
  if (!writeAll(fd, data.value()) || ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(to.c_str());
    return errnoError("cannot write", to, err);
  }
  if (::close(fd) != 0) return errnoError("cannot close", to, errno);
  return {};
}

fs::path homeDirectory() {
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
  d.home = home != env.end() && !home->second.empty() ? fs::path(home->second) : homeDirectory();
  d.dataHome = absoluteOr(env, "XDG_DATA_HOME", d.home / ".local/share");
  d.configHome = absoluteOr(env, "XDG_CONFIG_HOME", d.home / ".config");
  d.cacheHome = absoluteOr(env, "XDG_CACHE_HOME", d.home / ".cache");
  std::string dirs = "/usr/local/share:/usr/share";
  if (auto it = env.find("XDG_DATA_DIRS"); it != env.end() && !it->second.empty()) dirs = it->second;
  std::stringstream in(dirs);
  std::string item;
  while (std::getline(in, item, ':'))
    if (!item.empty() && fs::path(item).is_absolute()) d.dataDirs.emplace_back(item);
  return d;
}

XdgDirs XdgDirs::fromEnvironment() {
  std::map<std::string, std::string> env;
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_DIRS"})
    if (const char* v = std::getenv(name)) env[name] = v;
  return fromVariables(env);
}

XdgDirs XdgDirs::underRoot(const fs::path& root) {
  XdgDirs d;
  d.home = root / "home";
  d.dataHome = d.home / ".local/share";
  d.configHome = d.home / ".config";
  d.cacheHome = d.home / ".cache";
  d.dataDirs = {root / "usr/local/share", root / "usr/share"};
  return d;
}

fs::path makeTemporaryDirectory(std::string_view prefix) {
  fs::path base = fs::temp_directory_path();
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  return pattern;
}

TemporaryDirectory::TemporaryDirectory(std::string_view prefix) : path_(makeTemporaryDirectory(prefix)) {}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

}  // namespace lw::files
