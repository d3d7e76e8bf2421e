#pragma once
// The user's own sidebar order of workspace ids, kept apart from the store's order in a small file
// on this machine. A value: each owner (main window, menu) holds its own copy; the file is shared.

#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/uuid.h"

namespace lw {

class WorkspaceSidebarOrderStore {
 public:
  WorkspaceSidebarOrderStore(std::filesystem::path storageURL, std::vector<Uuid> preferredIDs)
      : storageURL_(std::move(storageURL)), preferredIDs_(std::move(preferredIDs)) {}

  // Reads the order from the file. A missing, unreadable or malformed file gives an empty order;
  // texts that are not UUIDs and repeated ids are skipped.
  static std::vector<Uuid> readPreferredIDs(const std::filesystem::path& file);
  // The ids the texts name, in order: texts that are not UUIDs and ids already in `seen` are
  // skipped; `seen` gains every id returned. The main window and the menu read the file with it.
  static std::vector<Uuid> uniqueWorkspaceIDs(const std::vector<std::string>& texts, std::unordered_set<Uuid>& seen);
  static WorkspaceSidebarOrderStore load(const std::filesystem::path& file) { return {file, readPreferredIDs(file)}; }

  const std::filesystem::path& storageURL() const { return storageURL_; }
  const std::vector<Uuid>& preferredIDs() const { return preferredIDs_; }

  // `ids` is always the current workspaces' ids in the store's order.
  std::vector<Uuid> orderedProfiles(const std::vector<Uuid>& ids) const;

  // Workspaces in sidebar order; of two sharing an id, the later one is shown.
  template <class Profile>
  std::vector<Profile> orderProfilesBySidebarOrder(const std::vector<Profile>& profiles) const {
    std::unordered_map<Uuid, const Profile*> byID;
    std::vector<Uuid> ids;
    ids.reserve(profiles.size());
    for (const auto& p : profiles) {
      byID[p.id] = &p;
      ids.push_back(p.id);
    }
    std::vector<Profile> out;
    for (const Uuid& id : orderedProfiles(ids)) out.push_back(*byID.at(id));
    return out;
  }

  // Drags the rows at `positions` (indexes into orderedProfiles(ids)) to stand as one block before
  // the row at `destination` (the end when it equals the count). Out-of-range input does nothing.
  void move(const std::set<int>& positions, int destination, const std::vector<Uuid>& ids);
  // Swaps the workspace with its neighbour: step -1 is up, +1 down; nothing past either end.
  void moveStep(const Uuid& id, int step, const std::vector<Uuid>& ids);
  bool canMove(const Uuid& id, int step, const std::vector<Uuid>& ids) const;
  // Takes the order and writes the file; a failed write is logged and the order kept in memory.
  void persist(const std::vector<Uuid>& ordered);

 private:
  std::filesystem::path storageURL_;
  std::vector<Uuid> preferredIDs_;
};

}  // namespace lw
