#pragma once
// Everything the system knows about Desktops (Spaces) comes through this interface: the Desktops of
// every display, the Desktops of a window, the type of a Desktop, the current Desktop of a display,
// and switching it. Every operation answers a fixed failure value instead of failing, so no caller
// ever handles an error from this layer.
//
// Header-only on purpose: the platform backend implements it without linking the core library.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/executor.h"
#include "base/json_fwd.h"

namespace lw {

using ConnectionID = std::int32_t;      // window-server connection; 0 means none
using WindowNumber = std::uint32_t;     // the number the window list reports
using SpaceID = std::uint64_t;          // managed Desktop identifier; 0 stands for none
using SpaceTypeCode = std::int32_t;     // 0 user Desktop; anything else is not; -1 unknown
using DisplayIdentifier = std::string;  // the display's UUID text ("Display Identifier")

inline constexpr ConnectionID kNoConnection = 0;
inline constexpr SpaceID kNoSpace = 0;
inline constexpr SpaceTypeCode kUserSpaceType = 0;
inline constexpr SpaceTypeCode kUnknownSpaceType = -1;

// The managed-display list, one String-keyed dictionary of any values per display:
//   "Display Identifier": String
//   "Spaces": array of dictionaries, the display's Desktops in the window server's order, each with
//             "uuid" (String), "type" (integer), "ManagedSpaceID" (unsigned) and/or "id64" (unsigned).
// Readers treat every key as untrusted: a missing or mistyped value skips the entry.
using ManagedDisplaySpaces = std::vector<json::Json>;

namespace spaces_keys {
inline constexpr std::string_view kDisplayIdentifier = "Display Identifier";
inline constexpr std::string_view kSpaces = "Spaces";
inline constexpr std::string_view kUuid = "uuid";
inline constexpr std::string_view kType = "type";
inline constexpr std::string_view kManagedSpaceID = "ManagedSpaceID";
inline constexpr std::string_view kId64 = "id64";
}  // namespace spaces_keys

class SpacesService {
 public:
  virtual ~SpacesService() = default;

  // The process's connection; 0 when there is none.
  virtual ConnectionID mainConnectionID() = 0;
  // Absent when the list cannot be read.
  virtual std::optional<ManagedDisplaySpaces> copyManagedDisplaySpaces() = 0;
  // Empty when unknown.
  virtual std::vector<WindowNumber> windowsOnSpace(SpaceID space) = 0;
  // The Desktops a window is on, in the window server's order; empty for a window on no Desktop,
  // absent when unknown.
  virtual std::optional<std::vector<SpaceID>> spacesForWindow(WindowNumber window) = 0;
  // Absent when unknown.
  virtual std::optional<bool> windowIsOrderedIn(WindowNumber window) = 0;
  // kUnknownSpaceType when unknown.
  virtual SpaceTypeCode spaceType(SpaceID space) = 0;
  // Absent when unknown.
  virtual std::optional<DisplayIdentifier> displayForSpace(SpaceID space) = 0;
  // The Desktop shown on that display; kNoSpace when unknown.
  virtual SpaceID currentSpace(const DisplayIdentifier& display) = 0;
  // Asks for the switch; true when the Desktop shown then reads back as the one asked for.
  virtual bool setCurrentSpace(const DisplayIdentifier& display, SpaceID space) = 0;
  // The same without waiting for the window manager: `done` runs on `on` with the switch's result.
  virtual void setCurrentSpaceAsync(const DisplayIdentifier& display, SpaceID space, Executor& on,
                                    std::function<void(bool)> done) {
    bool switched = setCurrentSpace(display, space);
    on.post([done = std::move(done), switched] { done(switched); });
  }
  // Puts a window on the Desktop without quitting its application; true when the window then reads
  // back as being there.
  virtual bool moveWindowToSpace(WindowNumber window, SpaceID space) = 0;
};

}  // namespace lw
