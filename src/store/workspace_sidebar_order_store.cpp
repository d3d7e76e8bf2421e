/*
 * Keeps a user-chosen order of workspace ids and merges it with the ids that exist now. Reading
 * drops bad and repeated ids; orderedProfiles does the merge, and both kinds of move start from
 * its result. Each accepted move goes through persist, which stores the full merged list.
 */
#include "store/workspace_sidebar_order_store.h"

#include <algorithm>
#include <unordered_set>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"

namespace lw {

std::vector<Uuid> WorkspaceSidebarOrderStore::readPreferredIDs(const std::filesystem::path& file) {
  auto data = files::readWholeFile(file);
  if (!data) return {};
  std::vector<std::string> texts;
  try {
    texts = json::decodeText<std::vector<std::string>>(data.value());
  } catch (const json::DecodingError&) {
    return {};
  }
  std::unordered_set<Uuid> seen;
  return uniqueWorkspaceIDs(texts, seen);
}

std::vector<Uuid> WorkspaceSidebarOrderStore::uniqueWorkspaceIDs(const std::vector<std::string>& texts,
                                                                 std::unordered_set<Uuid>& seen) {
  std::vector<Uuid> out;
  for (const auto& text : texts) {
    auto id = Uuid::parse(text);
    if (id && seen.insert(*id).second) out.push_back(*id);
  }
  return out;
}

std::vector<Uuid> WorkspaceSidebarOrderStore::orderedProfiles(const std::vector<Uuid>& ids) const {
  // Each id leaves this set when it is placed, so repeats and preferred ids that no longer exist
  // are passed over. Preferred C, X, A with ids A, B, C gives C, A, B.
  std::unordered_set<Uuid> remaining(ids.begin(), ids.end());
  std::vector<Uuid> out;
  out.reserve(remaining.size());
  for (const auto& list : {std::cref(preferredIDs_), std::cref(ids)}) {
    for (const Uuid& id : list.get())
      if (remaining.erase(id) > 0) out.push_back(id);
  }
  return out;
}

void WorkspaceSidebarOrderStore::move(const std::set<int>& positions, int destination, const std::vector<Uuid>& ids) {
  std::vector<Uuid> ordered = orderedProfiles(ids);
  const int count = static_cast<int>(ordered.size());
  // The set is sorted, so checking its first and last position covers all of them.
  if (positions.empty() || *positions.begin() < 0 || *positions.rbegin() >= count) return;
  if (destination < 0 || destination > count) return;

  // Destination counts rows before anything is lifted out. From A, B, C, D, positions 0 and 2 with
  // destination 3 give before B, moved A and C, after D: B, A, C, D.
  std::vector<Uuid> before, moved, after;
  for (int i = 0; i < count; ++i) {
    if (positions.contains(i))
      moved.push_back(ordered[static_cast<std::size_t>(i)]);
    else
      (i < destination ? before : after).push_back(ordered[static_cast<std::size_t>(i)]);
  }
  before.insert(before.end(), moved.begin(), moved.end());
  before.insert(before.end(), after.begin(), after.end());
  persist(before);
}

void WorkspaceSidebarOrderStore::moveStep(const Uuid& id, int step, const std::vector<Uuid>& ids) {
  if (!canMove(id, step, ids)) return;
  std::vector<Uuid> ordered = orderedProfiles(ids);
  auto pos = static_cast<std::size_t>(std::find(ordered.begin(), ordered.end(), id) - ordered.begin());
  // A step of -1 wraps as an unsigned value and the addition wraps back, so 2 becomes 1; canMove
  // has already ruled out leaving the list.
  std::swap(ordered[pos], ordered[pos + static_cast<std::size_t>(static_cast<std::ptrdiff_t>(step))]);
  persist(ordered);
}

bool WorkspaceSidebarOrderStore::canMove(const Uuid& id, int step, const std::vector<Uuid>& ids) const {
  if (step != 1 && step != -1) return false;
  std::vector<Uuid> ordered = orderedProfiles(ids);
  auto it = std::find(ordered.begin(), ordered.end(), id);
  if (it == ordered.end()) return false;
  const auto target = (it - ordered.begin()) + step;
  return target >= 0 && target < static_cast<std::ptrdiff_t>(ordered.size());
}

void WorkspaceSidebarOrderStore::persist(const std::vector<Uuid>& ordered) {
  preferredIDs_ = ordered;
  json::Json array = json::Json::array();
  for (const Uuid& id : ordered) array.push_back(id.str());
  files::WriteOptions options;
  options.createParents = true;
  if (auto r = files::writeAtomically(storageURL_, json::dumpCompact(array), options); !r)
    log::line("❌ WorkspaceSidebarOrderStore: failed to persist sidebar order: " + r.error().message);
}

}  // namespace lw
