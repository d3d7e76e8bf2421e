#pragma once
// Files and folders: atomic writes, whole-file reads, exclusive copies and the XDG base folders.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace lw::files {

namespace fs = std::filesystem;

constexpr mode_t kPrivateMode = 0600;  // files that may hold secrets
constexpr mode_t kDefaultMode = 0644;

struct WriteOptions {
  mode_t mode = kDefaultMode;  // mode of a newly created file (the process umask still applies)
  bool createParents = true;
  // Called after the data is written and synced, before the rename; returning false abandons the
  // write (the temporary file is removed, the target left as it was). For tests of interruption.
  std::function<bool()> beforeRename;
  // A symbolic link at the path is kept: the file it leads to is replaced, in that file's folder.
  bool throughSymlinks = false;
};

// Writes into a temporary file beside the target, syncs it and renames it over the target.
Result<void> writeAtomically(const fs::path& path, std::string_view bytes, const WriteOptions& options = {});

// The two halves of writeAtomically, for writes that commit several files as one step:
// `stageBeside` writes and syncs a temporary file in the target's folder (named so that
// removeStaleTemporaries recognises it) and answers its path; `replaceWithStaged` renames it over the
// target and syncs the folder (a failed rename leaves the staged file). Neither follows links:
// resolve the target first.
Result<fs::path> stageBeside(const fs::path& target, std::string_view bytes, const WriteOptions& options = {});
Result<void> replaceWithStaged(const fs::path& staged, const fs::path& target);
// Whether `staged` is a name stageBeside gives to a temporary file of `target`.
bool isStagedNameOf(const fs::path& staged, const fs::path& target);

// The file a chain of symbolic links at `path` ends in (which may not exist); `path` itself when it
// is no link. Fails on a loop or a chain longer than 40 links.
Result<fs::path> followSymlinks(const fs::path& path);

enum class Symlinks { follow, refuse };

// Only a regular file is read (a FIFO or a device fails unread, without blocking); with `maxBytes`,
// only one no larger than that. With Symlinks::refuse a symbolic link at `path` fails too.
Result<std::string> readWholeFile(const fs::path& path, std::optional<std::size_t> maxBytes = std::nullopt,
                                  Symlinks links = Symlinks::follow);

// A folder that only this user can change: `path` and every folder between `from` and it (both
// included) is a real folder, not a symbolic link, owned by the effective user and writable by no
// one else. `path` must lie inside `from`.
bool isPrivateFolder(const fs::path& path, const fs::path& from);
inline bool isPrivateFolder(const fs::path& path) { return isPrivateFolder(path, path); }

// Renames `path` to `path` + `suffix`, or + `suffix` + "-2", "-3", ... when that name is taken, and
// answers the name it now has. Never replaces anything.
Result<fs::path> moveAside(const fs::path& path, std::string_view suffix);

// Removes what interrupted atomic writes left in `folder`: our temporary files, not changed for at
// least `minimumAge` (a younger one may still be written). Answers how many went.
std::size_t removeStaleTemporaries(const fs::path& folder, std::chrono::seconds minimumAge);

// "<device>:<inode>" of what the path leads to (symlinks followed): one text for one file or folder
// however it is reached. Nothing when it cannot be read.
std::optional<std::string> fileIdentity(const fs::path& path);

// Copies bytes a chunk at a time (holes stay holes); fails when the target already exists.
Result<void> copyExclusive(const fs::path& from, const fs::path& to, mode_t mode = kDefaultMode);

// Whether two regular files hold the same bytes, read a chunk at a time; false when either cannot be
// read. `otherLinks` applies to `other` only.
bool sameBytes(const fs::path& file, const fs::path& other, Symlinks otherLinks = Symlinks::follow);

Result<void> createDirectories(const fs::path& path, mode_t mode = 0755);

// Removes one file or link, never a folder; a missing file is fine.
void removeFile(const fs::path& path);

// A regular file (links followed) that this process may run.
bool isExecutableFile(const fs::path& path);

// This program's own executable as the kernel names it; nothing when that cannot be read.
std::optional<fs::path> currentExecutable();

// The freedesktop base folders, each injectable.
struct XdgDirs {
  fs::path home;
  fs::path dataHome;               // $XDG_DATA_HOME or ~/.local/share
  fs::path configHome;             // $XDG_CONFIG_HOME or ~/.config
  fs::path cacheHome;              // $XDG_CACHE_HOME or ~/.cache
  fs::path stateHome;              // $XDG_STATE_HOME or ~/.local/state
  std::vector<fs::path> dataDirs;  // $XDG_DATA_DIRS or /usr/local/share:/usr/share

  // Reads the process environment (HOME, falling back to the password database).
  static XdgDirs fromEnvironment();
  // Reads the given variables instead of the process environment.
  static XdgDirs fromVariables(const std::map<std::string, std::string>& env);
  // Everything below one folder, for tests.
  static XdgDirs underRoot(const fs::path& root);
};

// The home folder from $HOME or, when unset, from the password database.
fs::path homeDirectory();

// A fresh private folder under the system's temporary folder; removed by the caller.
fs::path makeTemporaryDirectory(std::string_view prefix = "larchwise");

// A folder removed with everything in it when the object goes away.
class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(std::string_view prefix = "larchwise");
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace lw::files
