#pragma once
// Which of an application's windows are real windows a user would want back: not toolbars and
// strips, not tiny panels, not windows parked off every screen, not the hidden 500 × 500
// placeholder some applications keep in a corner. Pure functions of their arguments.

#include <cstdint>
#include <vector>

#include "base/geometry.h"
#include "launch/process_windows.h"

namespace lw {

// Indices of the windows that lie on a screen and are at least 200 × 100 (thin bars of height 60
// or less never count), largest area first, equal areas in input order. Frames in one coordinate
// system (the callers pass bottom-left frames).
std::vector<int> realWindowIndices(const std::vector<Rect>& windowFrames, const std::vector<Rect>& screenFrames);

// The window numbers of a process's real windows: on-screen ones first, each group largest first.
// Screen frames are bottom-left; the entries' bounds top-left against the primary height.
std::vector<std::uint32_t> credibleWindowNumbers(const std::vector<ProcessWindow>& entries,
                                                 const std::vector<Rect>& screenFrames, double primaryHeight);

}  // namespace lw
