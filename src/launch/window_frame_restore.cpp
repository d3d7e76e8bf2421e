/*
 * Puts the windows of a workspace's applications back at their saved frames and records for the
 * launch what was placed and why the rest was not. applyWindowFrames captures the screens once and
 * hands each application to restoreApp, which waits for a process and its windows, claims one
 * window per saved frame and passes each pair to placeWindow. An application without a usable
 * window goes to noWindowVerdict, which turns the window's whereabouts into a reason. The
 * isLeftMinimized checks serve requests to leave minimized windows alone. State for one pass lives
 * in Call, while claims and verdicts live in the LaunchRun and outlast it.
 */
#include "launch/window_frame_restore.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/log.h"
#include "launch/launch_preparation.h"
#include "launch/launch_queues.h"
#include "launch/launch_run.h"
#include "launch/launch_timings.h"
#include "launch/log_numbers.h"
#include "launch/preflight_snapshots.h"
#include "launch/verified_placement.h"
#include "launch/window_location.h"
#include "model/arrangement.h"
#include "platform/apps/running_applications.h"
#include "platform/displays/display_source.h"
#include "spaces/monitor_manager.h"
#include "spaces/screen_geometry.h"
#include "spaces/window_filters.h"

namespace lw {

using launch::wholeNumber;
using platform::WindowNumber;
using Reason = UnplacedApp::Reason;

// What one applyWindowFrames call shares with its per-application steps. The screens are captured
// once, so each application is measured against the same layout and the same primary height.
struct WindowFrameRestore::Call {
  LaunchRun& run;
  int maxAttempts = 1;
  bool onOwnDesktop = false;
  bool skipWindowless = false;
  LaunchScreens snapshot;
  // Filled only for a pass on the entries' own Desktop, and compared later to notice that the user
  // or the restore has moved on.
  std::set<SpaceID> startSpaces;
  // Whether the call paused (for a window, or between moves) since it read `startSpaces`.
  bool paused = false;
  // The names returned to the caller, kept separately from the verdicts: some paths add a name
  // without recording a reason.
  std::vector<std::string> notPlaced;

