/*
 * Serves each query from a public table, with a fallback for keys that have no entry. Switches and
 * moves are recorded and also written back into the tables, so `currentSpace` and
 * `spacesForWindow` reflect them afterwards.
 */
#include "spaces/mock_spaces_service.h"

namespace lw {

namespace {
// Uses find, so asking for an unknown key does not insert an entry as operator[] would.
template <class Map, class Key>
auto lookup(const Map& map, const Key& key) -> std::optional<typename Map::mapped_type> {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}
}  // namespace

ConnectionID MockSpacesService::mainConnectionID() { return stubbedConnectionID; }

std::optional<ManagedDisplaySpaces> MockSpacesService::copyManagedDisplaySpaces() {
  ++copyManagedDisplaySpacesCallCount;
  return stubbedDisplaySpaces;
}

std::vector<WindowNumber> MockSpacesService::windowsOnSpace(SpaceID space) {
  return lookup(stubbedWindowsForSpace, space).value_or(std::vector<WindowNumber>{});
}

// A window without an entry gives no value, which differs from an entry holding an empty list.
std::optional<std::vector<SpaceID>> MockSpacesService::spacesForWindow(WindowNumber window) {
  return lookup(stubbedSpacesForWindow, window);
}

std::optional<bool> MockSpacesService::windowIsOrderedIn(WindowNumber window) {
  return lookup(stubbedWindowIsOrderedIn, window);
}

SpaceTypeCode MockSpacesService::spaceType(SpaceID space) {
  return lookup(stubbedSpaceTypes, space).value_or(kUserSpaceType);
}

std::optional<DisplayIdentifier> MockSpacesService::displayForSpace(SpaceID space) {
  return lookup(stubbedDisplayForSpace, space);
}

SpaceID MockSpacesService::currentSpace(const DisplayIdentifier& display) {
  return lookup(stubbedCurrentSpace, display).value_or(kNoSpace);
}

bool MockSpacesService::setCurrentSpace(const DisplayIdentifier& display, SpaceID space) {
  recordedSpaceSwitches.push_back({display, space});
  stubbedCurrentSpace[display] = space;
  return true;
}

// The attempt is recorded before the refusal check, so refused moves are listed too.
// `stubbedWindowsForSpace` is left alone, and `windowsOnSpace` keeps its old answer.
bool MockSpacesService::moveWindowToSpace(WindowNumber window, SpaceID space) {
  recordedWindowMoves.emplace_back(window, space);
  if (refusedWindowMoves.contains(window)) return false;
  stubbedSpacesForWindow[window] = {space};
  return true;
}

}  // namespace lw
