#pragma once
// Brings every display that has a layout for one workspace ordinal to the Desktop the workspace
// means (binding, stored identifier or position), falling back to a map rebuilt from the live
// Desktops, and writes what it learned back into the workspace's Desktop maps.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "model/space_layout.h"
#include "spaces/spaces_service.h"

namespace lw {

class Clock;
class Executor;
class SyncLogBuffer;

class SpaceRestorer {
 public:
  // `main` is the main thread's executor: the window manager's answers and `done` run on it.
  SpaceRestorer(SpacesService& service, SyncLogBuffer& log, Clock& clock, Executor& main);

  // Switches every display with a layout for `spaceIndex` (on the main thread) without waiting:
  // each switch is asked for once the one before has been answered, and `done` runs on the main
  // executor once the last is answered (the answer is the window manager's own: the current Desktop
  // read back, so no pause follows it). With no layout for the ordinal, `done` runs at once. `maps`
  // is updated before this returns. Answers that arrive after the restorer is gone are dropped.
  void restoreSpaces(int spaceIndex, const std::vector<SpaceLayout>& layouts,
                     std::map<DisplayIdentifier, DeviceSpaceMap>& maps, std::function<void()> done);

  // The fresh map with the existing map's bindings and fingerprint carried over.
  std::optional<DeviceSpaceMap> refreshedSpaceMap(const DisplayIdentifier& display, const DeviceSpaceMap* existing);
  // The display's user Desktops as the service types them, numbered in the window server's order.
  std::optional<DeviceSpaceMap> freshSpaceMap(const DisplayIdentifier& display);

  SpacesService& service() { return service_; }

 private:
  struct Switch {
    DisplayIdentifier display;
    int spaceIndex = 0;
    SpaceID target = kNoSpace;
  };
  struct PendingSwitches {
    std::vector<Switch> queue;
    std::size_t next = 0;
    std::function<void()> done;
  };
  void switchNext(const std::shared_ptr<PendingSwitches>& pending);

  SpacesService& service_;
  SyncLogBuffer& log_;
  Clock& clock_;
  Executor& main_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
