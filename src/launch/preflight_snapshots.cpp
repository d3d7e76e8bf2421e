/*
 * Remembers which windows the workspace's running applications had before a launch touches them,
 * stored in the run under each application's identity. The capture must come before any step that
 * moves or opens windows. Validation later compares an entry with the current process and asks its
 * windows for their frames again, so a stale entry is dropped from the run instead of being used.
 */
#include "launch/preflight_snapshots.h"

#include <set>

#include "base/log.h"
#include "launch/desktop_reading.h"
#include "launch/launch_run.h"
#include "model/browser_profile.h"
#include "platform/apps/running_applications.h"
#include "platform/displays/display_source.h"
#include "spaces/screen_geometry.h"
#include "spaces/window_filters.h"

namespace lw {

using platform::WindowNumber;

void PreflightSnapshots::capturePreflightSnapshot(LaunchRun& run, DesktopReading* desktop) {
  run.recordPhase("preflight-read");
  const BrowserProfile& profile = run.workspace();
  if (!deps_.windows.isTrusted()) {
    log::event("🧩", "PREFLIGHT", "skipped — no window control (no X11 session with an EWMH window manager)");
    return;
  }
  // A set, so two browser groups of the same type, or an application listed twice, are read and
  // cached once.
  std::set<std::string> identities;
  for (const auto& app : profile.applications) {
    if (!app.isEnabled || !deps_.appIdentityAtPath) continue;
    if (auto id = deps_.appIdentityAtPath(app.path)) identities.insert(*id);
  }
  for (const auto& group : profile.browsers)
    if (auto id = appIdentity(group.browserType)) identities.insert(std::string(*id));

  const auto displays = deps_.displays.displays();
  std::vector<Rect> screenFrames;
  for (const auto& d : displays) screenFrames.push_back(d.frame);
  // Window frames are flipped with this height so that they can be compared with the screen frames
  // collected above.
  const double primaryHeight = primaryScreenHeight(displays);
  // One read of every window and process for all the identities.
  std::optional<DesktopReading> own;
  // The local reading is declared outside the loop because the pointer to it is used for every
  // identity.
  if (!desktop) desktop = &own.emplace(deps_.windows, deps_.apps);

  for (const auto& identity : identities) {
    auto app = desktop->application(identity);
    if (!app) continue;
    std::vector<WindowNumber> windows;
    for (WindowNumber w : desktop->windowsOf(app->pid))
      if (deps_.windows.kind(w) == platform::WindowKind::standard) windows.push_back(w);
    if (windows.empty()) continue;

    // Runs parallel to the window list: frame i belongs to window i. Skipping a window that gives
    // no frame would shift the later indices, so one silent window leaves the whole application
    // uncached.
    std::vector<Rect> frames;
    bool answered = true;
    for (WindowNumber w : windows) {
      auto frame = deps_.windows.frame(w);
      if (!frame) {
        answered = false;
        break;
      }
      frames.push_back(platform::flipToScreen(*frame, primaryHeight));
    }
    if (!answered) {
      log::event("🧩", "PREFLIGHT", identity + ": a window would not report its frame — not caching");
      continue;
    }
    // The indices come back in the order to keep, so for 2, 0 the cache holds the third window,
    // then the first.
    std::vector<WindowNumber> kept;
    for (int i : realWindowIndices(frames, screenFrames)) kept.push_back(windows[static_cast<std::size_t>(i)]);
    if (kept.empty()) kept = windows;
    run.keepPreflight(identity, {app->pid, kept});
    log::event(
        "🧩", "PREFLIGHT",
        identity + ": cached " + std::to_string(kept.size()) + " of " + std::to_string(windows.size()) + " window(s)");
  }
  log::event("🧩", "PREFLIGHT",
             "cached windows for " + std::to_string(run.preflightCount()) + " app(s) before any mutation");
}

// An empty result means there is nothing to fall back on. Entries are all or nothing: if one of
// three cached windows has closed, the other two are given up as well.
std::vector<WindowNumber> PreflightSnapshots::validatePreflightEntry(LaunchRun& run, const std::string& appIdentity,
                                                                     pid_t pid) {
  auto cached = run.preflight(appIdentity);
  if (!cached || cached->windows.empty()) return {};
  const PreflightEntry& entry = *cached;
  bool allAnswer = true;
  for (WindowNumber w : entry.windows) {
    if (!deps_.windows.frame(w)) {
      allAnswer = false;
      break;
    }
  }
  auto discard = [&] { run.dropPreflight(appIdentity); };
  // A restarted application has a new pid, and window numbers read from the old process say
  // nothing about its windows. This is tested before the frame answers so that the log names the
  // restart as the cause.
  if (entry.pid != pid) {
    log::event("🧩", "PREFLIGHT",
               appIdentity + ": snapshot was read from pid " + std::to_string(entry.pid) + ", now pid " +
                   std::to_string(pid) + " — discarding");
    discard();
    return {};
  }
  if (!allAnswer) {
    log::event("🧩", "PREFLIGHT", appIdentity + ": a cached window no longer answers — discarding the whole entry");
    discard();
    return {};
  }
  return entry.windows;
}

}  // namespace lw
