#pragma once
// Ties a workspace's Desktop ordinals to live Desktops: parses the window server's Desktop list,
// binds ordinals when a workspace's Desktops are captured, infers bindings from where applications
// run, and resolves an ordinal to the live Desktop to switch to. Pure functions of their arguments.

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/date.h"
#include "model/space_layout.h"
#include "spaces/spaces_service.h"

namespace lw {

class SpaceTargetResolver {
 public:
  SpaceTargetResolver() = delete;

  // One Desktop of the live list.
  struct LiveSpace {
    std::string uuid;
    SpaceID id64 = kNoSpace;
    std::int64_t type = 0;
    bool operator==(const LiveSpace&) const = default;
  };

  // The live Desktop a target resolved to, its 1-based position among the candidates, and how it was found.
  struct Resolved {
    std::string uuid;
    SpaceID id64 = kNoSpace;
    int currentOrdinal = 0;
    SpaceBindingSource source = SpaceBindingSource::ordinal;
    bool operator==(const Resolved&) const = default;
  };

  // One (display, ordinal) target.
  struct Slot {
    DisplayIdentifier display;
    int ordinal = 0;
    auto operator<=>(const Slot&) const = default;
  };

  using LiveSpaces = std::map<DisplayIdentifier, std::vector<LiveSpace>>;
  using InferredBindings = std::map<DisplayIdentifier, std::map<int, SpaceBinding>>;

  // Malformed displays and Desktops are skipped; a later display with the same identifier wins.
  static LiveSpaces parseLiveSpaces(const ManagedDisplaySpaces& list);
  // The live Desktops a stored display identity means: its own list, or, when the live list is a
  // single list that every monitor shares (as window managers keep Desktops), that one, whichever
  // monitor the identity names, connected now or not. Null when neither applies.
  static const std::vector<LiveSpace>* liveSpacesOf(const LiveSpaces& live, const DisplayIdentifier& display);
  // The live display whose Desktop list serves the display: itself, or the one list every monitor
  // shares when the platform keeps one; none when neither applies.
  static std::optional<DisplayIdentifier> liveDisplayOf(const LiveSpaces& live, const DisplayIdentifier& display);
  // Type 0 only, order kept.
  static std::vector<LiveSpace> userDesktops(const std::vector<LiveSpace>& spaces);
  // Type 0 with a non-zero identifier, order kept.
  static std::vector<LiveSpace> userDesktopsWithSpaceID(const std::vector<LiveSpace>& spaces);
  static std::map<DisplayIdentifier, std::vector<SpaceLayout>> layoutsByDisplay(
      const std::vector<SpaceLayout>& layouts);
  // "1:com.c|2:com.a,com.b": which applications sit on which ordinal of the display.
  static std::string layoutFingerprint(const std::vector<SpaceLayout>& layouts, const DisplayIdentifier& display);
  // The workspace's whole set of Desktop maps after a capture; displays without a binding are absent.
  static std::map<DisplayIdentifier, DeviceSpaceMap> bindSpaceMaps(const std::vector<SpaceLayout>& layouts,
                                                                   const LiveSpaces& live, Date date);
  // Bindings inferred from a vote of the running applications (application identity → Desktop UUID).
  static InferredBindings resolveSlots(const std::vector<SpaceLayout>& layouts,
                                       const std::map<std::string, std::string>& applicationDesktops,
                                       const LiveSpaces& live, Date date);
  // Binding by UUID, then the stored identifier (never 0), then position.
  static std::optional<Resolved> resolveTarget(int ordinal, const std::optional<SpaceBinding>& binding,
                                               const std::vector<LiveSpace>& displaySpaces,
                                               std::optional<SpaceID> storedID);
  // The slots whose Desktop UUID is also the target of another slot.
  static std::set<Slot> slotsSharingTarget(const std::map<Slot, std::string>& resolvedUUIDs);
};

}  // namespace lw
