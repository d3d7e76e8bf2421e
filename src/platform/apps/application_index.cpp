/*
 * Finds installed applications in the XDG folders in two ways: findDesktopEntry probes the few
 * paths that can hold one id, while ApplicationIndex::scan walks the folders and keeps a sorted
 * list for repeated lookups. Both let the first folder that holds an id decide, and apply the
 * Hidden and TryExec tests after that choice. ApplicationFolders carries the folders, search path
 * and locale they share. The remaining functions turn an entry's Exec line into a program path or
 * a command.
 */
#include "platform/apps/application_index.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <system_error>

#include "base/files.h"
#include "base/log.h"
#include "platform/apps/executable_search.h"

namespace lw::apps {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".desktop";

std::string withSuffix(std::string_view id) {
  std::string out(id);
  if (!out.ends_with(kSuffix)) out += kSuffix;
  return out;
}

// An entry without TryExec passes; otherwise the program it names has to resolve on the search
// path.
bool passesTryExec(const DesktopEntry& entry, const std::vector<fs::path>& searchPath) {
  return entry.tryExec.empty() || findExecutable(entry.tryExec, searchPath).has_value();
}

// The relative paths that can hold an id: every "-" may stand for a folder separator.
// Ids with many dashes are tried only as written beyond the first few, which real trees never need.
void relativeCandidates(std::string_view id, std::string prefix, std::vector<std::string>& out, int depth = 0) {
  // The rest as written goes first, then each split. "a-b-c.desktop" gives "a-b-c.desktop",
  // "a/b-c.desktop", "a/b/c.desktop" and "a-b/c.desktop", in that order.
  out.push_back(prefix + std::string(id));
  // At most three dashes turn into separators in one candidate, which bounds the number of paths
  // tried for an id with many dashes.
  if (depth >= 3) return;
  for (std::size_t pos = id.find('-'); pos != std::string_view::npos; pos = id.find('-', pos + 1)) {
    // A leading dash would make an empty folder name, and at the top level an absolute path, which
    // would replace the applications folder when joined to it.
    if (pos == 0) continue;
    relativeCandidates(id.substr(pos + 1), prefix + std::string(id.substr(0, pos)) + "/", out, depth + 1);
  }
}

// Null gives an empty list, and empty items are dropped: "/usr/bin::/bin" yields two folders. A
// shell would read the empty item as the current folder; here it is not searched.
std::vector<std::string> splitPath(const char* value) {
  std::vector<std::string> out;
  if (!value) return out;
  std::string_view s(value);
  while (!s.empty()) {
    auto colon = s.find(':');
    auto item = s.substr(0, colon);
    if (!item.empty()) out.emplace_back(item);
    if (colon == std::string_view::npos) break;
    s.remove_prefix(colon + 1);
  }
  return out;
}

}  // namespace

ApplicationFolders ApplicationFolders::fromXdg(const files::XdgDirs& dirs, std::vector<fs::path> searchPath,
                                               std::string locale) {
  ApplicationFolders f;
  f.applications.push_back(dirs.dataHome / "applications");
  for (const auto& d : dirs.dataDirs) f.applications.push_back(d / "applications");
  f.executableSearchPath = std::move(searchPath);
  f.locale = std::move(locale);
  return f;
}

ApplicationFolders ApplicationFolders::fromEnvironment() {
  std::vector<fs::path> searchPath;
  for (auto& item : splitPath(std::getenv("PATH"))) searchPath.emplace_back(item);
  std::string locale;
  // The first variable that is set and not empty wins, in the POSIX order of precedence, so an
  // empty LC_ALL falls through to LC_MESSAGES.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* v = std::getenv(name); v && *v) {
      locale = v;
      break;
    }
  }
  return fromXdg(files::XdgDirs::fromEnvironment(), std::move(searchPath), std::move(locale));
}

