/*
 * Takes a launch from the chosen workspace to the point where its items may start. prepare()
 * restores minimised windows, then goes on to afterUnminimize() directly, or through a delayed
 * main-queue task when a window was restored. There the preflight is taken before anything else
 * changes the desktop, and quitting and credentials go to the global queue. A dispatch group joins
 * both and calls `then` on the main queue, unless the run was stopped meanwhile.
 */
#include "launch/launch_preparation.h"

#include <algorithm>
#include <memory>

#include "base/dispatch_group.h"
#include "base/log.h"
#include "launch/desktop_reading.h"
#include "launch/launch_queues.h"
#include "launch/launch_run.h"
#include "launch/launch_services.h"
#include "launch/launch_timings.h"
#include "model/browser_profile.h"
#include "platform/apps/app_identity_at_path.h"
#include "platform/apps/running_applications.h"
#include "platform/windows/window_system.h"

namespace lw {

bool unminimizeWindowsOf(platform::WindowSystem& windows, const std::vector<platform::RunningApplication>& running,
                         const std::string& identity) {
  auto app = std::find_if(running.begin(), running.end(),
                          [&](const platform::RunningApplication& a) { return a.appIdentity == identity; });
  if (app == running.end()) return false;
  return unminimizeWindows(windows, windows.windowsOfProcess(app->pid), identity);
}

bool unminimizeWindows(platform::WindowSystem& windows, const std::vector<platform::WindowNumber>& own,
                       const std::string& identity) {
  bool restored = false;
  for (auto window : own) {
    auto minimized = windows.isMinimized(window);
    // A window whose state cannot be read is passed over like one that is not minimised.
    if (!minimized || !*minimized) continue;
    if (windows.setMinimized(window, false)) {
      log::event("🔓", "DEMIN", "'" + identity + "' window deminiaturized");
      restored = true;
    } else {
      log::event("🔓", "DEMIN", "'" + identity + "' failed to deminiaturize window: the window manager refused");
    }
  }
  // True as soon as one window came back, even if the window manager refused others.
  return restored;
}

WorkspacePreparation::WorkspacePreparation(Dependencies deps) : deps_(std::move(deps)) {
  // Only this dependency gets a default, so prepare() calls it untested; the other callbacks may
  // stay empty and are tested before use.
  if (!deps_.appIdentityAtPath) deps_.appIdentityAtPath = apps::appIdentityAtPath;
}

void WorkspacePreparation::prepare(LaunchRun& run, std::function<void(bool)> then) {
  const BrowserProfile& workspace = run.workspace();
  bool restored = false;
  // One read of every window and process for all the workspace's applications, shared with the
  // preflight while nothing changed.
  DesktopReading desktop(deps_.queues.windows(), deps_.apps);
  if (workspace.leaveMinimizedApps) {
    log::event("🪟", "LAUNCH",
               "'Leave minimized apps' is on for '" + workspace.name + "' — skipping the deminiaturize pre-pass");
  } else {
    auto unminimize = [&](const std::string& identity) {
      auto app = desktop.application(identity);
      return app && unminimizeWindows(deps_.queues.windows(), desktop.windowsOf(app->pid), identity);
    };
    for (const auto& app : workspace.applications) {
      if (!app.isEnabled) continue;
      // The call stands left of `||` on purpose: with `restored` first, the short circuit would
      // skip every application after the first one restored.
      if (auto id = deps_.appIdentityAtPath(app.path)) restored = unminimize(*id) || restored;
    }
    // Only the first browser entry decides which browser's windows are restored.
    if (!workspace.browsers.empty())
      if (auto id = appIdentity(workspace.browsers.front().browserType))
        restored = unminimize(std::string(*id)) || restored;
  }
  // `desktop` lives on this stack frame, so its pointer is handed on only in this direct call.
  // After a restore the reading is stale as well, and the delayed path passes null to have the
  // windows read anew.
  if (!restored) return afterUnminimize(run, std::move(then), &desktop);
  // Restored windows need a moment before they are read; the main thread does not wait for it.
  run.recordPhase("deminiaturize");
  // The task outlives this call, so it holds run.self() rather than the reference. `this` is
  // captured bare: the preparation must still exist when the task runs.
  deps_.queues.main().postAfter(launch_timings::afterUnminimize, [this, run = run.self(), then = std::move(then)] {
    if (run->isStopped()) {
      log::event("⏭️", "RESTORE", "superseded before preparation — restore " + std::to_string(run->number()));
      return;
    }
    afterUnminimize(*run, then, nullptr);
  });
}

void WorkspacePreparation::minimizeOwnWindow(LaunchRun& run) {
  if (!deps_.ownWindow.exists()) return;
  run.recordPhase("miniaturize-self");
  deps_.ownWindow.minimize();
  log::line("✅ Larchwise app minimized");
}

void WorkspacePreparation::afterUnminimize(LaunchRun& run, std::function<void(bool)> then, DesktopReading* desktop) {
  // Comes before the own window is minimised and applications quit, as both change what it reads.
  if (deps_.capturePreflight) deps_.capturePreflight(run, desktop);
  minimizeOwnWindow(run);

  const BrowserProfile& workspace = run.workspace();
  auto group = std::make_shared<DispatchGroup>();
  Executor& global = deps_.queues.global();
  // The monitor preferences of applications apply to the windows each start opens, in its
  // placement; nothing here moves a window that is already open.
  const bool appsWereQuit = workspace.quitAppsBeforeSwitching || workspace.quitIrrelevantApps;
  if (appsWereQuit) {
    // Quitting waits for the applications to go, so it runs beside the main thread.
    group->enter();
    // `workspace` is captured as a copy. Both quit steps share one task, so the second begins
    // after the first has returned.
    global.post([this, group, workspace] {
      if (workspace.quitAppsBeforeSwitching && deps_.quitPreviousWorkspaceApps)
        deps_.quitPreviousWorkspaceApps(workspace);
      if (workspace.quitIrrelevantApps && deps_.quitIrrelevantApps) deps_.quitIrrelevantApps(workspace);
      group->leave();
    });
  }

  // Entered before posting: if the task itself entered, notify() below could find the group empty
  // and go on too early.
  group->enter();
  global.post([this, group, run = run.self()] {
    if (deps_.applyCredentials) deps_.applyCredentials(*run);
    // A credential that could not be set counts against the launch.
    for (const auto& [name, reason] : run->credentials().refusals())
      run->verdicts.failed(namedItem(name), "the credential " + name + " was not set: " + reason);
    // Leaves after the refusals are recorded, so their verdicts are in the run before `then` is
    // called.
    group->leave();
  });

  group->notify(deps_.queues.main(), [run = run.self(), appsWereQuit, then = std::move(then)] {
    if (run->isStopped()) {
      log::event("⏭️", "RESTORE",
                 "superseded after preparation — restore " + std::to_string(run->number()) + " stops");
      return;
    }
    run->recordPhase("prepare-launch");
    // Tells whether the workspace asked for quitting, not whether an application really went.
    then(appsWereQuit);
  });
}

}  // namespace lw