  // placeWindow appends the name itself when a window fails, so the summary steps in restoreApp
  // use this to avoid adding it again.
  void addOnce(const std::string& name) {
    if (std::find(notPlaced.begin(), notPlaced.end(), name) == notPlaced.end()) notPlaced.push_back(name);
  }
};

namespace {

// The hidden 500 × 500 placeholder at the primary's bottom-left corner.
bool isPlaceholder(const Rect& f, double primaryHeight) {
  // The comparison is exact: a window of 501 × 500, or one a single pixel away from the corner, is
  // kept as a real frame. The last condition comes down to an origin y of 0.
  return f.size.width == 500 && f.size.height == 500 && f.origin.x == 0 &&
         primaryHeight - f.origin.y - f.size.height == primaryHeight - 500;
}

// Takes the first display in list order that the frame touches, not the one it covers most. It
// serves log texts and the test of whether a window is on any display at all.
std::optional<std::size_t> firstIntersecting(const LaunchScreens& snapshot, const Rect& frame) {
  for (std::size_t i = 0; i < snapshot.displays.size(); ++i)
    if (snapshot.displays[i].frame.intersects(frame)) return i;
  return std::nullopt;
}

}  // namespace

std::vector<Rect> WindowFrameRestore::savedFrames(const ApplicationInfo& app, double primaryHeight,
                                                  bool* onlyPlaceholder) {
  std::vector<Rect> frames;
  // The list of frames wins; the single position and size count only when the list is absent or
  // empty, and then only as a pair.
  if (app.savedWindowFrames && !app.savedWindowFrames->empty())
    frames = *app.savedWindowFrames;
  else if (app.savedWindowPosition && app.savedWindowSize)
    frames = {Rect(*app.savedWindowPosition, *app.savedWindowSize)};
  const bool hadFrames = !frames.empty();
  std::erase_if(frames, [&](const Rect& f) { return isPlaceholder(f, primaryHeight); });
  // Tells an application that saved nothing from one whose saved frames were all placeholders,
  // since both return an empty list. The pointer may be null.
  if (onlyPlaceholder) *onlyPlaceholder = hadFrames && frames.empty();
  return frames;
}

std::optional<Rect> WindowFrameRestore::pinnedMonitorFrame(const ApplicationInfo& app, const LaunchScreens& snapshot) {
  if (!app.monitorWasUserAssigned || !app.preferredMonitor.starts_with("Monitor ")) return std::nullopt;
  auto n = preferredMonitorNumber(app.preferredMonitor);
  // Monitor numbers start at 1, so number 2 selects displays[1]. Zero has to be refused before the
  // subtraction, and a number beyond the connected displays means no pin, which leaves the saved
  // frame where it was.
  if (!n || *n < 1 || static_cast<unsigned long long>(*n) > snapshot.displays.size()) return std::nullopt;
  return snapshot.displays[static_cast<std::size_t>(*n - 1)].frame;
}

std::vector<std::string> WindowFrameRestore::faultInjectedIdentities() const {
  std::vector<std::string> out;
  auto it = deps_.environment.find(faultVariable);
  if (it == deps_.environment.end()) return out;
  std::string_view rest = it->second;
  while (!rest.empty()) {
    auto comma = rest.find(',');
    auto piece = rest.substr(0, comma);
    // Empty pieces are dropped, so "a,,b" gives a and b. Spaces are not trimmed and stay part of
    // the identity.
    if (!piece.empty()) out.emplace_back(piece);
    // This ends the loop after the last piece. Going on would compute npos + 1, which wraps to 0,
    // remove nothing and loop forever.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

// An unreadable window gives a default Rect, flipped like any other, instead of an error. The
// caller's list of frames therefore stays in step with its list of windows.
Rect WindowFrameRestore::readLiveWindowFrame(WindowNumber window, double primaryHeight) const {
  Rect f = deps_.windows.frame(window).value_or(Rect{});
  return platform::flipToScreen(f, primaryHeight);
}

// A window whose state cannot be read counts as not minimized.
bool WindowFrameRestore::anyWindowMinimized(const std::vector<WindowNumber>& windows) const {
  return std::any_of(windows.begin(), windows.end(),
                     [&](WindowNumber w) { return deps_.windows.isMinimized(w).value_or(false); });
}

// Only the first running process of the identity is asked. The pid is written even when window
// control is unavailable and is left untouched when nothing runs, so callers start it at 0 and
// test it separately from the list.
std::vector<WindowNumber> WindowFrameRestore::windowsOfRunningIdentity(const std::string& identity, pid_t* pid) const {
  for (const auto& app : deps_.apps.runningApplications()) {
    if (app.appIdentity != identity) continue;
    *pid = app.pid;
    return deps_.windows.isTrusted() ? deps_.windows.windowsOfProcess(app.pid) : std::vector<WindowNumber>{};
  }
  return {};
}

bool WindowFrameRestore::isOnDesktops(WindowNumber window, const std::set<SpaceID>& desktops) const {
  return windowIsOnDesktops(deps_.spaces, window, desktops);
}

std::vector<WindowNumber> WindowFrameRestore::bringToThisDesktop(const ApplicationInfo& app,
                                                                 const std::string& identity,
                                                                 const std::vector<WindowNumber>& windows,
                                                                 const std::set<SpaceID>& here, LaunchRun& run) {
  std::vector<WindowNumber> kept;
  for (WindowNumber w : windows) {
    if (isOnDesktops(w, here)) {
      kept.push_back(w);
      continue;
    }
    // A window that mapped after the launch moved on to another Desktop comes back to this one.
    const SpaceID target = *here.begin();
    // An accepted move is not enough: the window must also read as being on one of the wanted
    // Desktops afterwards. The destination is the smallest id in the set.
    if (deps_.spaces.moveWindowToSpace(w, target) && isOnDesktops(w, here)) {
      frameLine("  ↪️ " + identity + ": window " + std::to_string(w) +
                " opened on another Desktop — moved to Desktop " + std::to_string(target));
      kept.push_back(w);
      continue;
    }
    frameLine("  ❌ " + identity + ": window " + std::to_string(w) +
              " opened on another Desktop and stayed there — not placing it");
    // Recorded once for each window that stays behind, while the windows that were kept still go
    // on to be placed.
    run.verdicts.unplaced(launchItem(app), Reason::onWrongDesktop);
  }
  return kept;
}

bool WindowFrameRestore::arrange(const ApplicationInfo& app, LaunchRun& run) {
  // Arrangements take the window the run opened for this entry, never an older one of the application.
  LaunchedWindowChooser chooser = [this, key = launchItem(app).key, run = run.self()](const std::string& identity) {
    std::vector<pid_t> pids;
    for (const auto& running : deps_.apps.runningApplications())
      if (running.appIdentity == identity) pids.push_back(running.pid);
    return launchedWindowToArrange(deps_.windows, run->launchedWindows, key, pids, [this](WindowNumber w) {
      // The current Desktops are read at each check and not once up front, since the arrangement
      // is retried and the Desktop in front can change in between.
      return windowIsOnDesktops(deps_.spaces, w, currentSpaceIDs(deps_.spaces));
    });
  };
  // Without an arrangement callback this is false, and the entry is recorded as unverified just
  // like one whose attempts all failed.
  const bool arranged = deps_.applyArrangementWithRetries &&
                        deps_.applyArrangementWithRetries(app, launch_timings::arrangementAttempts, chooser);
  if (arranged)
    run.verdicts.placed(launchItem(app));
  else
    run.verdicts.unplaced(launchItem(app), Reason::someWindowsUnverified);
  return arranged;
}

bool WindowFrameRestore::isAppLeftMinimized(const ApplicationInfo& app, LaunchRun& run) {
  // Without the request to leave windows minimized nothing is read at all, and the normal
  // placement is free to un-minimize.
  if (!run.leavesMinimized() || !deps_.appIdentityAtPath) return false;
  auto identity = deps_.appIdentityAtPath(app.path);
  if (!identity) return false;
  pid_t pid = 0;
  auto windows = windowsOfRunningIdentity(*identity, &pid);
  // A pid still at 0 means the application is not running, so there is no minimized window to
  // respect.
  if (pid == 0) return false;
  // The live list comes first; the windows cached before the launch are asked only when it is
  // empty.
  if (windows.empty()) windows = deps_.preflight.validatePreflightEntry(run, *identity, pid);
  // One minimized window is enough to leave the whole application alone, including its windows
  // that are not minimized.
  if (anyWindowMinimized(windows)) {
    frameLine(app.name + ": left minimized by request — not placing, not reporting");
    return true;
  }
  return false;
}

bool WindowFrameRestore::isBrowserLeftMinimized(const BrowserGroup& group, LaunchRun& run) {
  if (!run.leavesMinimized() || group.browserType == BrowserType::none) return false;
  auto identity = appIdentity(group.browserType);
  if (!identity) return false;
  pid_t pid = 0;
  std::vector<WindowNumber> windows;
  // Each Firefox profile in use has its own process, all with the same identity, so the instance
  // has to be found by profile directory. Other browsers are looked up by identity, which gives
  // their first running process.
  if (group.browserType == BrowserType::firefox) {
    auto instance = deps_.runningFirefoxInstance ? deps_.runningFirefoxInstance(group.profileDirectory) : std::nullopt;
    if (!instance) return false;
    pid = *instance;
    if (deps_.windows.isTrusted()) windows = deps_.windows.windowsOfProcess(pid);
  } else {
    windows = windowsOfRunningIdentity(std::string(*identity), &pid);
    if (pid == 0) return false;
  }
  if (windows.empty()) windows = deps_.preflight.validatePreflightEntry(run, std::string(*identity), pid);
  if (!anyWindowMinimized(windows)) return false;
  log::event("🪟", "BROWSER/MINIMIZED",
             browserGroupDisplayName(group) + " PID=" + std::to_string(pid) + ": left in Dock; no launch or placement");
  return true;
}

// Returns the names of the applications that were not placed. A skipped application, such as one
// without saved frames, is not among them, so an absent name does not prove that its windows were
// placed.
std::vector<std::string> WindowFrameRestore::applyWindowFrames(const std::vector<ApplicationInfo>& apps,
                                                               int maxAttempts, LaunchRun& run, bool onOwnDesktop,
                                                               bool skipWindowless) {
  Call call{run};
  call.maxAttempts = maxAttempts;
  call.onOwnDesktop = onOwnDesktop;
  call.skipWindowless = skipWindowless;
  call.snapshot = LaunchScreens::capture(deps_.displays);
  // Read before any waiting, so that it describes the Desktops this pass was started for.
  if (onOwnDesktop) call.startSpaces = currentSpaceIDs(deps_.spaces);
  // A superseded run returns an empty list and records no verdicts, leaving the outcome to the run
  // that replaced it.
  if (run.isStopped()) {
    log::event("⏭️", "PLACE", "dropping work from superseded restore " + std::to_string(run.number()));
    return {};
  }
  // Without window control no single application can succeed, so all of them are given the same
  // reason at once and none spends time waiting.
  if (!apps.empty() && !deps_.windows.isTrusted()) {
    std::vector<std::string> names;
    std::string joined;
    for (const auto& app : apps) {
      names.push_back(app.name);
      joined += (joined.empty() ? "" : ", ") + app.name;
      run.verdicts.unplaced(launchItem(app), Reason::noAccessibilityPermission);
    }
    frameLine("⛔️ SKIPPING window placement for " + std::to_string(apps.size()) +
              " app(s) — Larchwise cannot control windows in this session: it needs an X11 session with an EWMH "
              "window manager (Wayland is not supported). Apps affected: " +
              joined);
    return names;
  }

  const double primaryHeight = call.snapshot.primaryHeight;
  frameLine("applyWindowFrames called for " + std::to_string(apps.size()) + " app(s)");
  frameLine("screens: " + call.snapshot.logDescription() + " primaryHeight=" + wholeNumber(primaryHeight));
  for (const auto& app : apps) {
    auto identity = deps_.appIdentityAtPath ? deps_.appIdentityAtPath(app.path) : std::nullopt;
    auto frames = savedFrames(app, primaryHeight, nullptr);
    // Taken from the saved data before placeholders are filtered out, so the log shows what the
    // workspace really holds.
    std::optional<Rect> first;
    if (app.savedWindowFrames && !app.savedWindowFrames->empty())
      first = app.savedWindowFrames->front();
    else if (app.savedWindowPosition && app.savedWindowSize)
      first = Rect(*app.savedWindowPosition, *app.savedWindowSize);
    frameLine("  - '" + app.name + "' bundle=" + identity.value_or("?") +
              " arrangement=" + std::string(displayName(app.windowArrangement)) + " monitor=" + app.preferredMonitor +
              " preferredDesktop=" + (app.preferredDesktop ? std::to_string(*app.preferredDesktop) : "nil") +
              " frames=" + std::to_string(app.savedWindowFrames ? app.savedWindowFrames->size() : 0) +
              " firstFrame=" + (first ? rectLogDescription(*first) : "nil"));
  }
  for (const auto& app : apps) {
    // Checked between applications only: one that has begun is finished, and those not yet reached
    // get neither a verdict nor an entry in the returned list.
    if (run.isStopped()) {
      log::event("⏭️", "PLACE",
                 "restore " + std::to_string(run.number()) + " was superseded — stopping before '" + app.name + "'");
      break;
    }
    restoreApp(app, call);
  }
  frameLine("applyWindowFrames done");
  return call.notPlaced;
}

// Handles one application from start to verdict: find its process, wait for its windows, choose
// and claim them, then place each one. Leaving early without a verdict means there was nothing to
// judge; leaving with one adds the name to the call's list as well.
void WindowFrameRestore::restoreApp(const ApplicationInfo& app, Call& call) {
  const std::string& name = app.name;
  const double primaryHeight = call.snapshot.primaryHeight;
  LaunchRun& run = call.run;
  const LaunchItem item = launchItem(app);
  // This comes before the arrangement branch, so an application left minimized is not arranged
  // either.
  if (isAppLeftMinimized(app, run)) return;
  if (app.windowArrangement != WindowArrangement::none) {
    frameLine(name + ": arrangement=" + std::string(displayName(app.windowArrangement)) + " — overrides saved frame");
    call.paused = true;  // the arrangement retries at its own pace
    if (!arrange(app, run)) call.addOnce(name);
    return;
  }
  bool onlyPlaceholder = false;
  auto saved = savedFrames(app, primaryHeight, &onlyPlaceholder);
  // Nothing to restore is not a failure: no verdict is recorded and the name is not returned.
  if (saved.empty()) {
    frameLine(name + (onlyPlaceholder ? ": ⏭️ skip — the only saved frame is the phantom window, ignoring it"
                                      : ": ⏭️ skip — no saved frames"));
    return;
  }
  frameLine(name + ": " + std::to_string(saved.size()) + " saved frame(s), monitor=" + app.preferredMonitor);
  auto identity = deps_.appIdentityAtPath ? deps_.appIdentityAtPath(app.path) : std::nullopt;
  if (!identity) {
    frameLine("  ❌ skip — could not resolve bundle ID for " + app.path);
    return;
  }
  // One read of the running applications serves every step until the reading waits, and none is
  // made while the processes this launch spawned account for every saved window: the read lists
  // every window and reads each process, which is most of a placement's time.
  std::optional<std::vector<platform::RunningApplication>> running;
  // Reads the list on first use and keeps it, so a path that does not need it does not pay for it.
  auto runningNow = [&]() -> const std::vector<platform::RunningApplication>& {
    if (!running) running = deps_.apps.runningApplications();
    return *running;
  };
  auto runningPids = [&] {
    std::vector<pid_t> pids;
    for (const auto& process : runningNow())
      if (process.appIdentity == *identity) pids.push_back(process.pid);
    return pids;
  };
  // Drops the kept list first. The waiting loops need this, because a kept list would not show a
  // process that appeared meanwhile.
  auto readRunningPids = [&] {
    running.reset();
    return runningPids();
  };
  const auto start = run.launchedWindows.startOf(item.key);
  // True only when the launch spawned processes of its own. A single-instance application that was
  // merely brought forward does not count, since its windows may be older than the launch.
  const bool freshStart = start && !start->broughtForward && !start->windows.spawned.empty();
  // An application counts as running here once its first window is seen, which a slow starter
  // (or any under load) reaches well after the initial delay: look again at the reading's pace.
  std::optional<pid_t> pid;
  if (freshStart) {
    // The spawned process is taken as known, without looking it up in the list of running
    // applications.
    pid = *start->windows.spawned.begin();
  } else if (auto pids = runningPids(); !pids.empty()) {
    pid = pids.front();
  }
  // The reads wait for the next window to arrive, up to the pace's whole span, never past it.
  auto& arrivals = deps_.queues.arrivals();
  // Waits for the next window when arrivals can be heard, otherwise sleeps for one fixed pause. It
  // marks the call as paused, because the Desktops read at its start may be out of date
  // afterwards.
  auto nextArrival = [&](std::uint64_t heardBefore, Instant deadline) {
    call.paused = true;
    if (arrivals.hearsArrivals())
      arrivals.awaitArrivalAfter(heardBefore, deadline, deps_.clock);
    else
      deps_.clock.sleepFor(launch_timings::frameReadPause);
  };
  // The span equals the pauses between attempts: four attempts give three pauses, and a single
  // attempt gives none. The max keeps a count of 0 from producing a negative span.
  const Seconds readSpan = launch_timings::frameReadPause * std::max(call.maxAttempts - 1, 0);
  const Instant runningBy = deps_.clock.monotonicNow() + toSteady(readSpan);
  // Bounded by both the number of attempts and the deadline, since an arrival can end a wait early
  // and use up an attempt in far less than a full pause.
  for (int j = 1; !pid && j < call.maxAttempts && deps_.clock.monotonicNow() < runningBy; ++j) {
    const auto heardBefore = arrivals.heard();
    frameLine("  ⏳ '" + *identity + "' not running yet (attempt " + std::to_string(j) + ") — waiting for its window");
    nextArrival(heardBefore, runningBy);
    if (auto pids = readRunningPids(); !pids.empty()) pid = pids.front();
  }
  // Still not running when the waiting is over: the application is skipped without a verdict and
  // is not returned as unplaced.
  if (!pid) {
    frameLine("  ❌ skip — '" + *identity + "' not in runningApplications");
    return;
  }
  if (call.skipWindowless &&
      windowLocationOfProcess(deps_.windows, deps_.spaces, *pid, currentSpaceIDs(deps_.spaces), call.snapshot.frames(),
                              primaryHeight) == WindowLocation::noWindow) {
    frameLine(name + ": running with no window — nothing to place, not reporting");
    return;
  }
  // The windows a fresh start opens were never minimized, and the older ones are not placed.
  if (!freshStart) unminimizeWindowsOf(deps_.windows, runningNow(), *identity);

  // Reading: an empty list may still fill (the application is opening); a gone process or no
  // window control will not change by waiting. Windows that were open before this launch started
  // the application are never taken for the ones it opened.
  // The entry's Desktop is the one in front when the launch started it, wherever the restore has
  // moved on to since. Else, nothing waited since the call read the current Desktops: they are the
  // ones it read.
  const std::set<SpaceID> here = call.onOwnDesktop && start && !start->desktops.empty() ? start->desktops
                                 : call.onOwnDesktop && !call.paused                    ? call.startSpaces
                                                                                        : currentSpaceIDs(deps_.spaces);
  auto onThisDesktop = [&](WindowNumber w) { return isOnDesktops(w, here); };
  PlaceableWindows found;
  std::vector<WindowNumber> windows;
  // The windows get a span of their own, so an application that used up the first one before it
  // appeared still has time to open them.
  const Instant readsEnd = deps_.clock.monotonicNow() + toSteady(readSpan);
  // Three things end this loop: a condition that waiting cannot cure, enough windows, or the
  // deadline. The count j only serves the log and marks the first round.
  for (int j = 1;; ++j) {
    // Noted before the windows are read. A window that arrives during the read then counts as news
    // for the wait below, instead of being slept through.
    const auto heardBefore = arrivals.heard();
    run.recordPhase("ax-read");
    const bool gone = deps_.processExists && !deps_.processExists(*pid);
    if (!deps_.windows.isTrusted() || gone) {
      frameLine("  ⛔️ " + *identity + ": " + (gone ? "process gone" : "window control unavailable") +
                " is permanent — not retrying");
      break;
    }
    // Another entry's windows are never this one's, even of the same application.
    const auto others = run.launchedWindows.heldByOthers(item.key);
    // The first round passes the pid lookup as a function, so it runs only if the start's own
    // windows do not suffice. Later rounds follow a wait and therefore pass a fresh list.
    if (j == 1)
      found = placeableWindowsStartFirst(
          deps_.windows, start, runningPids, onThisDesktop, [&](const auto& own) { return own.size() >= saved.size(); },
          others);
    else
      found = placeableWindows(deps_.windows, start, readRunningPids(), onThisDesktop, others);
    windows = found.windows;
    // With three frames saved, two windows from this launch's start keep the loop waiting for the
    // third. A single window from another source ends it at once, because windows that were
    // already open are not expected to multiply.
    if (windows.size() >= saved.size() || (!windows.empty() && found.source != PlaceableWindows::Source::started)) {
      if (j >= 2) frameLine("  ⏳ got AX windows on attempt " + std::to_string(j));
      break;
    }
    // Tested after the read, so even a span of zero gets one full read.
    if (deps_.clock.monotonicNow() >= readsEnd) break;
    frameLine("  ⏳ " +
              (windows.empty()
                   ? std::string("no AX windows yet")
                   : std::to_string(windows.size()) + " of " + std::to_string(saved.size()) + " AX windows yet") +
              " for " + *identity + " (attempt " + std::to_string(j) + ") — waiting for the next window");
    nextArrival(heardBefore, readsEnd);
  }
  if (!windows.empty()) {
    frameLine("  " + std::to_string(windows.size()) + " window(s) for " + *identity + ": " +
              placeableSourceName(found.source));
    if (found.source == PlaceableWindows::Source::broughtForward)
      frameLine("  ↩️ " + *identity +
                " runs as a single instance and was only brought forward — placing its window(s)");
  }
  // Only windows this launch opened are fetched from another Desktop; older ones are left where
  // they are.
  if (found.source == PlaceableWindows::Source::started && call.onOwnDesktop)
    windows = bringToThisDesktop(app, *identity, windows, here, run);
  auto faults = faultInjectedIdentities();
  const bool faulted = std::find(faults.begin(), faults.end(), *identity) != faults.end();
  // Clearing the list in this branch also bypasses the cached windows below, so the named
  // application goes straight to the verdict for one without windows.
  if (faulted) {
    frameLine("  🧪 " + *identity + ": pretending AX sees no window (" + faultVariable + ")");
    windows.clear();
  } else if (windows.empty() && found.source != PlaceableWindows::Source::started) {
    // The cache is no help for windows the start should have opened, as it was filled before the
    // launch changed anything; hence the test of the source above.
    windows = deps_.preflight.validatePreflightEntry(run, *identity, *pid);
    const auto taken = run.launchedWindows.heldByOthers(item.key).windows;
    // The cached windows did not pass through the search that filters live ones, so the Desktop
    // and the claims of other entries are checked here.
    std::erase_if(windows, [&](WindowNumber w) { return !onThisDesktop(w) || taken.count(w); });
    if (!windows.empty())
      frameLine("  live AX read empty — using " + std::to_string(windows.size()) + " preflight window(s) for " +
                *identity);
  }
  if (windows.empty()) {
    noWindowVerdict(app, *identity, *pid, saved, call);
    return;
  }
  std::vector<WindowNumber> standard;
  for (WindowNumber w : windows)
    if (deps_.windows.kind(w) == platform::WindowKind::standard) standard.push_back(w);
  // Dialogs and utility windows do not receive a saved frame. If nothing else was found, the
  // application is skipped without a verdict.
  if (standard.empty()) {
    frameLine("  ❌ no kAXWindowRole windows among " + std::to_string(windows.size()) + " AX element(s)");
    return;
  }

  std::vector<Rect> liveFrames;
  for (WindowNumber w : standard) liveFrames.push_back(readLiveWindowFrame(w, primaryHeight));
  // The saved frames go out in the order the windows were found (oldest first for the windows the
  // launch opened, front to back for those already here), not by size.
  auto real = realWindowIndices(liveFrames, call.snapshot.frames());
  // The indices are sorted to restore the order of discovery, which decides which window gets
  // which saved frame.
  std::sort(real.begin(), real.end());
  std::vector<WindowNumber> ranked;
  for (int i : real) ranked.push_back(standard[static_cast<std::size_t>(i)]);
  if (ranked.size() != standard.size())
    frameLine("  ranked " + std::to_string(standard.size()) + " live window(s) → " + std::to_string(ranked.size()) +
              " real one(s) for " + *identity);
  frameLine("  screens: " + call.snapshot.logDescription());

  auto pinned = pinnedMonitorFrame(app, call.snapshot);
  // Each saved frame gets one window, and the window is this entry's alone from now on.
  std::vector<WindowNumber> claimed;
  // The count is tested before the claim because claiming has an effect: with two frames saved and
  // three windows found, the third must not be claimed and so withheld from another entry.
  for (WindowNumber w : ranked)
    if (claimed.size() < saved.size() && run.launchedWindows.claim(item.key, w)) claimed.push_back(w);
  ranked = std::move(claimed);
  const std::size_t pairs = std::min(saved.size(), ranked.size());
  std::size_t verified = 0;
  // Windows and frames are paired by position, and a failure does not stop the remaining pairs
  // from being placed.
  for (std::size_t i = 0; i < pairs; ++i)
    if (placeWindow(app, *identity, i, ranked[i], saved[i], pinned, call)) ++verified;
  // Tested after the placing, so the windows that do exist are in position even though the
  // application is reported. Three saved frames and two windows mean two placements, one missing
  // line in the log and the reason noWindowFound.
  if (ranked.size() < saved.size()) {
    // Each saved window without a window of its own is one the restore did not bring back.
    for (std::size_t i = ranked.size(); i < saved.size(); ++i)
      frameLine("  window[" + std::to_string(i) + "] ❌ missing — the workspace saved " + std::to_string(saved.size()) +
                " window(s), " + name + " has " + std::to_string(ranked.size()) + " to place");
    run.verdicts.unplaced(item, Reason::noWindowFound);
    call.addOnce(name);
    return;
  }

  // Every pair must have been verified: two out of three count as unplaced for the application as
  // a whole.
  if (verified == pairs && pairs >= 1) {
    run.verdicts.placed(item);
    return;
  }
  frameLine("  " + name + ": " + std::to_string(verified) + "/" + std::to_string(pairs) +
            " window(s) verified — not counting the app as placed");
  run.verdicts.unplaced(item, Reason::someWindowsUnverified);
  call.addOnce(name);
}

// Writes one frame and judges it by reading the window back. The saved frame is taken by value
// because a pinned monitor may replace it, and the checks below must then use the replacement.
bool WindowFrameRestore::placeWindow(const ApplicationInfo& app, const std::string& identity, std::size_t index,
                                     WindowNumber window, Rect saved, const std::optional<Rect>& pinned, Call& call) {
  const std::string& name = app.name;
  const double primaryHeight = call.snapshot.primaryHeight;
  const std::string tag = "  window[" + std::to_string(index) + "] ";
  const auto screenFrames = call.snapshot.frames();
  if (pinned) {
    auto source = largestOverlapScreenIndex(screenFrames, saved);
    // A frame that overlaps no connected screen has no source to map from and stays as saved; one
    // already on the pinned monitor needs no mapping.
    if (source && screenFrames[static_cast<std::size_t>(*source)] != *pinned) {
      Rect mapped = mapFrameBetweenScreens(saved, screenFrames[static_cast<std::size_t>(*source)], *pinned);
      frameLine(tag + "user-pinned to " + app.preferredMonitor + " — moving captured frame " +
                rectLogDescription(saved) + " → " + rectLogDescription(mapped));
      saved = mapped;
    }
  }
  // Read for the log only; the new frame does not depend on where the window is now.
  Rect current = deps_.windows.frame(window).value_or(Rect{});
  frameLine(tag + "current AX pos=(" + wholeNumber(current.origin.x) + "," + wholeNumber(current.origin.y) +
            ") size=" + wholeNumber(current.size.width) + "×" + wholeNumber(current.size.height));
  auto landing = firstIntersecting(call.snapshot, saved);
  frameLine(tag + "savedPos (" + wholeNumber(saved.origin.x) + "," + wholeNumber(saved.origin.y) +
            ") → landingScreen '" + (landing ? call.snapshot.displays[*landing].name : "?") + "'");
  log::line("🧭 [FRAME/RESTORE] " + tag +
            "bestDisplayCoverage=" + wholeNumber(largestScreenOverlapFraction(screenFrames, saved) * 100) +
            "% across " + std::to_string(screenFrames.size()) + " connected display(s)");

  const double x = saved.origin.x;
  const double w = saved.size.width;
  const double h = saved.size.height;
  // Converts the saved bottom edge into a top edge: with a primary height of 1440, a frame at y
  // 300 and 800 high goes to 1440 - 300 - 800 = 340.
  const double axY = primaryHeight - saved.origin.y - h;
  frameLine(tag + "NS→AX: axPos=(" + wholeNumber(x) + "," + wholeNumber(axY) + ") size=" + wholeNumber(w) + "×" +
            wholeNumber(h));
  // One request for the whole frame, read back once the manager answered and corrected once.
  const Rect target{x, axY, w, h};
  // The answer appears only in the log. A window that ends up in the right place counts even if
  // the request reported a failure.
  const bool moved = deps_.windows.setFrame(window, target);
  frameLine(tag + "AXSetPosition=" + (moved ? "ok" : "off") + " AXSetSize=" + (moved ? "ok" : "off"));

  auto actual = deps_.windows.frame(window);
  if (!actual) {
    frameLine(tag + "❌ could not read the window back — not counting it as placed");
    call.run.verdicts.unplaced(launchItem(app), Reason::noWindowFound);
    call.notPlaced.push_back(name);
    return false;
  }
  const double dx = std::fabs(actual->origin.x - x);
  const double dy = std::fabs(actual->origin.y - axY);
  // The size differences keep their sign, unlike those of the position, because a window that came
  // out too small is judged differently from one that came out too large.
  const double dw = actual->size.width - w;
  const double dh = actual->size.height - h;
  const Rect actualScreen = platform::flipToScreen(*actual, primaryHeight);
  auto landed = firstIntersecting(call.snapshot, actualScreen);
  const bool positionHeld = dx <= tolerance && dy <= tolerance;
  // Terminals size themselves in whole cells: the size the window's hints allow counts as asked.
  const bool sizeHeld = platform::sizeAnswers({w, h}, actual->size, deps_.windows.sizeHints(window), tolerance);

  // This case must come first: the two below use *landed, which exists only once a window on no
  // display has been ruled out.
  if (positionHeld && !landed) {
    // On no display: a frame saved on a monitor that is gone is not a placed window.
    frameLine(tag + "⚠️ OFF-SCREEN — does not intersect any NSScreen");
  } else if (positionHeld && sizeHeld) {
    frameLine(tag + "✅ verified AX pos=(" + wholeNumber(actual->origin.x) + "," + wholeNumber(actual->origin.y) +
              ") size=" + wholeNumber(actual->size.width) + "×" + wholeNumber(actual->size.height) + " → NS=" +
              rectLogDescription(actualScreen) + " actualLanding='" + call.snapshot.displays[*landed].name + "'");
    return true;
  } else if (positionHeld) {
    // A dimension that came out short counts only when the display's visible area cannot hold the
    // asked extent and the window fills it; one that came out larger needs no explanation.
    const Rect& visible = call.snapshot.displays[*landed].visibleFrame;
    // With a visible height of 1040, a request for 1400 answered by 1040 is explained, as the
    // display cannot hold more. A request for 900 answered by 700 is not, because it would have
    // fitted.
    auto explained = [&](double delta, double asked, double got, double extent) {
      return delta >= -tolerance || (asked > extent + tolerance && got >= extent - tolerance);
    };
    // Both dimensions need an explanation of their own; a height limited by the display does not
    // excuse a width that came out short.
    if (explained(dw, w, actual->size.width, visible.width()) &&
        explained(dh, h, actual->size.height, visible.height())) {
      frameLine(tag + "✅ placed at the saved position; " + identity +
                " refused the saved size (AXSetSize=" + (moved ? "ok" : "off") + ") and kept " +
                wholeNumber(actual->size.width) + "×" + wholeNumber(actual->size.height));
      return true;
    }
  }
  frameLine(tag + "❌ landed off target by (" + wholeNumber(dx) + "," + wholeNumber(dy) + ") pos / (" +
            wholeNumber(std::fabs(dw)) + "," + wholeNumber(std::fabs(dh)) + ") size — not counting it as placed");
  // The failed position, the unexplained size and the off-screen window all end here with the same
  // reason; the log lines above tell them apart.
  call.run.verdicts.unplaced(launchItem(app), Reason::landedOffTarget);
  call.notPlaced.push_back(name);
  return false;
}

// Decides what to report when no window could be read, from where the window system says the
// process has its windows. The order of the tests matters: no window anywhere is reported in any
// pass, while the Desktop reasons are given only in a pass on the entry's own Desktop.
void WindowFrameRestore::noWindowVerdict(const ApplicationInfo& app, const std::string& identity, pid_t pid,
                                         const std::vector<Rect>& saved, Call& call) {
  const double primaryHeight = call.snapshot.primaryHeight;
  auto location = windowLocationOfProcess(deps_.windows, deps_.spaces, pid, currentSpaceIDs(deps_.spaces),
                                          call.snapshot.frames(), primaryHeight);
  bool ownPass = call.onOwnDesktop;
  // After a switch, "here" no longer means the Desktop this pass was started for, so the location
  // must not be held against the application.
  if (ownPass && currentSpaceIDs(deps_.spaces) != call.startSpaces) {
    frameLine("  · " + identity +
              ": the display moved on while this was retrying — leaving the verdict to a later pass");
    ownPass = false;
  }
  // Returns before a verdict or a name is recorded, since the windows may still be on their way.
  if (call.run.wasRelaunched(identity)) {
    frameLine("  · " + identity + ": just relaunched and still opening windows — deciding after the restore");
    return;
  }
  std::optional<Reason> issue;
  if (location == WindowLocation::noWindow) {
    frameLine("  ❌ no AX windows for " + identity + " after " + std::to_string(call.maxAttempts) +
              " attempt(s) (no window found on any Space either)");
    issue = Reason::noWindowFound;
  } else if (!ownPass) {
    frameLine("  · " + identity +
              ": not reachable from this Desktop, which is not its own — leaving the verdict to its "
              "own pass");
  } else if (location == WindowLocation::here) {
    // The frames can be compared only with a known primary height. If they match, the window is
    // already where it belongs and no issue is recorded.
    if (primaryHeight > 0 &&
        framesMatchWindows(saved, credibleWindowsOfProcess(deps_.windows, pid, primaryHeight), primaryHeight)) {
      frameLine("  ✅ " + identity +
                ": AX could not reach it, and it is already on the right Desktop at the saved frame — nothing to "
                "report.");
    } else {
      frameLine("  ⚠️ " + identity +
                ": its window IS on this Desktop and AX still cannot reach it — leaving the frame alone. The app is on "
                "the right Desktop.");
      issue = Reason::unreachableOnThisDesktop;
    }
  } else if (location == WindowLocation::anotherSpace) {
    frameLine("  ❌ " + identity + ": its window is on a Desktop other than the one this workspace asks for.");
    issue = Reason::onWrongDesktop;
  } else {
    frameLine("  ⚠️ " + identity +
              ": AX cannot reach its window and the window server will not say which Desktop it is on — leaving the "
              "frame alone.");
    issue = Reason::couldNotBeReached;
  }
  if (issue) call.run.verdicts.unplaced(launchItem(app), *issue);
  // Reached with or without an issue: the caller learns that this pass placed nothing, while a
  // verdict is recorded only when there is a reason to give.
  call.notPlaced.push_back(app.name);
}

}  // namespace lw
