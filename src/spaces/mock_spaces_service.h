#pragma once
// A SpacesService that answers from tables its owner fills and records every switch asked of it,
// so the Desktop logic runs without a window server. One thread at a time.

#include <map>
#include <set>
#include <utility>

#include "base/json.h"
#include "spaces/spaces_service.h"

namespace lw {

struct RecordedSpaceSwitch {
  DisplayIdentifier displayUUID;
  SpaceID spaceID = kNoSpace;
  bool operator==(const RecordedSpaceSwitch&) const = default;
};

class MockSpacesService : public SpacesService {
 public:
  ConnectionID stubbedConnectionID = 0;
  std::optional<ManagedDisplaySpaces> stubbedDisplaySpaces;
  std::map<SpaceID, std::vector<WindowNumber>> stubbedWindowsForSpace;
  std::map<WindowNumber, std::vector<SpaceID>> stubbedSpacesForWindow;
  std::map<WindowNumber, bool> stubbedWindowIsOrderedIn;
  std::map<SpaceID, SpaceTypeCode> stubbedSpaceTypes;
  std::map<SpaceID, DisplayIdentifier> stubbedDisplayForSpace;
  std::map<DisplayIdentifier, SpaceID> stubbedCurrentSpace;
  std::vector<RecordedSpaceSwitch> recordedSpaceSwitches;
  int copyManagedDisplaySpacesCallCount = 0;

  ConnectionID mainConnectionID() override;
  std::optional<ManagedDisplaySpaces> copyManagedDisplaySpaces() override;
  std::vector<WindowNumber> windowsOnSpace(SpaceID space) override;
  std::optional<std::vector<SpaceID>> spacesForWindow(WindowNumber window) override;
  std::optional<bool> windowIsOrderedIn(WindowNumber window) override;
  SpaceTypeCode spaceType(SpaceID space) override;  // 0 for a Desktop without an entry
  std::optional<DisplayIdentifier> displayForSpace(SpaceID space) override;
  SpaceID currentSpace(const DisplayIdentifier& display) override;
  // Records the switch and makes it the display's current Desktop, so a later read sees it.
  bool setCurrentSpace(const DisplayIdentifier& display, SpaceID space) override;
  // Records the move; unless the window is refused, it is then on that Desktop alone.
  bool moveWindowToSpace(WindowNumber window, SpaceID space) override;
  std::vector<std::pair<WindowNumber, SpaceID>> recordedWindowMoves;
  std::set<WindowNumber> refusedWindowMoves;
};

}  // namespace lw
