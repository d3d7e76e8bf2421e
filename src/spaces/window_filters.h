#pragma once
// Which of an application's windows are real windows a user would want back: not toolbars and
// strips, not tiny panels, not windows parked off every screen, not the hidden 500 × 500
// placeholder some applications keep in a corner. Pure functions of their arguments.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "platform/displays/display_source.h"
#include "spaces/monitor_manager.h"
#include "spaces/process_windows.h"

namespace lw {

// Indices of the windows that lie on a screen and are at least 200 × 100 (thin bars of height 60
// or less never count), largest area first, equal areas in input order. Frames in one coordinate
// system (the callers pass bottom-left frames).
std::vector<int> realWindowIndices(const std::vector<Rect>& windowFrames, const std::vector<Rect>& screenFrames);

// The window numbers of a process's real windows: on-screen ones first, each group largest first.
// Screen frames are bottom-left; the entries' bounds top-left against the primary height.
std::vector<std::uint32_t> credibleWindowNumbers(const std::vector<ProcessWindow>& entries,
                                                 const std::vector<Rect>& screenFrames, double primaryHeight);

// A number in the shortest plain decimal form that reads back the same ("5.0", "0.3"), for log lines.
std::string decimalText(double value);
// A number cut to its whole part ("12" for 12.7; "0" when not finite), for log lines.
std::string wholeText(double value);

// The screens as one capture sees them: the monitor manager's numbered displays (the numbers
// workspaces store), the monitors themselves, and which of them is the main screen.
struct CaptureScreens {
  std::vector<DisplayInfo> connectedDisplays;
  std::vector<platform::Display> screens;
  std::optional<std::string> mainScreenIdentity;

  std::vector<Rect> frames() const;  // bottom-left
  double primaryHeight() const;
};

CaptureScreens readCaptureScreens(const MonitorManager& monitors, const platform::DisplaySource& displays,
                                  const platform::WindowSystem* windows);

// Where a window lies: "Monitor N" (N counting the connected displays from 1) or "Any Monitor",
// and its bottom-left origin.
struct WindowScreenMatch {
  std::string monitorName;
  Point bottomLeftOrigin;
  bool operator==(const WindowScreenMatch&) const = default;
};

// Names the monitor of a top-left window frame: the screen it overlaps most (else the main screen,
// else the first), matched to a connected display by frame; failing that, the display holding the
// window's centre (the display list may be stale); else "Any Monitor". Logs each step.
WindowScreenMatch convertWindowFrame(const CaptureScreens& screens, double x, double y, double width, double height);

// Each numbered display's identity → "Monitor N"; displays whose number no monitor carries are left out.
std::map<std::string, std::string> monitorNamesByDisplayUUID(const CaptureScreens& screens);

}  // namespace lw
