#pragma once
// The store's Desktop snapshot: a SpaceSnapshotter over a fresh Spaces service, whose live list
// binds the captured layouts.

#include <memory>

#include "spaces/space_snapshotter.h"
#include "store/store_services.h"

namespace lw {

namespace platform {
class DesktopSystem;
}

class SpaceSnapshotService final : public DesktopSnapshot {
 public:
  SpaceSnapshotService(std::unique_ptr<SpacesService> service, platform::WindowSystem& windows,
                       platform::RunningApplications& apps, platform::DisplaySource& displays);

  std::vector<SpaceLayout> captureSpaceLayouts() override;
  std::map<std::string, DeviceSpaceMap> bindSpaceMaps(const std::vector<SpaceLayout>& layouts, Date now) override;

 private:
  std::unique_ptr<SpacesService> service_;
  SpaceSnapshotter snapshotter_;
};

// What the store takes: every snapshot with its own new Spaces service over these layers.
DesktopSnapshotFactory makeDesktopSnapshotFactory(platform::DesktopSystem& desktops, platform::DisplaySource& displays,
                                                  platform::WindowSystem& windows, platform::RunningApplications& apps);

}  // namespace lw