std::optional<fs::path> findExecutable(std::string_view program, const std::vector<fs::path>& searchPath) {
  if (program.empty()) return std::nullopt;
  // A program containing a slash is never looked up on the search path, and a relative one such as
  // "bin/tool" is refused, so the result does not hang on the current folder.
  if (program.find('/') != std::string_view::npos) {
    fs::path p(program);
    if (p.is_absolute() && files::isExecutableFile(p)) return p;
    return std::nullopt;
  }
  for (const auto& dir : searchPath) {
    fs::path candidate = dir / program;
    if (files::isExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

// Relative folders in the value are left out, so a program found here has an absolute path.
// Calling front() is sound because splitPath yields no empty items.
std::optional<fs::path> findExecutableOnPath(std::string_view program, const std::string& pathValue) {
  std::vector<fs::path> searchPath;
  for (auto& item : splitPath(pathValue.c_str()))
    if (item.front() == '/') searchPath.emplace_back(item);
  return findExecutable(program, searchPath);
}

std::optional<DesktopEntry> findDesktopEntry(const ApplicationFolders& folders, std::string_view desktopId) {
  std::string id = withSuffix(desktopId);
  std::vector<std::string> relatives;
  relativeCandidates(id, "", relatives);
  for (const auto& folder : folders.applications) {
    for (const auto& rel : relatives) {
      // Several candidates may map to the id, and most of them normally do not exist; a miss just
      // moves on to the next path or folder.
      fs::path path = folder / rel;
      std::error_code ec;
      if (!fs::is_regular_file(path, ec)) continue;
      // The first folder holding the id decides, even when its entry is hidden or broken.
      auto entry = readDesktopEntry(path, id, folders.locale);
      if (!entry || entry->hidden || !passesTryExec(*entry, folders.executableSearchPath)) return std::nullopt;
      return entry;
    }
  }
  return std::nullopt;
}

std::optional<fs::path> entryExecutable(const DesktopEntry& entry, const std::vector<fs::path>& searchPath) {
  auto args = splitExec(entry.exec);
  if (!args || args->empty()) return std::nullopt;
  return findExecutable(args->front(), searchPath);
}

std::optional<std::vector<std::string>> entryCommand(const DesktopEntry& entry,
                                                     const std::vector<fs::path>& searchPath) {
  auto args = splitExec(entry.exec);
  if (!args || args->empty()) return std::nullopt;
  auto program = findExecutable(args->front(), searchPath);
  if (!program) return std::nullopt;
  // The resolved path takes the place of the program as written. For ordinary programs the other
  // Exec arguments are dropped, so "firefox %u" becomes the path of firefox alone.
  std::vector<std::string> command{program->string()};
  const std::string name = program->filename().string();
  if (name != "flatpak" && name != "snap" && name != "env") return command;
  for (std::size_t i = 1; i < args->size(); ++i) {
    const std::string& arg = (*args)[i];
    // Matches a whole argument such as "%U", but not the literal "%%". For "flatpak run
    // --file-forwarding org.chromium.Chromium @@u %U @@" the result is the path of flatpak, "run"
    // and "org.chromium.Chromium": the option is skipped and "@@u" ends the loop.
    const bool fieldCode = arg.size() == 2 && arg[0] == '%' && arg[1] != '%';
    if (fieldCode || arg.starts_with("@@")) break;
    // Arguments handed on are addresses, not files to forward into the sandbox.
    if (arg == "--file-forwarding") continue;
    command.push_back(arg);
  }
  return command;
}

// Gathers the files of one folder at a time, merges them by id in precedence order, and filters at
// the end. Filtering sooner would let a later folder bring back an application that an earlier one
// hides.
ApplicationIndex ApplicationIndex::scan(const ApplicationFolders& folders) {
  // Id -> the entry of the first folder that has it (or nothing when that file is unusable).
  std::map<std::string, std::optional<DesktopEntry>> byId;
  for (const auto& folder : folders.applications) {
    std::error_code ec;
    std::map<std::string, fs::path> here;
    fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, ec), end;
    // A folder that is not there is no error: most of the XDG folders need not exist.
    if (ec == std::errc::no_such_file_or_directory) continue;
    for (; !ec && it != end; it.increment(ec)) {
      const fs::path& path = it->path();
      if (path.extension() != kSuffix) continue;
      // A separate error code, so that one file whose status cannot be read is skipped without
      // ending the walk, which stops on ec.
      std::error_code fileEc;
      if (!fs::is_regular_file(path, fileEc)) continue;
      std::string id = path.lexically_relative(folder).generic_string();
      std::replace(id.begin(), id.end(), '/', '-');
      here.emplace(std::move(id), path);
    }
    // A walk that fails partway is logged, but the files gathered before the failure are still
    // used.
    if (ec) log::line("Error loading applications from " + folder.string() + ": " + ec.message());
    for (auto& [id, path] : here) {
      // Ids already present are skipped before reading, so overridden files are not parsed. An
      // unusable file is stored as an empty value and therefore still blocks the same id in later
      // folders.
      if (byId.contains(id)) continue;
      byId.emplace(id, readDesktopEntry(path, id, folders.locale));
    }
  }
  ApplicationIndex index;
  for (auto& [id, entry] : byId) {
    if (!entry || entry->hidden || !passesTryExec(*entry, folders.executableSearchPath)) continue;
    // The map yields its ids in ascending order, which gives entries_ the ordering that the binary
    // search in find depends on.
    index.entries_.push_back(std::move(*entry));
  }
  return index;
}

// The returned pointer refers into entries_, so it must not outlive the index or an assignment to
// it.
const DesktopEntry* ApplicationIndex::find(std::string_view desktopId) const {
  std::string id = withSuffix(desktopId);
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const DesktopEntry& e, const std::string& key) { return e.id < key; });
  return it != entries_.end() && it->id == id ? &*it : nullptr;
}

const DesktopEntry* ApplicationIndex::findByStartupWMClass(std::string_view wmClass) const {
  // Without this test an empty class would match the first entry whose startupWMClass is empty.
  if (wmClass.empty()) return nullptr;
  for (const auto& e : entries_)
    if (e.startupWMClass == wmClass) return &e;
  return nullptr;
}

}  // namespace lw::apps
