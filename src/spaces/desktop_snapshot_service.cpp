/*
 * Pairs a Spaces service with the snapshotter that reads through it, so one object serves one
 * capture and its binding. Layouts come from the snapshotter, and binding hands them, with the
 * snapshotter's last live list, to the resolver.
 */
#include "spaces/desktop_snapshot_service.h"

#include "spaces/real_spaces_service.h"
#include "spaces/space_target_resolver.h"

namespace lw {

// The snapshotter is built on `*service_`, so `service_` must stay declared before it: it is then
// initialised first and destroyed last.
SpaceSnapshotService::SpaceSnapshotService(std::unique_ptr<SpacesService> service, platform::WindowSystem& windows,
                                           platform::RunningApplications& apps, platform::DisplaySource& displays)
    : service_(std::move(service)), snapshotter_(*service_, windows, apps, displays) {}

std::vector<SpaceLayout> SpaceSnapshotService::captureSpaceLayouts() { return snapshotter_.captureSpaceLayouts(); }

std::map<std::string, DeviceSpaceMap> SpaceSnapshotService::bindSpaceMaps(const std::vector<SpaceLayout>& layouts,
                                                                          Date now) {
  return SpaceTargetResolver::bindSpaceMaps(layouts, snapshotter_.lastLiveSnapshot(), now);
}

DesktopSnapshotFactory makeDesktopSnapshotFactory(platform::DesktopSystem& desktops, platform::DisplaySource& displays,
                                                  platform::WindowSystem& windows,
                                                  platform::RunningApplications& apps) {
  // The layers are captured by reference and used at each later call, so they must outlive the
  // factory.
  return [&desktops, &displays, &windows, &apps]() -> std::unique_ptr<DesktopSnapshot> {
    return std::make_unique<SpaceSnapshotService>(std::make_unique<RealSpacesService>(desktops, displays, windows),
                                                  windows, apps, displays);
  };
}

}  // namespace lw
