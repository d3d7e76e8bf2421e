/*
 * Locates the data folder, reads workspace files with a backup of those that cannot be used, and
 * writes the two workspace files as a pair. A pair write stages both new files, records them in a
 * journal and then renames them into place; the journal is the point from which the save counts as
 * made. finishInterruptedPairWrite replays a journal left behind, and both write functions run it
 * before anything else. Reading reports trouble by throwing ProfileLoadError, while writing
 * returns a Result.
 */
#include "store/profile_files.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <sstream>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "store/profile_load_status.h"
#include "store/save_result.h"
#include "store/workspace_file_pair.h"

namespace lw {

namespace fs = std::filesystem;

ProfileStorePaths ProfileStorePaths::fromXdg(const files::XdgDirs& dirs) {
  ProfileStorePaths p;
  p.applicationSupport = dirs.dataHome;
  return p;
}

std::optional<fs::path> ProfileStorePaths::containerProfilesFile() const {
  if (!libraryFolder) return std::nullopt;
  return *libraryFolder / "Containers" / "com.quenbydastrel.larchwise" / "Data" / "Library" / "Application Support" /
         "Larchwise" / kLegacyProfilesFileName;
}

// Moves the old folder only when nothing stands at the new place. Failure is not reported: the old
// folder then stays where it was and a later call can try again.
void migrateLegacyDataFolder(const ProfileStorePaths& paths) {
  std::error_code ec;
  const fs::path legacy = paths.legacyDataDirectory();
  const fs::path target = paths.appDataDirectory();
  if (!fs::exists(legacy, ec)) return;
  // symlink_status does not follow links, so even a link that leads nowhere counts as present and
  // stops the move.
  if (fs::exists(fs::symlink_status(target, ec))) return;
  fs::rename(legacy, target, ec);
}

fs::path storageDirectory(const ProfileStorePaths& paths) {
  const fs::path dir = paths.appDataDirectory();
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(dir, ec))) {
    // The move has to come before the folder is created, because an existing target would make it
    // give up and the old data would stay behind.
    migrateLegacyDataFolder(paths);
    (void)files::createDirectories(dir);
  }
  return dir;
}

namespace {

// "profiles.json" becomes "profiles.decode-failed-<stamp>.json", with the extra suffix right after
// the stamp. The extension stays last, and existingBackupOf relies on this same prefix and
// extension to find the copy again.
fs::path backupPath(const fs::path& file, Date now, const std::string& extraSuffix) {
  std::string stamp = now.iso8601();
  for (char& c : stamp)
    if (c == ':') c = '-';
  std::string name = file.stem().string() + ".decode-failed-" + stamp + extraSuffix;
  const std::string ext = file.extension().string();  // ".json", or empty
  if (ext.size() > 1) name += ext;
  return file.parent_path() / name;
}

// Joins two random draws into one number, the first shifted into the upper 32 bits, and writes it
// in hexadecimal after a dash.
std::string uniqueSuffix() {
  std::random_device rd;
  std::ostringstream out;
  out << '-' << std::hex << (static_cast<unsigned long long>(rd()) << 32 | rd());
  return out.str();
}

}  // namespace

// The name depends only on the file and the time, so two calls with the same time aim at the same
// target; backUpUnreadableFileSafely handles a failure by trying another name.
Result<fs::path> backUpUnreadableFile(const fs::path& file, Date now) {
  fs::path target = backupPath(file, now, "");
  if (auto r = files::copyExclusive(file, target, files::kPrivateMode); !r) return r.error();
  return target;
}

namespace {

// A backup of `file` made before with the same bytes: each start that finds the same damaged file
// points at that copy instead of making another.
std::optional<fs::path> existingBackupOf(const fs::path& file) {
  std::error_code sizeOfFile;
  const auto size = fs::file_size(file, sizeOfFile);
  if (sizeOfFile) return std::nullopt;
  const std::string prefix = file.stem().string() + ".decode-failed-";
  const std::string ext = file.extension().string();
  std::error_code ec;
  // An error while listing ends the search as if no backup existed, which at worst costs one more
  // copy.
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // The length test comes first, as subtracting from a shorter name's size would wrap around.
    if (ext.size() > 1 && (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0))
      continue;
    std::error_code sizeError;
    // Sizes are compared before contents, so only candidates of equal length are read. A failed
    // size query is skipped too.
    if (it->file_size(sizeError) != size || sizeError) continue;
    if (files::sameBytes(file, it->path(), files::Symlinks::refuse)) return it->path();
  }
  return std::nullopt;
}

}  // namespace

