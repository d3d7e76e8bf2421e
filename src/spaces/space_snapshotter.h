#pragma once
// A picture of which applications have windows on which Desktop of which display, across every
// Desktop at once and without switching any: one SpaceLayout per Desktop that holds a credible
// application window. One snapshotter serves one capture.

#include <cstdint>
#include <set>
#include <vector>

#include "base/geometry.h"
#include "model/space_layout.h"
#include "spaces/process_windows.h"
#include "spaces/space_target_resolver.h"
#include "spaces/spaces_service.h"

namespace lw {

namespace platform {
class WindowSystem;
class RunningApplications;
class DisplaySource;
}  // namespace platform

class SpaceSnapshotter {
 public:
  SpaceSnapshotter(SpacesService& service, platform::WindowSystem& windows, platform::RunningApplications& apps,
                   platform::DisplaySource& displays);

  SpacesService& service() { return service_; }
  // The user Desktops (with an id) of each display that the last capture worked from.
  const SpaceTargetResolver::LiveSpaces& lastLiveSnapshot() const { return lastLiveSnapshot_; }

  // Sorted by display identity, then Desktop number. Never fails: problems give fewer layouts.
  std::vector<SpaceLayout> captureSpaceLayouts();

 private:
  SpacesService& service_;
  platform::WindowSystem& windows_;
  platform::RunningApplications& apps_;
  platform::DisplaySource& displays_;
  SpaceTargetResolver::LiveSpaces lastLiveSnapshot_;
};

// Which of one process's windows count as its real windows: the credible ones, reduced to the
// reference window, the visible ones and those at least as large as the reference.
std::set<std::uint32_t> credibleWindowNumberSet(const std::vector<ProcessWindow>& entries,
                                                const std::vector<Rect>& screenFrames, SpacesService& service,
                                                double primaryHeight);
// The snapshot's twin, taking the service from the snapshotter.
std::set<std::uint32_t> credibleWindowNumberSetForSnapshot(const std::vector<ProcessWindow>& entries,
                                                           const std::vector<Rect>& screenFrames,
                                                           SpaceSnapshotter& snapshotter, double primaryHeight);

}  // namespace lw
