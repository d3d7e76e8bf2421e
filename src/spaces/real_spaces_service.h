#pragma once
// The Spaces service over the desktops layer. EWMH desktops are shared by every monitor, so they
// are presented as the platform presents Desktops when displays do not have separate Spaces: one
// managed display, named by the primary monitor's identity, holding every desktop in order as a
// user Desktop. A Desktop's id is its position + 1; its "uuid" is derived from its position.
// Without a display connection or an EWMH window manager the connection is 0 and every call takes
// its failure value.

#include <cstdint>
#include <string>

#include "spaces/spaces_service.h"

namespace lw {

namespace platform {
class DesktopSystem;
class DisplaySource;
class WindowSystem;
}  // namespace platform

class RealSpacesService final : public SpacesService {
 public:
  RealSpacesService(platform::DesktopSystem& desktops, platform::DisplaySource& displays,
                    platform::WindowSystem& windows);

  ConnectionID mainConnectionID() override;
  std::optional<ManagedDisplaySpaces> copyManagedDisplaySpaces() override;
  std::vector<WindowNumber> windowsOnSpace(SpaceID space) override;
  std::optional<std::vector<SpaceID>> spacesForWindow(WindowNumber window) override;
  std::optional<bool> windowIsOrderedIn(WindowNumber window) override;
  SpaceTypeCode spaceType(SpaceID space) override;
  std::optional<DisplayIdentifier> displayForSpace(SpaceID space) override;
  SpaceID currentSpace(const DisplayIdentifier& display) override;
  bool setCurrentSpace(const DisplayIdentifier& display, SpaceID space) override;
  void setCurrentSpaceAsync(const DisplayIdentifier& display, SpaceID space, Executor& on,
                            std::function<void(bool)> done) override;
  bool moveWindowToSpace(WindowNumber window, SpaceID space) override;

  // The stable UUID text of the desktop at a 0-based position.
  static std::string desktopUuid(std::uint32_t position);

 private:
  std::optional<DisplayIdentifier> managedDisplay();
  std::optional<std::uint32_t> desktopOf(SpaceID space);

  platform::DesktopSystem& desktops_;
  platform::DisplaySource& displays_;
  platform::WindowSystem& windows_;
};

}  // namespace lw
