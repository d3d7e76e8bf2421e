/*
 * Starts applications with their options and hands their windows on to placement once they show. A
 * batch posts one task per application to the global queue; the task registers the start with the
 * run, launches by the road its options call for, and leaves a wait behind that ends in placement
 * or, when its bound passes, in one last look. The starts of a batch share one reading of the
 * desktop, while pids, windows and verdicts are kept in the LaunchRun. The start is registered
 * before the program is launched, because the windows open at that moment tell old ones from new.
 */
#include "launch/configured_app_launcher.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>

#include "base/dispatch_group.h"
#include "base/executor.h"
#include "base/log.h"
#include "launch/browser_url_delivery.h"
#include "launch/desktop_reading.h"
#include "launch/launch_queues.h"
#include "launch/launch_run.h"
#include "launch/launch_timings.h"
#include "launch/log_numbers.h"
#include "launch/placement_steps.h"
#include "launch/terminal_launcher.h"
#include "launch/terminal_table.h"
#include "model/browser_profile.h"
#include "model/launch_rules.h"
#include "platform/apps/app_identity.h"
#include "platform/apps/app_identity_at_path.h"
#include "platform/apps/application_launcher.h"
#include "platform/apps/running_applications.h"
#include "platform/windows/launch_windows.h"

namespace lw {

namespace {

using launch::decimal;
using launch::wholeNumber;

// An option that is switched off or has an empty value counts as absent, both when options are
// sorted and when a terminal command is looked for.
bool isUsable(const AppOption& option) { return option.isEnabled && !option.value.empty(); }

}  // namespace

ConfiguredAppLauncher::ConfiguredAppLauncher(Dependencies deps) : deps_(std::move(deps)) {
  // Only a function the caller left empty is filled in, so one that was passed in stays in force.
  if (!deps_.appIdentityAtPath) deps_.appIdentityAtPath = apps::appIdentityAtPath;
  if (!deps_.pathExists)
    deps_.pathExists = [](const std::string& path) {
      // The error_code overload reports a failed lookup as false instead of throwing, so an
      // unreadable path counts as missing.
      std::error_code ec;
      return std::filesystem::exists(path, ec);
    };
}

// ---- Options ----

ConfiguredAppLauncher::SortedOptions ConfiguredAppLauncher::sortOptions(
    const std::vector<AppOption>& options, const std::function<bool(const std::string&)>& pathExists) {
  // Fills one bucket per kind of option, each in option order. A bad variable name does not stop
  // the sorting; it is collected so that the caller can refuse the start and name all of them
  // together.
  SortedOptions sorted;
  for (const auto& option : options) {
    if (!isUsable(option)) continue;
    switch (option.type) {
      case AppOptionType::textField:
      case AppOptionType::secretField:
      case AppOptionType::dropdown: {
        std::string key = launch::environmentVariableKey(option.name);
        if (!launch::isValidVariableName(key)) {
          sorted.refusedNames.push_back(option.name);
          break;
        }
        // Two options whose names give the same key share one variable, and the later one wins.
        sorted.environment[key] = option.value;
        // The secret mark follows whichever option wrote the value last. A secret option followed
        // by a plain one with the same key leaves the plain value unmarked, and the reverse order
        // leaves it marked, so the log hides exactly the values that came from a secret option.
        if (option.type == AppOptionType::secretField)
          sorted.secretKeys.insert(key);
        else
          sorted.secretKeys.erase(key);
        break;
      }
      case AppOptionType::terminalCommand:
        sorted.commands.push_back(option.value);
        break;
      case AppOptionType::deeplink:
        sorted.deeplinks.push_back(option.value);
        break;
      case AppOptionType::folder:
      case AppOptionType::file:
        // A path that does not exist is dropped without a refusal. When none is left,
        // launchAppWithOptions takes the road of an application without files.
        if (pathExists(option.value)) sorted.files.push_back(option.value);
        break;
    }
  }
  return sorted;
}

bool ConfiguredAppLauncher::hasTerminalCommand(const ApplicationInfo& app) {
  // Applies the same test as sortOptions, so a command that is disabled or empty does not count
  // here either.
  return std::any_of(app.customOptions.begin(), app.customOptions.end(),
                     [](const AppOption& o) { return isUsable(o) && o.type == AppOptionType::terminalCommand; });
}

bool ConfiguredAppLauncher::isTerminalApp(const ApplicationInfo& app, std::string_view identity) {
  // The desktop's default terminal stands for Terminal whatever program it starts.
  return identity == apps::app_identities::kTerminal || launch::takesTerminalCommand(app);
}

// For example "cd /srv" and "ls" give "cd /srv; ls", and an empty list gives an empty text. In a
// shell the semicolon runs the next command even when the one before it failed.
std::string ConfiguredAppLauncher::buildTerminalCommand(const std::vector<std::string>& commands) {
  std::string out;
  for (std::size_t i = 0; i < commands.size(); ++i) out += (i ? "; " : "") + commands[i];
  return out;
}

std::string ConfiguredAppLauncher::startFailure(const std::string& name, const Error& error) {
  if (error.code == platform::ApplicationLauncher::notInstalled) return name + " is not installed";
  return name + " could not be started: " + error.message;
}

// The task holds its own copy of the links and a pointer to the delivery object, not to this
// launcher. The delivery object must therefore live until the delay has passed.
void ConfiguredAppLauncher::openDeeplinksLater(const std::vector<std::string>& links) {
  if (links.empty()) return;
  // Opening a link can wait on its handler, so it never runs on the main thread.
  deps_.queues.global().postAfter(launch_timings::deeplinkDelay,
                                  [urls = &deps_.urls, links] { urls->openDeeplinks(links); });
}

// Takes one of two roads: a new instance through launch(), or openAmong(), which brings a running
// instance forward or starts one. Either way the pid is recorded under the entry's key, which is
// how the placement later finds the entry's windows. A failure is logged and becomes the entry's
// verdict before false is returned; withOptions changes only the wording of the log.
bool ConfiguredAppLauncher::openApplication(const ApplicationInfo& app,
                                            const std::map<std::string, std::string>& environment, bool withOptions,
                                            LaunchRun& run, DesktopReading& desktop) {
  const std::string key = launchItem(app).key;
  if (startsOwnInstance(app, run, desktop)) {
    auto pids = deps_.applications.launch(app.path, {}, environment, exitReport(app, run));
    if (!pids) {
      log::line("❌ Failed to launch " + app.name + (withOptions ? " with options: " : ": ") + pids.error().message);
      run.verdicts.failed(launchItem(app), startFailure(app.name, pids.error()));
      return false;
    }
    // A launch can yield several processes, and each one belongs to this entry.
    for (pid_t pid : pids.value()) run.launchedWindows.recordSpawned(key, pid);
    log::line("✅ Launched " + app.name + " in a window of its own");
    return true;
  }
  // Looks among the processes of the batch's shared reading, the same list startsOwnInstance
  // judged by.
  auto opened = deps_.applications.openAmong(desktop.running(), app.path, environment, exitReport(app, run));
  if (!opened) {
    log::line("❌ Failed to launch " + app.name + (withOptions ? " with options: " : ": ") + opened.error().message);
    run.verdicts.failed(launchItem(app), startFailure(app.name, opened.error()));
    return false;
  }
  // The two records must stay apart: placeWhenWindowArrives waits for a new window only when the
  // instance was not brought forward, and startsOwnInstance looks at the spawned pids of other
  // entries.
  if (opened.value().wasRunning)
    run.launchedWindows.recordBroughtForward(key, opened.value().pid);
  else
    run.launchedWindows.recordSpawned(key, opened.value().pid);
  if (opened.value().wasRunning)
    log::line("↩️ " + app.name + " is already running — brought it to the front; its environment stays as it was");
  else
    log::line(withOptions ? "✅ Successfully launched " + app.name + " with custom options" : "✅ Launched " + app.name);
  return true;
}

// Compares the running instances of the application with the pids other entries of this run have
// spawned. If others hold pid 100 and only 100 runs, the result is true. If 100 and 200 run, 200
// belongs to no other entry, so the result is false and an instance can be brought forward.
bool ConfiguredAppLauncher::startsOwnInstance(const ApplicationInfo& app, const LaunchRun& run,
                                              DesktopReading& desktop) const {
  const auto identity = deps_.appIdentityAtPath(app.path);
  // A terminal opens a window for the entry; the user's own terminal is never taken for it.
  if (isTerminalApp(app, identity.value_or(""))) return true;
  // Without an identity no running process can be matched to the application, so openAmong
  // decides.
  if (!identity) return false;
  // An instance another entry of this launch started is that entry's, not one to bring forward.
  const auto others = run.launchedWindows.heldByOthers(launchItem(app).key).spawned;
  if (others.empty()) return false;
  // Stays false when no instance is running at all, for example when the other entry's process is
  // not in the reading. The answer is then false, and openAmong handles the start.
  bool running = false;
  for (const auto& process : desktop.running()) {
    if (process.appIdentity != *identity) continue;
    if (!others.count(process.pid)) return false;
    running = true;
  }
  return running;
}

// A run that is not tracked gets an empty function, meaning that nobody listens for the exit.
// Otherwise the report is made now and stored in the callback, which itself keeps no reference to
// the entry or the run.
std::function<void(platform::ProcessExit)> ConfiguredAppLauncher::exitReport(const ApplicationInfo& app,
                                                                             LaunchRun& run) {
  if (!run.isTracked()) return {};
  return [report = run.verdicts.exitReport(launchItem(app))](platform::ProcessExit exit) {
    report(exit.exitCode, exit.signal);
  };
}

// Options that are disabled or empty are filtered out first, so an application that has only such
// options starts the plain way, with the run's credentials and the startup id.
void ConfiguredAppLauncher::launchApp(const ApplicationInfo& app, LaunchRun& run, DesktopReading& desktop,
                                      const std::string& startupId) {
  std::vector<AppOption> options;
  for (const auto& o : app.customOptions)
    if (isUsable(o)) options.push_back(o);
  if (!options.empty()) {
    launchAppWithOptions(app, options, run, desktop, startupId);
    return;
  }
  auto environment = run.environment();
  if (!startupId.empty()) environment[LaunchedWindows::kStartupIdVariable] = startupId;
  openApplication(app, environment, false, run, desktop);
}

// Sorts the options and lets the first kind present choose the road: terminal commands, then
// files, then variables and links. A refused variable name ends the start before anything is
// launched, since the program would otherwise run without a setting the user gave it.
void ConfiguredAppLauncher::launchAppWithOptions(const ApplicationInfo& app, const std::vector<AppOption>& options,
                                                 LaunchRun& run, DesktopReading& desktop,
                                                 const std::string& startupId) {
  const LaunchItem item = launchItem(app);
  const std::string& name = app.name;
  auto sorted = sortOptions(options, deps_.pathExists);
  if (!sorted.refusedNames.empty()) {
    std::string names;
    // Builds a quoted list: the names A and B become "A", "B", with the comma added only once the
    // text is no longer empty.
    for (const auto& n : sorted.refusedNames) names += (names.empty() ? "\"" : ", \"") + n + "\"";
    log::line("❌ Refusing to launch " + name + ": option " + names + " gives no valid environment variable name");
    run.verdicts.failed(item, name + " was not started: an option's name is not a valid environment variable name");
    return;
  }
  // The launch's credentials, then the application's own variables over them.
  auto environment = run.environment();
  for (const auto& [key, value] : sorted.environment) environment[key] = value;
  // Written last, so that neither a credential nor an option of the same name can replace the id
  // this start was registered under.
  if (!startupId.empty()) environment[LaunchedWindows::kStartupIdVariable] = startupId;

  // Commands go through the terminal table, which says so when this application takes none.
  if (!sorted.commands.empty()) {
    // The command gets its own copy of the environment, because the fallbacks below still need it
    // to open the application without commands.
    TerminalCommand command{buildTerminalCommand(sorted.commands), environment};
    pid_t terminal = 0;
    switch (deps_.terminals.launchTerminalWithCommand(app, command, &terminal)) {
      case TerminalLaunchOutcome::launchedWithCommand:
        // The pid stays 0 when the terminal launcher reports no process, and nothing is recorded
        // then. The wait still recognises the window, by comparing it with those open before the
        // start.
        if (terminal > 0) run.launchedWindows.recordSpawned(item.key, terminal);
        return;
      case TerminalLaunchOutcome::openedWithoutCommand:
        // Recorded as a failure although the application is opened next: its commands did not run,
        // and that is what the entry's verdict has to say.
        run.verdicts.failed(item,
                            name + " was opened without its commands: this terminal takes no command from Larchwise");
        openApplication(app, environment, false, run, desktop);
        return;
      case TerminalLaunchOutcome::refused:
        // Unlike the outcomes around it, a refusal opens nothing, because the same environment
        // would be handed to the plain start too.
        run.verdicts.failed(item, name + " was not started: an environment variable name is not valid");
        return;
      case TerminalLaunchOutcome::failed:
        run.verdicts.failed(item,
                            name + " was opened without its commands: the terminal could not be started with them");
        openApplication(app, environment, false, run, desktop);
        return;
    }
  }

  if (!sorted.files.empty()) {
    // Files go straight to launch(), without the check for a running instance that openApplication
    // makes, so the pids returned are recorded as spawned.
    auto pids = deps_.applications.launch(app.path, sorted.files, environment, exitReport(app, run));
    if (!pids) {
      log::line("❌ Failed to launch " + name + " with options: " + pids.error().message);
      run.verdicts.failed(item, startFailure(name, pids.error()));
      return;
    }
    for (pid_t pid : pids.value()) run.launchedWindows.recordSpawned(item.key, pid);
    log::line("✅ Successfully launched " + name + " with options");
    // Reached only after a successful start; the links of an application that failed to launch are
    // not opened.
    openDeeplinksLater(sorted.deeplinks);
    return;
  }

  // Lists the variables that came from options. The run's credentials are in environment but not
  // in sorted.environment, so they are not logged here, and values from secret options show as
  // <hidden>.
  if (!sorted.environment.empty()) {
    log::line("🚀 Launching " + name + " with environment variables:");
    for (const auto& [key, value] : sorted.environment)
      log::line("   " + key + "=" + (sorted.secretKeys.count(key) ? "<hidden>" : value));
  }
  // Links alone take this road too: the application starts once and its links open once.
  if (openApplication(app, environment, true, run, desktop)) openDeeplinksLater(sorted.deeplinks);
}

// ---- Configured applications and their placement ----

std::optional<Seconds> ConfiguredAppLauncher::PlacementPlan::initialDelay() const {
  // The Desktop move is tested first, so a plan with both a Desktop and a monitor gets
  // desktopMoveDelay. An empty result is also the callers' test for an entry that has no placement
  // of its own.
  if (needsSpaceMovement) return launch_timings::desktopMoveDelay;
  if (needsMonitorPlacement || needsWindowArrangement || hasSavedPosition || hasSavedFrames)
    return launch_timings::placementDelay;
  return std::nullopt;
}

ConfiguredAppLauncher::PlacementPlan ConfiguredAppLauncher::placementPlan(const ApplicationInfo& app) {
  // A saved position counts only together with a saved size, and an empty list of frames counts as
  // no frames. An entry with a position alone therefore has nothing to restore from it.
  return {.needsMonitorPlacement = app.preferredMonitor != kAnyMonitor,
          .needsWindowArrangement = app.windowArrangement != WindowArrangement::none,
          .needsSpaceMovement = app.preferredDesktop.has_value(),
          .hasSavedPosition = app.savedWindowPosition && app.savedWindowSize,
          .hasSavedFrames = app.savedWindowFrames && !app.savedWindowFrames->empty()};
}

std::string ConfiguredAppLauncher::describeFrame(const Rect& frame) {
  return "(" + wholeNumber(frame.origin.x) + "," + wholeNumber(frame.origin.y) + ") " + wholeNumber(frame.width()) +
         "×" + wholeNumber(frame.height());
}

std::optional<std::pair<std::string, platform::WindowNumber>> ConfiguredAppLauncher::windowTitleIfWindow(
    const platform::WindowSystem& windows, platform::WindowNumber window) {
  if (!windows.kind(window)) return std::nullopt;
  return std::make_pair(windows.title(window).value_or(""), window);
}

// The order of steps matters. The verdict is expected before anything can settle it, the open
// windows are noted before the program starts, and the wait for a window is set up after the start
// has recorded its pid.
void ConfiguredAppLauncher::launchConfiguredApp(const ApplicationInfo& app, LaunchRun& run,
                                                std::shared_ptr<DesktopReading> desktop) {
  const std::string& name = app.name;
  // A cancelled or replaced launch starts nothing more.
  if (run.isStopped()) {
    log::event("⏭️", "LAUNCH", "'" + name + "' not started: restore " + std::to_string(run.number()) + " stopped");
    return;
  }
  log::line("\n🚀 ========== LAUNCHING APP: " + name + " ==========");
  log::line("📋 App configuration:");
  log::line("   - Preferred Monitor: " + app.preferredMonitor);
  log::line("   - Window Arrangement: " + std::string(displayName(app.windowArrangement)));
  log::line("   - Preferred Desktop: " + (app.preferredDesktop ? std::to_string(*app.preferredDesktop) : "none"));
  log::line("   - Saved Position: " + (app.savedWindowPosition ? "(" + decimal(app.savedWindowPosition->x) + ", " +
                                                                     decimal(app.savedWindowPosition->y) + ")"
                                                               : std::string("none")));
  log::line("   - Saved Size: " + (app.savedWindowSize ? "(" + decimal(app.savedWindowSize->width) + ", " +
                                                             decimal(app.savedWindowSize->height) + ")"
                                                       : std::string("none")));
  const LaunchItem item = launchItem(app);
  // Comes after the stop check, so an entry that is never started leaves no verdict waiting to be
  // settled.
  run.verdicts.expect(item);
  if (deps_.placement.isAppLeftMinimized(app, run)) {
    log::event("🪟", "LAUNCH", name + ": left in Dock; skipping activation and placement");
    run.verdicts.settled(item);
    return;
  }
  // A start alone reads the desktop for itself.
  if (!desktop) desktop = std::make_shared<DesktopReading>(deps_.queues.windows(), deps_.apps);
  // The windows open now are not this start's: its placement must never take one of them.
  std::string startupId;
  // Without an identity the start is not registered and startupId stays empty, so the program is
  // given no startup variable.
  const auto identity = deps_.appIdentityAtPath(app.path);
  // The Desktops in front now are the entry's: its windows belong there when they arrive after the
  // restore moved on.
  if (identity)
    startupId = run.launchedWindows.beginStart(item.key, desktop->windows(),
                                               deps_.currentDesktops ? deps_.currentDesktops() : std::set<SpaceID>{});
  // The user's monitor for the application places the windows this start opens or brings forward,
  // as the entry's own monitor would; an entry with a place of its own keeps it.
  ApplicationInfo placed = app;
  if (identity && deps_.monitorPreference && !placementPlan(app).initialDelay()) {
    if (auto monitor = deps_.monitorPreference(*identity)) {
      log::line("🖥️ " + name + ": the monitor preference for " + *identity + " (" + *monitor +
                ") places the window this start opens");
      // Changes only the copy. The launch below still gets the entry as configured; the plan and
      // the placement get the copy.
      placed.preferredMonitor = *monitor;
    }
  }
  // Worked out from the copy, so a preferred monitor set just above turns an entry with nothing to
  // place into one that needs monitor placement.
  auto plan = placementPlan(placed);
  // Before the start: a program that does its work without a window may end at once.
  if (!plan.initialDelay()) run.verdicts.nothingToPlace(item);
  launchApp(app, run, *desktop, startupId);

  auto flag = [](bool b) { return b ? "true" : "false"; };
  log::line("📊 Position restoration plan:");
  log::line(std::string("   - Needs monitor placement: ") + flag(plan.needsMonitorPlacement));
  log::line(std::string("   - Needs window arrangement: ") + flag(plan.needsWindowArrangement));
  log::line(std::string("   - Needs space movement: ") + flag(plan.needsSpaceMovement));
  log::line(std::string("   - Has saved position: ") + flag(plan.hasSavedPosition));
  log::line(std::string("   - Has saved multi-window frames: ") + flag(plan.hasSavedFrames));
  if (!plan.initialDelay())
    log::line("📱 App " + name + " has no monitor/window/space preferences - using natural size and position");
  // Called for an empty plan as well, since the arrival of a window can still settle the entry's
  // verdict.
  placeWhenWindowArrives(placed, plan, run);
  log::line("========================================\n");
}

// The question the arrival wait asks about the entry. It gathers the candidate windows, those of
// the entry's own start first, leaves out what other entries hold, and then asks whether a
// standard window is among them.
bool ConfiguredAppLauncher::hasWindowToPlace(const ApplicationInfo& app, const LaunchRun& run) const {
  auto identity = deps_.appIdentityAtPath(app.path);
  // Without an identity its windows cannot be told apart: the placement looks for itself.
  if (!identity) return true;
  auto start = run.launchedWindows.startOf(launchItem(app).key);
  auto& windows = deps_.queues.windows();
  // Used twice: as the test handed to the window search and on its result. A window of another
  // kind, such as a dialog, does not end the wait by itself.
  auto standardAmong = [&](const std::vector<platform::WindowNumber>& found) {
    return std::any_of(found.begin(), found.end(),
                       [&](platform::WindowNumber w) { return windows.kind(w) == platform::WindowKind::standard; });
  };
  // Asks for the running applications at each call instead of using the batch's reading, which may
  // have been taken before this process existed.
  auto applicationPids = [&] {
    std::vector<pid_t> pids;
    for (const auto& running : deps_.apps.runningApplications())
      if (running.appIdentity == *identity) pids.push_back(running.pid);
    return pids;
  };
  return standardAmong(placeableWindowsStartFirst(windows, start, applicationPids, nullptr, standardAmong,
                                                  run.launchedWindows.heldByOthers(launchItem(app).key))
                           .windows);
}

// Sets up the wait and returns at once. Whether there is something to place, whether the window
// alone settles the verdict, and whether the start has windows of its own are decided now and
// carried into the callbacks as values.
void ConfiguredAppLauncher::placeWhenWindowArrives(const ApplicationInfo& app, const PlacementPlan& plan,
                                                   LaunchRun& run) {
  auto identity = deps_.appIdentityAtPath(app.path);
  std::optional<platform::LaunchStart> start;
  // Left empty for an instance that was brought forward: its windows were open before the start,
  // so waiting for a new one would be wrong.
  if (auto s = run.launchedWindows.startOf(launchItem(app).key); s && !s->broughtForward) start = s->windows;
  const auto delay = plan.initialDelay();
  // Without a frame, monitor or arrangement to apply, the application is done once a window of
  // this start shows (a terminal given a command opens it from a process the start did not spawn).
  const bool shownIsVerdict = identity && !plan.needsMonitorPlacement && !plan.hasSavedPosition &&
                              !plan.hasSavedFrames && !plan.needsWindowArrangement;
  // Nothing to place, no verdict to give and no window of its own to raise the card above.
  if (!delay && !start && !shownIsVerdict) return;
  Clock& clock = deps_.queues.clock();
  const Instant began = clock.monotonicNow();
  // Measured on the monotonic clock, so a change of the system time does not distort it. The
  // callback keeps a reference to the clock, which must outlive the wait.
  auto waited = [&clock, began] { return Seconds(clock.monotonicNow() - began); };
  // An entry with nothing to place counts its delay as 0 and waits windowArrivalBound. If the
  // window is itself the verdict, the wait is lengthened to at least windowWait.
  Seconds bound = delay.value_or(Seconds(0)) + launch_timings::windowArrivalBound;
  if (shownIsVerdict) bound = std::max(bound, launch_timings::windowWait);
  const LaunchItem item = launchItem(app);
  // The callbacks hold a copy of the entry and a shared pointer to the run, so both last until a
  // window arrives or the bound passes. The launcher is held by a bare pointer and must outlive
  // the wait.
  deps_.queues.arrivals().whenArrived(
      start, bound, [this, app, run = run.self()] { return hasWindowToPlace(app, *run); },
      [this, app, item, plan, run = run.self(), waited, shownIsVerdict, placing = delay.has_value(),
       started = start.has_value()] {
        if (started) run->launchedWindowMapped();
        if (shownIsVerdict) run->verdicts.windowShown(item);
        if (placing) scheduleAppPositionRestore(app, plan, *run, waited());
      },
      [this, app, plan, run = run.self(), bound, placing = delay.has_value()] {
        // Without placement work a wait that runs out does nothing here.
        if (placing) noWindowWithinWait(app, plan, *run, bound);
      });
}

void ConfiguredAppLauncher::noWindowWithinWait(const ApplicationInfo& app, const PlacementPlan& plan, LaunchRun& run,
                                               Seconds bound) {
  // The run may have been stopped during the wait, so it is asked again before any window is
  // moved.
  if (run.isStopped()) {
    log::event("⏭️", "PLACE", "dropping work from superseded restore " + std::to_string(run.number()));
    return;
  }
  log::line("⌛ No window of " + app.name + " appeared within " + decimal(bound.count()) + "s — placing what there is");
  // One look, no further wait: the placement's verdict says what became of the application.
  placementStep(app, plan, run, plan.needsSpaceMovement, 1);
}

// Sends a plan made only of saved frames, with or without a Desktop move, to the shared pass, and
// any other plan to a step of its own on the placement queue. A stopped run is dropped here.
void ConfiguredAppLauncher::scheduleAppPositionRestore(const ApplicationInfo& app, const PlacementPlan& plan,
                                                       LaunchRun& run, Seconds waited) {
  if (run.isStopped()) {
    log::event("⏭️", "PLACE", "dropping work from superseded restore " + std::to_string(run.number()));
    return;
  }
  // The wait is kept in seconds and logged in milliseconds: 0.25 becomes 250.
  log::line("⏰ Starting position restoration for " + app.name + " after its window arrived (" +
            wholeNumber(waited.count() * 1000) + " ms)");
  auto& queue = deps_.queues.placement();
  if (plan.hasSavedFrames && !plan.needsMonitorPlacement && !plan.hasSavedPosition && !plan.needsWindowArrangement) {
    // Windows that arrive while a placement runs are framed together in the next pass, which reads
    // the screens and the current Desktops once for all of them.
    bool first;
    {
      // Only the entry that finds the list empty posts a pass. If three windows arrive before the
      // pass runs, the first posts it and the other two just join the list. Test and insertion
      // share one lock, so no entry can be left without a pass.
      std::lock_guard lock(arrivedLock_);
      first = arrivedFrames_.empty();
      arrivedFrames_.emplace_back(app, run.self());
    }
    // Posted once the lock is released, as the pass takes the same mutex.
    if (first) queue.post([this] { placeArrivedFrames(); });
    return;
  }
  const int attempts = launch_timings::frameReadAttempts;
  // Already on the placement queue, so the step runs now instead of waiting behind other work.
  if (queue.isCurrent()) return placementStep(app, plan, run, plan.needsSpaceMovement, attempts);
  queue.post([this, app, plan, run = run.self(), attempts] {
    placementStep(app, plan, *run, plan.needsSpaceMovement, attempts);
  });
}

void ConfiguredAppLauncher::placeArrivedFrames() {
  std::vector<std::pair<ApplicationInfo, std::shared_ptr<LaunchRun>>> arrived;
  {
    // The swap empties the shared list, so the next arrival posts a new pass. The lock is released
    // before any frame is applied, and arrivals are not held up by slow windows.
    std::lock_guard lock(arrivedLock_);
    arrived.swap(arrivedFrames_);
  }
  while (!arrived.empty()) {
    // A copy, not a reference: the erase below removes the front entry, and the run is still
    // needed afterwards.
    const std::shared_ptr<LaunchRun> run = arrived.front().second;
    std::vector<ApplicationInfo> apps;
    // Moves the entries of one run out of the list and keeps the rest in order. With A and C from
    // one run and B from another, the first round frames A and C, the second B. The front entry
    // always matches its own run, so the list shrinks each round and the loop ends.
    std::erase_if(arrived, [&](const auto& entry) {
      if (entry.second != run) return false;
      apps.push_back(entry.first);
      return true;
    });
    deps_.placement.applyWindowFrames(apps, launch_timings::frameReadAttempts, *run, true, false);
  }
}

// Applies at most one of monitor, saved position and saved frames, in that order of preference,
// and then schedules the arrangement if there is one. An entry with both a monitor and a saved
// position is therefore moved to the monitor only.
void ConfiguredAppLauncher::placementStep(const ApplicationInfo& app, const PlacementPlan& plan, LaunchRun& run,
                                          bool withDesktop, int attempts) {
  // Chooses the delay before the arrangement. A monitor move always sets it; a position or frames
  // set it only when no Desktop move is planned. A saved position alone thus leads to
  // arrangeAfterMove, and the same position with a Desktop to arrangeAlone.
  bool moved = false;
  if (plan.needsMonitorPlacement) {
    deps_.placement.moveAppToMonitor(app, 0, run);
    moved = true;
  } else if (plan.hasSavedPosition) {
    deps_.placement.restoreSavedPositionDirectly(app, 0, run);
    moved = !withDesktop;
  } else if (plan.hasSavedFrames) {
    deps_.placement.applyWindowFrames({app}, attempts, run, true, false);
    moved = !withDesktop;
  }
  if (!plan.needsWindowArrangement) return;
  Seconds delay = moved ? launch_timings::arrangeAfterMove : launch_timings::arrangeAlone;
  // The arrangement runs later on the main queue, with its own copy of the entry and a shared hold
  // on the run.
  deps_.queues.main().postAfter(
      delay, [this, app, run = run.self()] { deps_.placement.applyArrangementIfCurrent(*run, app); });
}

void ConfiguredAppLauncher::launchTogether(const std::vector<ApplicationInfo>& apps, LaunchRun& run,
                                           std::function<void()> completion) {
  // Shared by the tasks, because this function returns before they have finished.
  auto group = std::make_shared<DispatchGroup>();
  Executor& global = deps_.queues.global();
  // Read by the first start that asks, after the batch began; no later batch sees it.
  auto desktop = std::make_shared<DesktopReading>(deps_.queues.windows(), deps_.apps);
  for (const auto& app : apps) {
    // Entered before the task is posted. Entering inside the task would let the group look
    // finished while starts were still queued.
    group->enter();
    // The entry is copied into the task, since the caller's list may be gone by the time it runs;
    // launchEnabledApps passes a local one.
    global.post([this, app, run = run.self(), group, desktop] {
      launchConfiguredApp(app, *run, desktop);
      // Reached after the early returns of launchConfiguredApp too, so a stopped or minimized
      // entry does not hold back the completion.
      group->leave();
    });
  }
  // Each call returns once its application was started; the placements follow on their own.
  if (completion) group->notify(global, std::move(completion));
}

void ConfiguredAppLauncher::launchEnabledApps(LaunchRun& run, std::function<void()> completion) {
  // Disabled entries are left out before the batch forms, so they get neither a task nor a
  // verdict.
  std::vector<ApplicationInfo> enabled;
  for (const auto& app : run.workspace().applications)
    if (app.isEnabled) enabled.push_back(app);
  launchTogether(enabled, run, std::move(completion));
}

}  // namespace lw