// Tries three things in turn: an earlier identical copy, a new copy under the timed name, and one
// under a name with a random suffix. An absent result means that no backup could be made; the
// failure is logged, not thrown.
std::optional<fs::path> backUpUnreadableFileSafely(const fs::path& file, Date now) {
  if (auto existing = existingBackupOf(file)) {
    log::event("📦", "",
               "The damaged " + file.filename().string() + " was backed up before as " + existing->filename().string() +
                   "; no new copy made");
    return existing;
  }
  auto first = backUpUnreadableFile(file, now);
  if (first) return first.value();
  log::event("⚠️", "",
             "Backup of " + file.filename().string() + " failed: " + first.error().message + " — trying a unique name");
  fs::path target = backupPath(file, now, uniqueSuffix());
  if (auto r = files::copyExclusive(file, target, files::kPrivateMode); !r) {
    log::event("❌", "", "Backup of " + file.filename().string() + " failed: " + r.error().message);
    return std::nullopt;
  }
  return target;
}

std::string readProfileFileData(const fs::path& file, Date now) {
  std::error_code ec;
  // A file exactly at the limit is still accepted. If the size cannot be read, the code goes on,
  // and the read below reports the actual error.
  if (const auto size = fs::file_size(file, ec); !ec && size > kMaxWorkspaceFileBytes) {
    // Kept, with a copy, so that starting empty cannot destroy it.
    auto backup = backUpUnreadableFileSafely(file, now);
    auto error = ProfileLoadError::tooLarge(file, backup, size, kMaxWorkspaceFileBytes);
    log::line("❌ " + error.underlying().message + "; it is kept as it is");
    throw error;
  }
  // The limit is given again because the file can grow between the size query and the read.
  auto data = files::readWholeFile(file, kMaxWorkspaceFileBytes);
  if (!data) throw ProfileLoadError::fileUnreadable(file, data.error());
  // A file of zero bytes is treated as damaged, not as an empty set of workspaces, so callers
  // never receive empty data from here.
  if (data.value().empty()) {
    auto backup = backUpUnreadableFileSafely(file, now);
    throw ProfileLoadError::decodeFailedWithExistingData(file, backup, fileReadCorruptFileError());
  }
  return std::move(data).value();
}

// ---------------------------------------------------------------- save results

SaveResult SaveResult::failed(std::filesystem::path folder, const Error& error) {
  // A system error code is turned into the system's text for it; only an error with code 0 shows
  // its own message.
  return failed(std::move(folder), error.code != 0 ? std::string(std::strerror(error.code)) : error.message);
}

std::string SaveResult::message() const {
  // An empty message stands for a save that reached the disk.
  if (reachedDisk_) return {};
  if (folder_.empty()) return "Could not save: " + reason_ + ".";
  return "Could not write to " + folder_.string() + ": " + reason_ + ".";
}

// ---------------------------------------------------------------- the workspace file pair

namespace {

files::WriteOptions pairFileOptions() {
  files::WriteOptions o;
  o.mode = files::kPrivateMode;  // workspace files can hold secret values
  o.throughSymlinks = true;
  return o;
}

// Where a name in the data folder really lives.
Result<fs::path> pairTarget(const fs::path& folder, const char* name) { return files::followSymlinks(folder / name); }

}  // namespace

void finishInterruptedPairWrite(const fs::path& folder) {
  const fs::path journal = folder / kWorkspaceSaveJournalFileName;
  std::error_code ec;
  // The usual case: no journal means that no save was cut short. The link itself is looked at, so
  // a dangling one is not mistaken for absence.
  if (!fs::exists(fs::symlink_status(journal, ec))) return;
  auto bytes = files::readWholeFile(journal, 64 * 1024, files::Symlinks::refuse);
  int completed = 0;
  // Only a failed rename sets this. A journal that cannot be read or parsed, or whose entries are
  // all skipped, is therefore removed and not met again at every start.
  bool unfinished = false;
  if (bytes) {
    // Covers both the parsing and the reading of values, so a malformed journal cannot stop a save
    // or a start.
    try {
      const json::Json entries = json::parse(bytes.value());
      for (const char* name : {kSyncableProfilesFileName, kDeviceOverlayFileName}) {
        if (!entries.contains(name) || !entries[name].is_string()) continue;
        const fs::path staged = entries[name].get<std::string>();
        auto target = pairTarget(folder, name);
        // Only a staged file of one of our two files, beside it, is ever renamed.
        if (!target || !files::isStagedNameOf(staged, target.value())) continue;
        if (!fs::exists(fs::symlink_status(staged, ec))) continue;  // renamed before the interruption
        if (auto r = files::replaceWithStaged(staged, target.value()); r)
          ++completed;
        else {
          unfinished = true;
          log::line("❌ Could not complete the interrupted save of " + std::string(name) + ": " + r.error().message);
        }
      }
    } catch (const std::exception& e) {
      log::line("⚠️ Ignored an unreadable save journal: " + std::string(e.what()));
    }
  }
  // Kept while a rename failed, so that a later save or start completes it.
  if (!unfinished) files::removeFile(journal);
  if (completed > 0) log::line("✅ Completed an interrupted save of the workspace files");
}

