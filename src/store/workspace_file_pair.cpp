#include "store/workspace_file_pair.h"

#include <cerrno>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "store/profile_files.h"

namespace lw {

namespace fs = std::filesystem;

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
  if (!fs::exists(fs::symlink_status(journal, ec))) return;
  auto bytes = files::readWholeFile(journal, 64 * 1024, files::Symlinks::refuse);
  int completed = 0;
  bool unfinished = false;
  if (bytes) {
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
  finishInterruptedPairWrite(write.folder);
  auto syncedTarget = pairTarget(write.folder, kSyncableProfilesFileName);
  if (!syncedTarget) return syncedTarget.error();
  auto overlayTarget = pairTarget(write.folder, kDeviceOverlayFileName);
  if (!overlayTarget) return overlayTarget.error();
  // What a rename cannot replace fails the save before anything is committed.
  for (const auto& target : {syncedTarget.value(), overlayTarget.value()}) {
    std::error_code ec;
    const auto status = fs::status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
      return Error{"cannot replace " + target.string() + ": not a regular file", EISDIR};
  }

  auto syncedStaged = files::stageBeside(syncedTarget.value(), write.synced, pairFileOptions());
  if (!syncedStaged) return syncedStaged.error();
  auto overlayStaged = files::stageBeside(overlayTarget.value(), write.overlays, pairFileOptions());
  if (!overlayStaged) {
    files::removeFile(syncedStaged.value());
    return overlayStaged.error();
  }
  json::Json entries = json::Json::object();
  entries[kSyncableProfilesFileName] = syncedStaged.value().string();
  entries[kDeviceOverlayFileName] = overlayStaged.value().string();
  files::WriteOptions journalOptions;
  journalOptions.mode = files::kPrivateMode;
  if (auto r = files::writeAtomically(write.folder / kWorkspaceSaveJournalFileName, entries.dump(), journalOptions);
      !r) {
    files::removeFile(syncedStaged.value());
    files::removeFile(overlayStaged.value());
    return r.error();
  }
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
    return {};
  }
  files::removeFile(write.folder / kWorkspaceSaveJournalFileName);
  return {};
}

Result<void> writeWorkspaceFile(const fs::path& folder, const char* name, std::string_view bytes) {
  finishInterruptedPairWrite(folder);
  return files::writeAtomically(folder / name, bytes, pairFileOptions());
}

}  // namespace lw
