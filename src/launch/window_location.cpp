/*
 * Works out where a process's windows are: on a Desktop now showing, on another one, nowhere, or
 * not known. The current Desktop IDs are collected first and passed in; a process's window entries
 * are then narrowed to the ones that matter, and the Desktops of those decide the verdict.
 * Separate helpers test a single window against a set of Desktops and compare expected frames with
 * real ones. No state is kept between calls, so an answer holds only for the moment of the
 * reading.
 */
#include "launch/window_location.h"

#include <algorithm>

#include "platform/windows/window_system.h"
#include "spaces/live_list_reading.h"
#include "spaces/window_filters.h"

namespace lw {

namespace {

constexpr std::string_view kCurrentSpace = "Current Space";

// Both limits are inclusive: 200 × 100 passes, while a 1000 × 90 strip fails on height alone.
bool isCredibleSize(const Rect& r) { return r.width() >= 200 && r.height() >= 100; }

// The hidden placeholder some applications keep at the primary's bottom-left corner.
bool isDecoy(const ProcessWindow& w, double primaryHeight) {
  // The match is exact and needs the window to be off screen: with a primary height of 1080 only
  // {0, 580, 500, 500} is dropped, and the same frame on screen is kept.
  return !w.isOnscreen && w.bounds == Rect{0, primaryHeight - 500, 500, 500};
}

}  // namespace

const char* windowLocationName(WindowLocation location) {
  switch (location) {
    case WindowLocation::noWindow:
      return "noWindow";
    case WindowLocation::here:
      return "here";
    case WindowLocation::anotherSpace:
      return "anotherSpace";
    case WindowLocation::unknown:
      return "unknown";
  }
  return "unknown";
}

// An empty result can mean that the list could not be read. `windowIsOnDesktops` then accepts
// every window, whereas `classifyWindowLocation` can no longer answer `here`.
std::set<SpaceID> currentSpaceIDs(SpacesService& spaces) {
  std::set<SpaceID> out;
  auto displays = spaces.copyManagedDisplaySpaces();
  if (!displays) return out;
  for (const auto& display : *displays) {
    const json::Json* current = live_list::member(display, kCurrentSpace);
    if (!current) {
      // An entry without a current Desktop still names its display, so the service is asked for
      // that display instead.
      if (auto id = live_list::asString(live_list::member(display, spaces_keys::kDisplayIdentifier))) {
        SpaceID shown = spaces.currentSpace(*id);
        if (shown != kNoSpace) out.insert(shown);
      }
      continue;
    }
    auto id = live_list::asUInt64(live_list::member(*current, spaces_keys::kManagedSpaceID));
    if (!id) id = live_list::asUInt64(live_list::member(*current, spaces_keys::kId64));
    if (id) out.insert(*id);
  }
  return out;
}

// Lenient on missing knowledge: an unreadable window or an empty `desktops` gives true. A list
// that was read but is empty gives false.
bool windowIsOnDesktops(SpacesService& spaces, WindowNumber window, const std::set<SpaceID>& desktops) {
  auto on = spaces.spacesForWindow(window);
  if (!on || desktops.empty()) return true;
  return std::any_of(on->begin(), on->end(), [&](SpaceID s) { return desktops.count(s) > 0; });
}

std::vector<Rect> credibleWindowsOfProcess(const platform::WindowSystem& windows, pid_t pid, double primaryHeight) {
  std::vector<Rect> out;
  for (const auto& w : processWindows(windows, pid))
    if (isCredibleSize(w.bounds) && !isDecoy(w, primaryHeight)) out.push_back(w.bounds);
  return out;
}

// Pairs each expected frame with a different window by exact equality; surplus windows are
// allowed. Two identical expected frames therefore need two windows at that frame.
bool framesMatchWindows(const std::vector<Rect>& expected, const std::vector<Rect>& windowFrames,
                        double primaryHeight) {
  if (expected.empty() || windowFrames.size() < expected.size()) return false;
  std::vector<Rect> remaining = windowFrames;
  for (const auto& frame : expected) {
    Rect flipped = platform::flipToScreen(frame, primaryHeight);  // the flip is its own inverse
    auto it = std::find(remaining.begin(), remaining.end(), flipped);
    if (it == remaining.end()) return false;
    // A matched window is used up, so it cannot satisfy a second frame.
    remaining.erase(it);
  }
  return true;
}

std::set<WindowNumber> relevantWindowNumbers(const std::vector<ProcessWindow>& entries,
                                             const std::vector<Rect>& screenFrames, double primaryHeight,
                                             SpacesService& spaces) {
  auto ranked = credibleWindowNumbers(entries, screenFrames, primaryHeight);
  if (ranked.empty()) return {};
  // The result is dereferenced unchecked, which relies on every ranked number coming from
  // `entries`.
  auto entryOf = [&](WindowNumber n) {
    return std::find_if(entries.begin(), entries.end(), [&](const ProcessWindow& e) { return e.windowNumber == n; });
  };
  std::set<WindowNumber> out{ranked.front()};
  const double reference = entryOf(ranked.front())->bounds.area();
  for (std::size_t i = 1; i < ranked.size(); ++i) {
    const ProcessWindow& e = *entryOf(ranked[i]);
    // With a front window of 800 × 600 (480000), a hidden 700 × 500 one is left out and a hidden
    // 1000 × 600 one stays. An unreadable ordering state counts as not ordered in.
    if (e.isOnscreen || spaces.windowIsOrderedIn(e.windowNumber).value_or(false) || e.bounds.area() >= reference)
      out.insert(e.windowNumber);
  }
  return out;
}

// One window on a current Desktop settles the answer at once. Otherwise a window known to be
// elsewhere outweighs an unknown one, and unknown outweighs `noWindow`.
WindowLocation classifyWindowLocation(const std::vector<ProcessWindow>& entries, const std::set<SpaceID>& current,
                                      double primaryHeight, SpacesService& spaces) {
  if (entries.empty()) return WindowLocation::noWindow;
  bool elsewhere = false;
  bool unknown = false;
  for (const auto& e : entries) {
    // Skipped windows set neither flag, so a process with nothing but tiny windows ends as
    // `noWindow`.
    if (!isCredibleSize(e.bounds) || isDecoy(e, primaryHeight)) continue;
    auto on = spaces.spacesForWindow(e.windowNumber);
    if (!on || on->empty()) {
      unknown = true;
      continue;
    }
    // A sticky window lists every Desktop, the current one among them.
    if (std::any_of(on->begin(), on->end(), [&](SpaceID s) { return current.count(s) > 0; }))
      return WindowLocation::here;
    elsewhere = true;
  }
  if (elsewhere) return WindowLocation::anotherSpace;
  return unknown ? WindowLocation::unknown : WindowLocation::noWindow;
}

WindowLocation windowLocationOfProcess(const platform::WindowSystem& windows, SpacesService& spaces, pid_t pid,
                                       const std::set<SpaceID>& current, const std::vector<Rect>& screenFrames,
                                       double primaryHeight) {
  // One reading serves both the selection and the verdict, so the chosen numbers refer to the same
  // entries.
  auto entries = processWindows(windows, pid);
  auto relevant = relevantWindowNumbers(entries, screenFrames, primaryHeight, spaces);
  std::vector<ProcessWindow> kept;
  for (const auto& e : entries)
    if (relevant.count(e.windowNumber)) kept.push_back(e);
  return classifyWindowLocation(kept, current, primaryHeight, spaces);
}

}  // namespace lw