Result<void> writeWorkspaceFilePair(const WorkspaceFilePairWrite& write) {
  // Must come first: the new journal takes the place of the old one, and with it would go the only
  // record of files staged by an interrupted save.
  finishInterruptedPairWrite(write.folder);
  // Links are followed up front so that each new file is staged in the real file's folder, where a
  // rename stays within one file system and replaces the file, not the link.
  auto syncedTarget = pairTarget(write.folder, kSyncableProfilesFileName);
  if (!syncedTarget) return syncedTarget.error();
  auto overlayTarget = pairTarget(write.folder, kDeviceOverlayFileName);
  if (!overlayTarget) return overlayTarget.error();
  // What a rename cannot replace fails the save before anything is committed.
  for (const auto& target : {syncedTarget.value(), overlayTarget.value()}) {
    std::error_code ec;
    const auto status = fs::status(target, ec);
    // A target that does not exist yet passes, as on a first save.
    if (fs::exists(status) && !fs::is_regular_file(status))
      return Error{"cannot replace " + target.string() + ": not a regular file", EISDIR};
  }

  auto syncedStaged = files::stageBeside(syncedTarget.value(), write.synced, pairFileOptions());
  if (!syncedStaged) return syncedStaged.error();
  auto overlayStaged = files::stageBeside(overlayTarget.value(), write.overlays, pairFileOptions());
  if (!overlayStaged) {
    // No journal exists yet, so the staged file would be left lying about if it were not removed
    // here.
    files::removeFile(syncedStaged.value());
    return overlayStaged.error();
  }
  // Maps each file's name to the full path of its staged copy, the form finishInterruptedPairWrite
  // reads.
  json::Json entries = json::Json::object();
  entries[kSyncableProfilesFileName] = syncedStaged.value().string();
  entries[kDeviceOverlayFileName] = overlayStaged.value().string();
  files::WriteOptions journalOptions;
  journalOptions.mode = files::kPrivateMode;
  // This write commits the save. An interruption before it leaves the old pair in use; after it,
  // the next start or save can finish both renames from the journal.
  if (auto r = files::writeAtomically(write.folder / kWorkspaceSaveJournalFileName, entries.dump(), journalOptions);
      !r) {
    files::removeFile(syncedStaged.value());
    files::removeFile(overlayStaged.value());
    return r.error();
  }
  // When the callback returns false, the function stops with success and leaves the journal and
  // both staged files for finishInterruptedPairWrite to complete.
  if (write.afterCommit && !write.afterCommit()) return {};
  if (auto r = files::replaceWithStaged(syncedStaged.value(), syncedTarget.value()); !r) {
    // Nothing replaced yet: the save is withdrawn whole.
    files::removeFile(write.folder / kWorkspaceSaveJournalFileName);
    files::removeFile(syncedStaged.value());
    files::removeFile(overlayStaged.value());
    return r.error();
  }
  if (auto r = files::replaceWithStaged(overlayStaged.value(), overlayTarget.value()); !r) {
    // The workspaces are stored; the journal stays so that a later save or start brings the
    // window state next to them.
    log::line("⚠️ " + r.error().message + "; the window state follows at the next save or start");
    // Success is returned because the staged window state and its journal entry are both still
    // there to be replayed.
    return {};
  }
  // Removed only once both renames are done; an interruption just before this is harmless, as the
  // replay skips staged files that are gone.
  files::removeFile(write.folder / kWorkspaceSaveJournalFileName);
  return {};
}

Result<void> writeWorkspaceFile(const fs::path& folder, const char* name, std::string_view bytes) {
  // A journal left over from a pair write could otherwise be replayed later and put its older
  // staged file over the bytes written here.
  finishInterruptedPairWrite(folder);
  return files::writeAtomically(folder / name, bytes, pairFileOptions());
}

}  // namespace lw
