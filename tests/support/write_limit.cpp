/*
 * Makes writes in one folder fail on demand and work again afterwards. The constructor picks the
 * means once: a 1 MiB tmpfs over the folder or, where mounting fails, the folder's own permission
 * bits. Every later call follows that choice. A limit holds until lift(), which the destructor
 * also calls before it detaches the mount.
 */
#include "support/write_limit.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace lw::testing {

namespace fs = std::filesystem;

namespace {

// A mount namespace of this process's own, its mounts private: once per process.
bool privateMountNamespace() {
  static const bool ready = [] {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    // Without the recursive private flag, mounts made here could propagate back to the namespace
    // this one was copied from.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return ready;
}

fs::path fillerPath(const fs::path& folder) { return folder / ".filler"; }

}  // namespace

WriteLimit::WriteLimit(fs::path folder) : folder_(std::move(folder)), root_(::geteuid() == 0) {
  fs::create_directories(folder_);
  if (privateMountNamespace())
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") == 0;
}

WriteLimit::~WriteLimit() {
  lift();
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

void WriteLimit::makeReadOnly() {
  if (mounted_) {
    // A remount replaces the flags, so nosuid and nodev are given again.
    readOnly_ = ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                        "size=1m,mode=0755") == 0;
  } else {
    ::chmod(folder_.c_str(), 0555);
  }
}

void WriteLimit::fill() {
  if (!mounted_) {
    ::chmod(folder_.c_str(), 0555);
    return;
  }
  int fd = ::open(fillerPath(folder_).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::vector<char> block(4096, 'x');
  // Whole blocks go in until one is refused or cut short, then single bytes take what is left.
  for (std::size_t size : {std::size_t{4096}, std::size_t{1}})
    while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  ::close(fd);
}

void WriteLimit::lift() {
  if (mounted_) {
    // The remount comes first, because the filler cannot be unlinked while the mount is read-only.
    if (readOnly_ &&
        ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, "size=1m,mode=0755") == 0)
      readOnly_ = false;
    ::unlink(fillerPath(folder_).c_str());
  } else {
    ::chmod(folder_.c_str(), 0755);
  }
}

}  // namespace lw::testing
