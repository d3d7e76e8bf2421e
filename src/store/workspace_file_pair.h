#pragma once
// "syncable_profiles.json" and "device_overlay.json" written as one step: a load sees the old pair
// or the new pair, never the new workspaces with the old window state. Both files are staged and
// synced beside their targets, a journal naming them is written atomically (the commit), then both
// are renamed into place and the journal goes. A load first finishes a committed journal; staged
// files without one are left to the stale-temporary clean-up, so the old pair stays.
// Symbolic links at either name are kept: the files they lead to are replaced in their own folders.

#include <filesystem>
#include <functional>
#include <string_view>

#include "base/result.h"

namespace lw {

inline constexpr const char* kWorkspaceSaveJournalFileName = "pending_workspace_save.json";

struct WorkspaceFilePairWrite {
  std::filesystem::path folder;  // the data folder
  std::string_view synced;       // bytes of "syncable_profiles.json"
  std::string_view overlays;     // bytes of "device_overlay.json"
  // For tests of interruption: called once the journal is written, before the renames; returning
  // false stops there, as a crash would.
  std::function<bool()> afterCommit;
};

// Fails, changing nothing, when either file cannot be staged or the first rename fails; once
// "syncable_profiles.json" is replaced it succeeds, and a failed rename of the overlay is logged and
// completed from the journal by the next save or load.
Result<void> writeWorkspaceFilePair(const WorkspaceFilePairWrite& write);

// Completes a pair write the journal in `folder` names, then removes the journal. Entries that do
// not name our two files in their own folders are ignored.
void finishInterruptedPairWrite(const std::filesystem::path& folder);

// Writes one of the two files alone (the overlay, when only window state changed), after finishing
// any interrupted pair write, through symbolic links.
Result<void> writeWorkspaceFile(const std::filesystem::path& folder, const char* name, std::string_view bytes);

}  // namespace lw
