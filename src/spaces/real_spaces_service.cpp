/*
 * Translates Space calls into desktop calls and back: ids start at 1 here and desktop positions at
 * 0 underneath, and desktopOf does the inward conversion with its range check. The other service
 * calls first ask mainConnectionID whether desktops are available and return their failure value
 * if not. Lookups then run inside guarded, which logs a raised exception and returns a failure
 * value too, so a caller cannot tell these causes apart. No desktop state is cached; counts and
 * positions are read again when needed.
 */
#include "spaces/real_spaces_service.h"

#include <array>

#include "base/json.h"
#include "base/log.h"
#include "base/sha256.h"
#include "base/uuid.h"
#include "platform/desktops/desktop_system.h"
#include "platform/displays/display_source.h"
#include "platform/exception_catcher.h"
#include "platform/windows/window_system.h"

namespace lw {

namespace {

// Every platform call runs inside the guard; a raised platform exception becomes the failure value.
template <class T, class F>
T guarded(std::string_view name, T failure, F&& call) {
  // After a caught exception failure is returned, not result, whatever the call had done by then.
  // The error may be empty even so, which is why the log text allows for none.
  T result = failure;
  std::optional<CaughtError> error;
  if (ExceptionCatcher::catchException([&] { result = call(); }, &error)) return result;
  log::line("[SkyLight] " + std::string(name) + " exception: " + (error ? error->localizedDescription : ""));
  return failure;
}

}  // namespace

RealSpacesService::RealSpacesService(platform::DesktopSystem& desktops, platform::DisplaySource& displays,
                                     platform::WindowSystem& windows)
    : desktops_(desktops), displays_(displays), windows_(windows) {}

std::string RealSpacesService::desktopUuid(std::uint32_t position) {
  // The text depends on the position alone, so it is the same in each run, and a desktop that
  // changes position takes the UUID of its new place. Only the first 16 of the digest's 32 bytes
  // are used.
  auto digest = sha256("larchwise.desktop:" + std::to_string(position));
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = digest[i];
  // These two masks set the UUID version to 5 and the standard variant bits, and keep the rest:
  // 0xAB in byte 6 becomes 0x5B, and 0xFF in byte 8 becomes 0xBF.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x50);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return Uuid(bytes).str();
}

ConnectionID RealSpacesService::mainConnectionID() {
  return guarded<ConnectionID>("SLSMainConnectionID", kNoConnection,
                               [&] { return desktops_.isAvailable() ? ConnectionID{1} : kNoConnection; });
}

std::optional<DisplayIdentifier> RealSpacesService::managedDisplay() {
  auto displays = displays_.displays();
  if (displays.empty()) return std::nullopt;
  // The first listed display stands for all of them; with none connected, the calls that need a
  // managed display take their failure value.
  return displays.front().identity;
}

std::optional<std::uint32_t> RealSpacesService::desktopOf(SpaceID space) {
  auto count = desktops_.desktopCount();
  // With four desktops, ids 1 to 4 become positions 0 to 3 and 5 is refused, as is any id while
  // the count is unknown. kNoSpace has to be refused before the subtraction.
  if (!count || space == kNoSpace || space > *count) return std::nullopt;
  return static_cast<std::uint32_t>(space - 1);
}

std::optional<ManagedDisplaySpaces> RealSpacesService::copyManagedDisplaySpaces() {
  if (mainConnectionID() == kNoConnection) return std::nullopt;
  return guarded<std::optional<ManagedDisplaySpaces>>(
      "SLSCopyManagedDisplaySpaces", std::nullopt, [&]() -> std::optional<ManagedDisplaySpaces> {
        auto display = managedDisplay();
        auto count = desktops_.desktopCount();
        if (!display || !count) return std::nullopt;
        json::Json spaces = json::Json::array();
        for (std::uint32_t i = 0; i < *count; ++i) {
          json::Json space = json::Json::object();
          space[std::string(spaces_keys::kUuid)] = desktopUuid(i);
          space[std::string(spaces_keys::kType)] = kUserSpaceType;
          // Both id keys carry the same number, position + 1, which is the form desktopOf accepts
          // back.
          space[std::string(spaces_keys::kManagedSpaceID)] = static_cast<std::uint64_t>(i) + 1;
          space[std::string(spaces_keys::kId64)] = static_cast<std::uint64_t>(i) + 1;
          spaces.push_back(std::move(space));
        }
        json::Json entry = json::Json::object();
        entry[std::string(spaces_keys::kDisplayIdentifier)] = *display;
        entry[std::string(spaces_keys::kSpaces)] = std::move(spaces);
        return ManagedDisplaySpaces{std::move(entry)};
      });
}

std::vector<WindowNumber> RealSpacesService::windowsOnSpace(SpaceID space) {
  if (mainConnectionID() == kNoConnection) return {};
  return guarded<std::vector<WindowNumber>>("windowsOnSpace", {}, [&] {
    auto desktop = desktopOf(space);
    // An id outside the list gives an empty result, and so does a failure, so empty does not prove
    // that the desktop has no windows.
    return desktop ? desktops_.windowsOnDesktop(*desktop) : std::vector<WindowNumber>{};
  });
}

std::optional<std::vector<SpaceID>> RealSpacesService::spacesForWindow(WindowNumber window) {
  if (mainConnectionID() == kNoConnection) return std::nullopt;
  return guarded<std::optional<std::vector<SpaceID>>>(
      "SLSCopySpacesForWindows", std::nullopt, [&]() -> std::optional<std::vector<SpaceID>> {
        // No value means the window is unmanaged or the lookup failed, which callers must keep
        // apart from the empty list for a managed window without a desktop.
        if (!desktops_.isManaged(window)) return std::nullopt;
        auto desktop = desktops_.desktopOfWindow(window);
        if (!desktop) return std::vector<SpaceID>{};  // managed, but on no desktop
        // Tested before the + 1 below, which would turn the marker into a false id. With three
        // desktops the result is 1, 2, 3; with an unknown count it is empty.
        if (*desktop == platform::kAllDesktops) {
          std::vector<SpaceID> all;
          for (std::uint32_t i = 0; i < desktops_.desktopCount().value_or(0); ++i) all.push_back(SpaceID{i} + 1);
          return all;
        }
        return std::vector<SpaceID>{SpaceID{*desktop} + 1};
      });
}

std::optional<bool> RealSpacesService::windowIsOrderedIn(WindowNumber window) {
  if (mainConnectionID() == kNoConnection) return std::nullopt;
  // A minimised window is ordered out; one on another desktop stays ordered in.
  return guarded<std::optional<bool>>("SLSWindowIsOrderedIn", std::nullopt, [&]() -> std::optional<bool> {
    auto minimized = windows_.isMinimized(window);
    // An unknown minimised state stays unknown instead of being reported as ordered in or out.
    if (!minimized) return std::nullopt;
    return !*minimized;
  });
}

SpaceTypeCode RealSpacesService::spaceType(SpaceID space) {
  if (mainConnectionID() == kNoConnection) return kUnknownSpaceType;
  return guarded<SpaceTypeCode>("SLSSpaceGetType", kUnknownSpaceType,
                                [&] { return desktopOf(space) ? kUserSpaceType : kUnknownSpaceType; });
}

std::optional<DisplayIdentifier> RealSpacesService::displayForSpace(SpaceID space) {
  if (mainConnectionID() == kNoConnection) return std::nullopt;
  return guarded<std::optional<DisplayIdentifier>>(
      "displayForSpace", std::nullopt,
      [&]() -> std::optional<DisplayIdentifier> { return desktopOf(space) ? managedDisplay() : std::nullopt; });
}

SpaceID RealSpacesService::currentSpace(const DisplayIdentifier& display) {
  if (mainConnectionID() == kNoConnection) return kNoSpace;
  return guarded<SpaceID>("SLSManagedDisplayGetCurrentSpace", kNoSpace, [&]() -> SpaceID {
    // Every monitor shows the one shared Desktop list: any display identity has its current Desktop.
    if (display.empty() || !managedDisplay()) return kNoSpace;
    auto current = desktops_.currentDesktop();
    return current ? SpaceID{*current} + 1 : kNoSpace;
  });
}

bool RealSpacesService::setCurrentSpace(const DisplayIdentifier& display, SpaceID space) {
  if (mainConnectionID() == kNoConnection) return false;
  return guarded<bool>("SLSManagedDisplaySetCurrentSpace", false, [&] {
    auto desktop = desktopOf(space);
    // The display identity only has to be non-empty; it is not compared with the managed one,
    // because the desktop list is shared.
    if (display.empty() || !managedDisplay() || !desktop) return false;
    return desktops_.requestCurrentDesktop(*desktop);
  });
}

void RealSpacesService::setCurrentSpaceAsync(const DisplayIdentifier& display, SpaceID space, Executor& on,
                                             std::function<void(bool)> done) {
  // Stays empty without a connection, display identity or monitor, for an id out of range, and
  // after an exception.
  std::optional<std::uint32_t> desktop;
  if (mainConnectionID() != kNoConnection)
    desktop = guarded<std::optional<std::uint32_t>>("SLSManagedDisplaySetCurrentSpace", std::nullopt,
                                                    [&]() -> std::optional<std::uint32_t> {
                                                      if (display.empty() || !managedDisplay()) return std::nullopt;
                                                      return desktopOf(space);
                                                    });
  if (!desktop) {
    // A refusal is reported through the executor as well, so the caller gets its answer in the
    // same place as for an accepted request.
    on.post([done = std::move(done)] { done(false); });
    return;
  }
  desktops_.requestCurrentDesktopAsync(*desktop, on, std::move(done));
}

bool RealSpacesService::moveWindowToSpace(WindowNumber window, SpaceID space) {
  if (mainConnectionID() == kNoConnection) return false;
  return guarded<bool>("moveWindowToSpace", false, [&] {
    auto desktop = desktopOf(space);
    return desktop && desktops_.moveWindowToDesktop(window, *desktop);
  });
}

}  // namespace lw
