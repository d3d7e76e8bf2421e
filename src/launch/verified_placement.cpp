/*
 * Moves one window of a running application to a requested frame and reports success only when the
 * window, read back afterwards, matches. placeWindowsByMove settles on a process, gathers
 * candidate windows, takes the first standard one, un-minimizes it, computes a target by one of
 * three priorities, writes it and measures the result. Screen and saved frames count y upward
 * while window frames count it downward, so the primary screen's height is the value the
 * conversions flip around. The free functions choose screens and carry frames between them without
 * touching a window.
 */
#include "launch/verified_placement.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "launch/launch_run.h"
#include "launch/launch_timings.h"
#include "launch/launched_windows.h"
#include "launch/log_numbers.h"
#include "model/browser_type.h"
#include "platform/apps/running_applications.h"
#include "spaces/screen_geometry.h"

namespace lw {

using launch::decimal;
using launch::sizeText;
using launch::wholeNumber;
using platform::WindowNumber;

namespace {

std::string pointText(double x, double y) { return "(" + decimal(x) + ", " + decimal(y) + ")"; }

std::string kindText(platform::WindowKind kind) {
  switch (kind) {
    case platform::WindowKind::standard:
      return "standard";
    case platform::WindowKind::dialog:
      return "dialog";
    case platform::WindowKind::utility:
      return "utility";
    case platform::WindowKind::other:
      return "other";
  }
  // Reached only for a value outside the enumerators; without a default case, compilers can warn
  // when a new kind is not handled.
  return "other";
}

// The screen's frame in window coordinates.
Rect windowSpace(const Rect& screen, double primaryHeight) {
  // The top edge becomes the origin. With a primary height of 1080, a screen stacked above it at y
  // 1080 and 900 high has maxY 1980, so its window-space y is 1080 - 1980 = -900.
  return {screen.origin.x, primaryHeight - screen.maxY(), screen.width(), screen.height()};
}

}  // namespace

// ---- Screens ----

Rect mapFrameBetweenScreens(const Rect& frame, const Rect& source, const Rect& target) {
  // Both dimensions are divisors below, so a source without area has to leave before them.
  if (source.size.width <= 0 || source.size.height <= 0) return frame;
  double width = std::min(target.width(), frame.width());
  double height = std::min(target.height(), frame.height());
  // From a 1920×1080 source at (0, 0) to a 1280×720 target at (1920, 0), a frame at (960, 540) of
  // 800×600 keeps its size and maps to x = 1920 + 0.5 × 1280 = 2560 and y = 0.5 × 720 = 360. The
  // clamps then pull it back to (2400, 120) so that it fits.
  double x = target.origin.x + (frame.origin.x - source.origin.x) / source.size.width * target.width();
  double y = target.origin.y + (frame.origin.y - source.origin.y) / source.size.height * target.height();
  // Width and height were capped at the target's first, so the upper bound cannot fall below the
  // lower one and the two clamps cannot contradict each other.
  x = std::max(x, target.minX());
  x = std::min(x, target.maxX() - width);
  y = std::max(y, target.minY());
  y = std::min(y, target.maxY() - height);
  return {x, y, width, height};
}

std::optional<Rect> screenFrameForSavedFrame(const std::vector<platform::Display>& screens, Point savedPosition,
                                             Size savedSize) {
  std::vector<Rect> frames;
  for (const auto& s : screens) frames.push_back(s.frame);
  // The index counts into frames, which was filled in the order of screens.
  auto index = largestOverlapScreenIndex(frames, Rect(savedPosition, savedSize));
  if (!index) return std::nullopt;
  return frames[static_cast<std::size_t>(*index)];
}

std::optional<platform::Display> screenAtPoint(const std::vector<platform::Display>& screens, Point point) {
  for (const auto& s : screens)
    if (s.frame.contains(point)) return s;
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

std::optional<platform::Display> screenAtWindowPoint(const std::vector<platform::Display>& screens, Point topLeft,
                                                     double primaryHeight) {
  for (const auto& s : screens)
    if (windowSpace(s.frame, primaryHeight).contains(topLeft)) return s;
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

TargetScreenFrames resolveTargetScreenFrame(const std::vector<platform::Display>& screens, const Rect& target,
                                            Point currentTopLeft, std::optional<Point> savedPosition,
                                            std::optional<Size> savedSize) {
  TargetScreenFrames out;
  // The height has to be known before the current screen is looked up, because that lookup
  // compares in window coordinates.
  out.primaryHeight = primaryScreenHeight(screens);
  out.target = target;
  // Without any screen, current keeps its default value. The relative placement checks its width
  // and height before dividing by them.
  if (auto current = screenAtWindowPoint(screens, currentTopLeft, out.primaryHeight)) out.current = current->frame;
  if (savedPosition && savedSize) out.savedFrameScreen = screenFrameForSavedFrame(screens, *savedPosition, *savedSize);
  return out;
}

// ---- Placement ----

VerifiedWindowPlacer::VerifiedWindowPlacer(Dependencies deps) : deps_(std::move(deps)) {}

std::vector<WindowNumber> VerifiedWindowPlacer::cachedWindows(LaunchRun* run, const std::string& appIdentity,
                                                              pid_t pid) const {
  // The callback takes the run by reference, so a placement outside a launch has no cache to ask.
  if (!deps_.preflightWindows || !run) return {};
  return deps_.preflightWindows(*run, appIdentity, pid);
}

// Called after a write failed: a window that still reports a frame exists, so the write was
// refused; one that reports none is taken as gone.
std::string VerifiedWindowPlacer::failureOf(WindowNumber window) const {
  return deps_.windows.frame(window) ? "write refused" : "window gone";
}

// Places one window, the first standard one in candidate order. A false result covers a superseded
// run, a missing process, no usable window and a geometry mismatch alike; only the log tells them
// apart.
bool VerifiedWindowPlacer::placeWindowsByMove(const PlacementRequest& r) {
  // The one check of the run: once past it the placement runs to its end.
  LaunchRun* run = r.run.get();
  if (run && run->isStopped()) {
    log::event("⏭️", "PLACE", "dropping work from superseded restore " + std::to_string(run->number()));
    return false;
  }

  // The first matching process supplies the name and pid, while the pids of all matches are kept,
  // because the window search below covers every process of the identity.
  std::optional<platform::RunningApplication> app;
  std::vector<pid_t> identityPids;
  for (auto& candidate : deps_.apps.runningApplications()) {
    if (candidate.appIdentity != r.appIdentity) continue;
    if (r.processIdentifier && candidate.pid != *r.processIdentifier) continue;
    identityPids.push_back(candidate.pid);
    if (!app) app = std::move(candidate);
  }
  // A start of this launch names its own process even before the application list shows it.
  const auto start =
      r.processIdentifier || !run || r.entryKey.empty() ? std::nullopt : run->launchedWindows.startOf(r.entryKey);
  // The record built here has no localized name, so the log falls back to the identity.
  if (!app && start && !start->windows.spawned.empty())
    app = platform::RunningApplication{.pid = *start->windows.spawned.begin(), .appIdentity = r.appIdentity};
  if (!app) {
    log::line("❌ App not running with bundle ID: " + r.appIdentity);
    return false;
  }
  const std::string name = app->localizedName.empty() ? r.appIdentity : app->localizedName;
  const pid_t pid = app->pid;
  log::line("🔍 Found running app: " + name);
  log::line("🔍 PID: " + std::to_string(pid));
  log::line("🔍 Creating AX element for app...");
  if (run) run->recordPhase("ax-read");

  // Window list: the live one, else what the launch cached before it changed anything. The windows
  // the launch's start opened come first; a window open before it is never taken for one of them.
  std::vector<WindowNumber> windows;
  PlaceableWindows found;
  // The candidates come from three places. Without window control only the cache can help; a
  // requested process is asked for its own windows alone; otherwise the search weighs this
  // launch's start, the other processes of the identity and the windows held by other entries.
  if (!deps_.windows.isTrusted()) {
    // This only tests that the cache has something. The list itself stays empty here and is filled
    // by the common fallback further down.
    if (cachedWindows(run, r.appIdentity, pid).empty()) {
      log::line("❌ Failed to get windows via AX API: window control unavailable");
      log::line("   This could mean:");
      log::line("   - The session is not X11 (Wayland)");
      log::line("   - No EWMH window manager is running");
      return false;
    }
    log::line("⚠️ Live AX read failed (window control unavailable) — using preflight windows instead");
  } else if (r.processIdentifier) {
    // One exact instance was asked for, so neither the launch's start nor the windows of sibling
    // processes play a part.
    windows = deps_.windows.windowsOfProcess(pid);
  } else {
    found = placeableWindows(
        deps_.windows, start, identityPids, deps_.onThisDesktop,
        run && !r.entryKey.empty() ? run->launchedWindows.heldByOthers(r.entryKey) : LaunchedWindows::Held{});
    windows = found.windows;
    if (!windows.empty()) log::line("🔍 Window(s) " + std::string(placeableSourceName(found.source)));
    if (found.source == PlaceableWindows::Source::broughtForward)
      log::line("↩️ " + name + " runs as a single instance and was only brought forward — placing its window");
  }
  // This must come before the cache fallback. The cached windows were open before the launch
  // changed anything, so using them here would move an older window in place of the one still
  // opening.
  if (windows.empty() && found.source == PlaceableWindows::Source::started) {
    log::line("❌ No window of this launch's start of " + name + " yet");
    return false;
  }
  if (windows.empty()) {
    windows = cachedWindows(run, r.appIdentity, pid);
    if (windows.empty()) {
      log::line("❌ No windows found via AX API for " + name);
      log::line("   The app may not have any visible windows yet");
      return false;
    }
    log::line("🧩 Live AX read empty — using " + std::to_string(windows.size()) + " preflight window(s) for " +
              name);
  }

  log::line("📊 Found " + std::to_string(windows.size()) + " window(s) for " + name);
  log::line("🖥️ Y-flip anchor (primary screen height): " +
            decimal(primaryScreenHeight(deps_.displays.displays())));
  log::line("\n🔍 Examining " + std::to_string(windows.size()) + " window(s) to find the main window...");

  // The first standard window; dialogs and utility windows (Firefox's auxiliary ones) are passed over.
  const bool isFirefox = r.appIdentity == appIdentity(BrowserType::firefox);
  std::optional<WindowNumber> chosen;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    log::line("\n  📋 Window [" + std::to_string(i) + "]:");
    auto kind = deps_.windows.kind(windows[i]);
    // An unreadable kind also differs from standard, so for Firefox it is skipped here; for other
    // applications the null check below skips it.
    if (isFirefox && kind != platform::WindowKind::standard) {
      log::line("     🦊 Skipping Firefox auxiliary window");
      continue;
    }
    if (!kind) continue;
    log::line("     Role: " + kindText(*kind));
    if (*kind != platform::WindowKind::standard) continue;
    chosen = windows[i];
    break;
  }
  // Windows were found but none is standard, so nothing has been changed yet and the placement
  // fails.
  if (!chosen) return false;
  const WindowNumber window = *chosen;

  // A state that cannot be read counts as not minimized, and the window is left as it is.
  const bool minimized = deps_.windows.isMinimized(window).value_or(false);
  log::line(std::string("     Minimized: ") + (minimized ? "true" : "false"));
  if (minimized) {
    log::line("     🔓 Window is minimized - un-minimizing it...");
    // The pause comes before the frame is read below, so the window has time to come back first. A
    // failed un-minimize is only logged and the placement goes on.
    if (deps_.windows.setMinimized(window, false)) {
      log::line("     ✅ Successfully un-minimized window");
      deps_.clock.sleepFor(launch_timings::afterUnminimize);
    } else {
      log::line("     ⚠️ Failed to un-minimize window: " + failureOf(window));
    }
  }

  log::line("     ✓ Processing main window");
  // An unreadable frame does not end the placement: a complete saved frame needs neither value,
  // and the read-back at the end still judges the outcome.
  Point current;
  Size currentSize;
  if (auto frame = deps_.windows.frame(window)) {
    current = frame->origin;
    currentSize = frame->size;
    log::line("     📍 Current AX position: " + pointText(current.x, current.y));
    log::line("     📏 Current size: " + sizeText(currentSize));
  } else {
    log::line("     ⚠️ Could not get current position");
    log::line("     ⚠️ Could not get current size");
  }

  const auto screens =
      resolveTargetScreenFrame(deps_.displays.displays(), r.targetScreen, current, r.savedPosition, r.savedSize);
  const double primaryHeight = screens.primaryHeight;
  const Rect& T = screens.target;
  const Rect& C = screens.current;
  log::line("\n  🖥️ Target screen info:");
  log::line("     Origin (NSScreen): " + pointText(T.origin.x, T.origin.y));
  log::line("     Size: " + sizeText(T.size));
  log::line("\n  🎯 Calculating target position:");

  double x = 0;
  double axY = 0;
  std::optional<Size> size;
  // A saved frame needs both position and size; with only one of them the request falls through to
  // the relative or the fixed placement, which keep the window's current size.
  if (r.savedPosition && r.savedSize) {
    const Point P = *r.savedPosition;
    const Size Z = *r.savedSize;
    log::line("     💾 USING SAVED POSITION (Priority 1)");
    // The frame is carried over only if that was asked for, the saved frame overlaps a connected
    // screen and that screen is not already the target. Otherwise it is used exactly as saved.
    if (r.remapToTargetScreen && screens.savedFrameScreen && *screens.savedFrameScreen != T) {
      Rect M = mapFrameBetweenScreens(Rect(P, Z), *screens.savedFrameScreen, T);
      x = M.origin.x;
      axY = primaryHeight - M.origin.y - M.height();
      size = M.size;
    } else {
      x = P.x;
      // Subtracting the height turns the bottom edge into the top one: with a primary height of
      // 1080, a frame at y 200 and 600 high gives 1080 - 200 - 600 = 280.
      axY = primaryHeight - P.y - Z.height;
      size = Z;
    }
    log::line("     💾 Saved NSScreen position (bottom-left): " + pointText(P.x, P.y));
    log::line("     💾 Saved size: " + sizeText(Z));
    log::line("     💾 AX_Y = " + decimal(primaryHeight) + " - " + decimal(P.y) + " - " + decimal(Z.height) + " = " +
              decimal(axY));
  } else if (r.preserveRelativePosition) {
    log::line("     🔄 Preserving relative position (Priority 2)");
    const double cw = currentSize.width;
    const double ch = currentSize.height;
    // The offsets are fractions of the current screen, with y first flipped to the window's bottom
    // edge. On a 1920×1080 primary, a window at (960, 270) of 800×540 has fractions 0.5 and 0.25.
    // On a 1280×720 target at (1920, 0) that gives x 2560, clamped to 2400, and a bottom edge of
    // 180, so axY = 1080 - 180 - 540 = 360.
    double relX = C.width() > 0 ? (current.x - C.origin.x) / C.width() : 0;
    double relY = C.height() > 0 ? (primaryHeight - current.y - ch - C.origin.y) / C.height() : 0;
    // The low edges win over the high ones when the window is larger than the screen.
    x = std::max(T.origin.x, std::min(T.origin.x + relX * T.width(), T.origin.x + T.width() - cw));
    double nsY = std::max(T.origin.y, std::min(T.origin.y + relY * T.height(), T.origin.y + T.height() - ch));
    axY = primaryHeight - nsY - ch;
  } else {
    log::line("     🎯 Fixed fallback position (Priority 3)");
    // The height cancels out of axY, which leaves the window's top fallbackDrop below the target's
    // top whatever its size. On a 1920×1080 primary the result is (100, 200). Nothing is clamped
    // here, so a large window may reach past the screen's edges.
    const double h = currentSize.height;
    x = T.origin.x + fallbackInset;
    axY = primaryHeight - (T.origin.y + T.height() - fallbackDrop - h) - h;
  }
  log::line("     🎯 Target AX coordinates: " + pointText(x, axY));

  log::line("\n  📐 Applying window changes:");
  if (size)
    log::line("     🔧 Step 1: Setting window size to " + sizeText(*size) + "...");
  else
    log::line("     ℹ️ No size change needed (using current size)");
  const Point target{x, axY};
  log::line("     🔧 Step 2: Setting window position to AX coords " + pointText(x, axY) + "...");
  // One request for the whole frame, read back once the manager answered and corrected once: a
  // move onto another monitor cannot leave the size of the old one behind.
  if (size ? deps_.windows.setFrame(window, Rect(target, *size)) : deps_.windows.setPosition(window, target))
    log::line("     ✅ Window frame set successfully");
  else
    log::line("     ⚠️ Failed to set window frame: " + failureOf(window));

  log::line("\n  🔍 Verification:");
  // The result of the write was only logged; from here on the frame the window reports decides
  // alone.
  auto actual = deps_.windows.frame(window);
  if (!actual) {
    log::line("     ⚠️ Could not verify position after setting");
    log::line("     ⚠️ Reporting placement as FAILED: verified geometry did not match the request");
    return false;
  }
  const double ax = actual->origin.x;
  const double ay = actual->origin.y;
  const double aw = actual->size.width;
  const double ah = actual->size.height;
  const double dx = std::fabs(ax - x);
  const double dy = std::fabs(ay - axY);
  log::line("     📍 Actual AX position: " + pointText(ax, ay));
  log::line("     📏 Position difference: X=" + decimal(dx) + ", Y=" + decimal(dy));
  log::line("     📏 Actual size: " + sizeText(actual->size));
  if (size)
    log::line("     📏 Size difference: Width=" + decimal(std::fabs(aw - size->width)) +
              ", Height=" + decimal(std::fabs(ah - size->height)));
  // Flipped back to the bottom edge so that it can be compared with the saved position, which is
  // stored that way.
  const double nsY = primaryHeight - ay - ah;
  log::line("     📍 Actual NSScreen position (bottom-left): " + pointText(ax, nsY));

  const bool positionOK = dx <= positionTolerance && dy <= positionTolerance;
  // Without a requested size there is nothing to miss, so the position alone decides.
  bool sizeOK = true;
  if (size) {
    // Two tests in turn: for a request of 800×600, an answer of 801×598 passes the plain
    // tolerance, while 795×590 passes only if the window's size hints account for it. A window
    // without hints gets no such allowance.
    const double dw = std::fabs(aw - size->width);
    const double dh = std::fabs(ah - size->height);
    if (dw <= sizeTolerance && dh <= sizeTolerance) {
      log::line("     ✅ Size verified within 2pt");
    } else if (auto hints = deps_.windows.sizeHints(window);
               hints && platform::sizeAnswers(*size, actual->size, hints, sizeTolerance)) {
      // Terminals and the like size themselves in whole steps (character cells): a size within
      // one step of the request is the one the window can have.
      log::line("     ✅ Size verified within what the window allows: asked " + wholeNumber(size->width) + "×" +
                wholeNumber(size->height) + ", its size steps give " + wholeNumber(aw) + "×" + wholeNumber(ah));
    } else {
      sizeOK = false;
      log::line("     ⚠️ Size verification — OFF by (" + decimal(dw) + ", " + decimal(dh) + "): asked " +
                wholeNumber(size->width) + "×" + wholeNumber(size->height) + ", got " + wholeNumber(aw) + "×" +
                wholeNumber(ah));
    }
  }
  if (positionOK) {
    log::line("     ✅ Position verified - ACCURATE (within 5px tolerance)");
  } else {
    log::line("     ⚠️ Position verification - INACCURATE (difference > 5px)");
    log::line("        Expected: " + pointText(x, axY));
    log::line("        Actual: " + pointText(ax, ay));
  }
  // This block only logs. It measures from the position as it was saved, not from one carried to
  // another screen, so it can report a distance even when the placement is accurate.
  if (r.savedPosition) {
    const Point P = *r.savedPosition;
    const double sx = std::fabs(ax - P.x);
    const double sy = std::fabs(nsY - P.y);
    log::line("     🎯 Distance from saved position (NSScreen): X=" + decimal(sx) + ", Y=" + decimal(sy));
    if (sx <= positionTolerance && sy <= positionTolerance) {
      log::line("     ✅ SUCCESSFULLY RESTORED TO SAVED POSITION!");
    } else {
      log::line("     ❌ FAILED TO RESTORE TO SAVED POSITION");
      log::line("        Expected NSScreen: " + pointText(P.x, P.y));
      log::line("        Actual NSScreen: " + pointText(ax, nsY));
    }
  }
  if (!(positionOK && sizeOK)) {
    log::line("     ⚠️ Reporting placement as FAILED: verified geometry did not match the request");
    return false;
  }
  return true;
}

}  // namespace lw
