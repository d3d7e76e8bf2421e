/*
 * Ties the ordinals a workspace stores to the Desktops that exist now, and back. parseLiveSpaces
 * turns the raw list into LiveSpaces, and liveSpacesOf picks the list that serves a display. On
 * top of these, bindSpaceMaps ties ordinals to Desktops by position and resolveSlots by a vote of
 * applications, while resolveTarget finds the one live Desktop for a binding, stored identifier or
 * ordinal. Nothing is kept between calls, so results depend only on what is passed in.
 */
#include "spaces/space_target_resolver.h"

#include <algorithm>
#include <limits>

#include "base/json.h"
#include "spaces/live_list_reading.h"

namespace lw {

using json::Json;
using namespace live_list;

SpaceTargetResolver::LiveSpaces SpaceTargetResolver::parseLiveSpaces(const ManagedDisplaySpaces& list) {
  LiveSpaces result;
  for (const Json& display : list) {
    auto identifier = asString(member(display, spaces_keys::kDisplayIdentifier));
    const Json* spaces = spacesArray(display, spaces_keys::kSpaces);
    if (!identifier || !spaces) continue;
    std::vector<LiveSpace> parsed;
    for (const Json& space : *spaces) {
      auto uuid = asString(member(space, spaces_keys::kUuid));
      auto type = asInt(member(space, spaces_keys::kType));
      // UUID and type are required, but the identifier is not. A Desktop without one is kept with
      // kNoSpace, so that it still takes up its position when userDesktops is numbered.
      if (!uuid || !type) continue;
      auto id = asUInt64(member(space, spaces_keys::kManagedSpaceID));
      if (!id) id = asUInt64(member(space, spaces_keys::kId64));
      parsed.push_back({*uuid, id.value_or(kNoSpace), *type});
    }
    // A display whose Desktops were all skipped is stored with an empty list. It still counts as a
    // live display, which matters to the single-list rule in liveDisplayOf.
    result[*identifier] = std::move(parsed);
  }
  return result;
}

std::vector<SpaceTargetResolver::LiveSpace> SpaceTargetResolver::userDesktops(const std::vector<LiveSpace>& spaces) {
  std::vector<LiveSpace> out;
  std::copy_if(spaces.begin(), spaces.end(), std::back_inserter(out),
               [](const LiveSpace& s) { return s.type == kUserSpaceType; });
  return out;
}

// For uses that need an identifier to switch to or look up. Positions here can be lower than in
// userDesktops, because Desktops without an identifier are left out.
std::vector<SpaceTargetResolver::LiveSpace> SpaceTargetResolver::userDesktopsWithSpaceID(
    const std::vector<LiveSpace>& spaces) {
  std::vector<LiveSpace> out;
  std::copy_if(spaces.begin(), spaces.end(), std::back_inserter(out),
               [](const LiveSpace& s) { return s.type == kUserSpaceType && s.id64 != kNoSpace; });
  return out;
}

std::map<DisplayIdentifier, std::vector<SpaceLayout>> SpaceTargetResolver::layoutsByDisplay(
    const std::vector<SpaceLayout>& layouts) {
  std::map<DisplayIdentifier, std::vector<SpaceLayout>> out;
  for (const auto& layout : layouts) out[layout.displayIdentity].push_back(layout);
  return out;
}

// Both sorts make the text independent of the order of layouts and windows, so bringing another
// window to the front leaves it unchanged, while moving an application to another ordinal alters
// it. Titles play no part. restoreSpaces compares the result with the stored fingerprint to notice
// a changed layout.
std::string SpaceTargetResolver::layoutFingerprint(const std::vector<SpaceLayout>& layouts,
                                                   const DisplayIdentifier& display) {
  std::vector<const SpaceLayout*> mine;
  for (const auto& layout : layouts)
    if (layout.displayIdentity == display) mine.push_back(&layout);
  // Layouts with the same ordinal are not merged; each gets its own section, in input order.
  std::stable_sort(mine.begin(), mine.end(),
                   [](const SpaceLayout* a, const SpaceLayout* b) { return a->spaceIndex < b->spaceIndex; });
  std::string text;
  for (std::size_t i = 0; i < mine.size(); ++i) {
    std::vector<std::string> ids;
    for (const auto& placement : mine[i]->windowPlacements) ids.push_back(placement.appIdentity);
    std::sort(ids.begin(), ids.end());  // byte order of UTF-8 is code-point order
    if (i > 0) text += '|';
    text += std::to_string(mine[i]->spaceIndex);
    text += ':';
    for (std::size_t j = 0; j < ids.size(); ++j) {
      if (j > 0) text += ',';
      text += ids[j];
    }
  }
  return text;
}

const std::vector<SpaceTargetResolver::LiveSpace>* SpaceTargetResolver::liveSpacesOf(const LiveSpaces& live,
                                                                                     const DisplayIdentifier& display) {
  auto key = liveDisplayOf(live, display);
  // The pointer leads into `live` and is valid only as long as that map is. The key was taken from
  // the same map, so `at` finds it.
  return key ? &live.at(*key) : nullptr;
}

std::optional<DisplayIdentifier> SpaceTargetResolver::liveDisplayOf(const LiveSpaces& live,
                                                                    const DisplayIdentifier& display) {
  if (live.count(display)) return display;
  // An empty identity is never redirected to the shared list. With two or more live displays an
  // unknown identity gives nothing, since there is no telling which list it means.
  if (live.size() == 1 && !display.empty()) return live.begin()->first;
  return std::nullopt;
}

std::map<DisplayIdentifier, DeviceSpaceMap> SpaceTargetResolver::bindSpaceMaps(const std::vector<SpaceLayout>& layouts,
                                                                               const LiveSpaces& live, Date date) {
  std::map<DisplayIdentifier, DeviceSpaceMap> result;
  for (const auto& [display, displayLayouts] : layoutsByDisplay(layouts)) {
    auto* liveSpaces = liveSpacesOf(live, display);
    if (!liveSpaces) continue;
    // Desktops without an identifier still hold their place in the ordinal.
    auto desktops = userDesktops(*liveSpaces);
    DeviceSpaceMap map;
    map.displayUUID = display;
    for (const auto& layout : displayLayouts) {
      auto k = layout.spaceIndex;
      // With three Desktops, ordinals 1 to 3 are bound and 0 or 4 is skipped. The check for k < 1
      // must come first, because a negative value would turn into a huge one in the cast.
      if (k < 1 || static_cast<std::size_t>(k) > desktops.size()) continue;
      const auto& desktop = desktops[static_cast<std::size_t>(k - 1)];
      map.bindings[k] = SpaceBinding{desktop.uuid, desktop.id64, SpaceBindingSource::capture, date};
      // The identifier may be kNoSpace here. The UUID still binds the Desktop, and resolveTarget
      // ignores a stored kNoSpace.
      map.spaceIDsByIndex[k] = desktop.id64;
    }
    if (map.bindings.empty()) continue;
    map.lastValidatedAt = date;
    map.lastSeenSpaceCount = static_cast<decltype(map.lastSeenSpaceCount)>(desktops.size());
    // Covers all layouts of the display, even those whose ordinal was skipped above, because
    // restoreSpaces computes its side of the comparison from the full set too.
    map.layoutFingerprint = layoutFingerprint(layouts, display);
    result.insert_or_assign(display, std::move(map));
  }
  return result;
}

// Each application of a layout votes for the Desktop it runs on now, and the ordinal is bound to
// the clear winner. Applications that are not in `applicationDesktops`, or whose Desktop is not a
// user Desktop of this display, do not vote. Ordinals without a clear winner are absent from the
// result, as are displays left with no binding.
SpaceTargetResolver::InferredBindings SpaceTargetResolver::resolveSlots(
    const std::vector<SpaceLayout>& layouts, const std::map<std::string, std::string>& applicationDesktops,
    const LiveSpaces& live, Date date) {
  InferredBindings result;
  for (const auto& [display, displayLayouts] : layoutsByDisplay(layouts)) {
    auto* liveSpaces = liveSpacesOf(live, display);
    if (!liveSpaces) continue;
    std::map<std::string, LiveSpace> byUUID;
    for (const auto& desktop : userDesktops(*liveSpaces)) byUUID.emplace(desktop.uuid, desktop);

    for (const auto& layout : displayLayouts) {
      // A set, so an application with several placements on the ordinal still has one vote.
      std::set<std::string> applications;
      for (const auto& placement : layout.windowPlacements) applications.insert(placement.appIdentity);
      std::map<std::string, int> votes;
      for (const auto& application : applications) {
        auto where = applicationDesktops.find(application);
        if (where != applicationDesktops.end() && byUUID.contains(where->second)) ++votes[where->second];
      }
      int best = 0;
      int holders = 0;
      const std::string* winner = nullptr;
      // `holders` counts the Desktops that share the highest count and starts again at 1 when a
      // higher count turns up. Votes of 1, 2 and 2 end with best 2 and holders 2, a tie.
      for (const auto& [uuid, count] : votes) {
        if (count > best) {
          best = count;
          holders = 1;
          winner = &uuid;
        } else if (count == best) {
          ++holders;
        }
      }
      // A winner needs at least two votes and no tie: 3 against 1 binds, 2 against 2 does not, and
      // a single vote is too little evidence.
      if (best < 2 || holders != 1) continue;
      const auto& desktop = byUUID.at(*winner);
      result[display].insert_or_assign(static_cast<int>(layout.spaceIndex),
                                       SpaceBinding{desktop.uuid, desktop.id64, SpaceBindingSource::inferred, date});
    }
  }

  // One Desktop won by two ordinals says nothing about either of them.
  for (auto it = result.begin(); it != result.end();) {
    std::map<std::string, int> ordinalsPerUUID;
    // Counting is finished before anything is erased, so all ordinals that share a Desktop go, not
    // just the later ones. If 1 and 3 both won A and 2 won B, only 2 keeps its binding.
    for (const auto& [ordinal, binding] : it->second) ++ordinalsPerUUID[binding.uuid];
    std::erase_if(it->second, [&](const auto& entry) { return ordinalsPerUUID[entry.second.uuid] > 1; });
    it = it->second.empty() ? result.erase(it) : std::next(it);
  }
  return result;
}

// The first match wins, and currentOrdinal tells where the Desktop is now, which may differ from
// the ordinal asked for. Take live Desktops A (5), B (8), C (9) and ordinal 1: a binding to C
// gives C at position 3; without it, stored identifier 8 gives B at position 2; with neither,
// position gives A.
std::optional<SpaceTargetResolver::Resolved> SpaceTargetResolver::resolveTarget(
    int ordinal, const std::optional<SpaceBinding>& binding, const std::vector<LiveSpace>& displaySpaces,
    std::optional<SpaceID> storedID) {
  auto candidates = userDesktopsWithSpaceID(displaySpaces);
  if (binding) {
    for (std::size_t i = 0; i < candidates.size(); ++i)
      if (candidates[i].uuid == binding->uuid)
        return Resolved{candidates[i].uuid, candidates[i].id64, static_cast<int>(i + 1), binding->source};
  }
  if (storedID && *storedID != kNoSpace) {
    for (std::size_t i = 0; i < candidates.size(); ++i)
      if (candidates[i].id64 == *storedID)
        return Resolved{candidates[i].uuid, *storedID, static_cast<int>(i + 1), SpaceBindingSource::ordinal};
  }
  // Also reached when the bound or stored Desktop no longer exists. An ordinal beyond the live
  // count resolves to nothing, and restoreSpaces then tries a rebuilt map.
  if (ordinal >= 1 && static_cast<std::size_t>(ordinal) <= candidates.size()) {
    const auto& c = candidates[static_cast<std::size_t>(ordinal - 1)];
    return Resolved{c.uuid, c.id64, ordinal, SpaceBindingSource::ordinal};
  }
  return std::nullopt;
}

std::set<SpaceTargetResolver::Slot> SpaceTargetResolver::slotsSharingTarget(
    const std::map<Slot, std::string>& resolvedUUIDs) {
  std::map<std::string, int> holders;
  // The first pass must count every slot before the second can select. If slots (d1, 1) and (d2,
  // 1) both point to A and (d1, 2) to B, the first two are returned.
  for (const auto& [slot, uuid] : resolvedUUIDs) ++holders[uuid];
  std::set<Slot> out;
  for (const auto& [slot, uuid] : resolvedUUIDs)
    if (holders[uuid] > 1) out.insert(slot);
  return out;
}

}  // namespace lw
