#include "launch/configured_app_launcher.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>

#include "base/dispatch_group.h"
#include "base/executor.h"
#include "base/log.h"
#include "launch/browser_launcher.h"
#include "launch/browser_url_delivery.h"
#include "launch/log_numbers.h"
#include "launch/placement_steps.h"
#include "launch/terminal_launcher.h"
#include "launch/terminal_table.h"
#include "model/browser_profile.h"
#include "model/launch_rules.h"
#include "platform/apps/app_identity.h"
#include "platform/apps/application_launcher.h"
#include "platform/apps/bundle_at_path.h"
#include "platform/apps/running_applications.h"
#include "platform/windows/launch_windows.h"

namespace lw {

namespace {

using launch::decimal;
using launch::wholeNumber;

bool isUsable(const AppOption& option) { return option.isEnabled && !option.value.empty(); }

}  // namespace

ConfiguredAppLauncher::ConfiguredAppLauncher(Dependencies deps) : deps_(std::move(deps)) {
  if (!deps_.bundleIdentifierAtPath) deps_.bundleIdentifierAtPath = apps::bundleIdentifierAtPath;
  if (!deps_.pathExists)
    deps_.pathExists = [](const std::string& path) {
      std::error_code ec;
      return std::filesystem::exists(path, ec);
    };
}

// ---- Options ----

ConfiguredAppLauncher::SortedOptions ConfiguredAppLauncher::sortOptions(
    const std::vector<AppOption>& options, const std::function<bool(const std::string&)>& pathExists) {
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
        sorted.environment[key] = option.value;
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
        if (pathExists(option.value)) sorted.files.push_back(option.value);
        break;
    }
  }
  return sorted;
}

bool ConfiguredAppLauncher::hasTerminalCommand(const ApplicationInfo& app) {
  return std::any_of(app.customOptions.begin(), app.customOptions.end(),
                     [](const AppOption& o) { return isUsable(o) && o.type == AppOptionType::terminalCommand; });
}

bool ConfiguredAppLauncher::isTerminalApp(const ApplicationInfo& app, std::string_view identity) {
  // The desktop's default terminal stands for Terminal whatever program it starts.
  return identity == apps::bundle_ids::kTerminal || launch::takesTerminalCommand(app);
}

std::string ConfiguredAppLauncher::buildTerminalCommand(const std::vector<std::string>& commands) {
  std::string out;
  for (std::size_t i = 0; i < commands.size(); ++i) out += (i ? "; " : "") + commands[i];
  return out;
}

void ConfiguredAppLauncher::recordFailure(const ApplicationInfo& app, const std::string& sentence) {
  deps_.launcher.recordFailedApp(app.name, sentence);
}

std::string ConfiguredAppLauncher::startFailure(const std::string& name, const Error& error) {
  if (error.code == platform::ApplicationLauncher::notInstalled) return name + " is not installed";
  return name + " could not be started: " + error.message;
}

void ConfiguredAppLauncher::openDeeplinksLater(const std::vector<std::string>& links) {
  if (links.empty()) return;
  // Opening a link can wait on its handler, so it never runs on the main thread.
  deps_.global.postAfter(deeplinkDelay, [urls = &deps_.urls, links] { urls->openDeeplinks(links); });
}

bool ConfiguredAppLauncher::openApplication(const ApplicationInfo& app,
                                            const std::map<std::string, std::string>& environment, bool withOptions,
                                            std::int64_t generation) {
  auto opened = deps_.applications.open(app.path, environment, exitReport(app, generation));
  if (!opened) {
    log::line("❌ Failed to launch " + app.name + (withOptions ? " with options: " : ": ") + opened.error().message);
    recordFailure(app, startFailure(app.name, opened.error()));
    return false;
  }
  if (auto identity = deps_.bundleIdentifierAtPath(app.path)) {
    if (opened.value().wasRunning)
      deps_.launcher.launchedWindows.recordBroughtForward(*identity, opened.value().pid);
    else
      deps_.launcher.launchedWindows.recordSpawned(*identity, opened.value().pid);
  }
  if (opened.value().wasRunning)
    log::line("↩️ " + app.name + " is already running — brought it to the front; its environment stays as it was");
  else
    log::line(withOptions ? "✅ Successfully launched " + app.name + " with custom options" : "✅ Launched " + app.name);
  return true;
}

std::function<void(platform::ProcessExit)> ConfiguredAppLauncher::exitReport(const ApplicationInfo& app,
                                                                             std::int64_t generation) {
  if (generation == BrowserLauncher::untrackedGeneration) return {};
  return [report = deps_.launcher.verdicts.exitReport(generation, app.name)](platform::ProcessExit exit) {
    report(exit.exitCode, exit.signal);
  };
}

void ConfiguredAppLauncher::launchApp(const ApplicationInfo& app, const std::string& startupId,
                                      std::int64_t generation) {
  std::vector<AppOption> options;
  for (const auto& o : app.customOptions)
    if (isUsable(o)) options.push_back(o);
  if (!options.empty()) {
    launchAppWithOptions(app, options, startupId, generation);
    return;
  }
  auto environment = deps_.launcher.launchEnvironment.overlay();
  if (!startupId.empty()) environment[LaunchedWindows::kStartupIdVariable] = startupId;
  openApplication(app, environment, false, generation);
}

void ConfiguredAppLauncher::launchAppWithOptions(const ApplicationInfo& app, const std::vector<AppOption>& options,
                                                 const std::string& startupId, std::int64_t generation) {
  const std::string& name = app.name;
  auto sorted = sortOptions(options, deps_.pathExists);
  if (!sorted.refusedNames.empty()) {
    std::string names;
    for (const auto& n : sorted.refusedNames) names += (names.empty() ? "\"" : ", \"") + n + "\"";
    log::line("❌ Refusing to launch " + name + ": option " + names + " gives no valid environment variable name");
    recordFailure(app, name + " was not started: an option's name is not a valid environment variable name");
    return;
  }
  // The launch's credentials, then the application's own variables over them.
  auto environment = deps_.launcher.launchEnvironment.overlay();
  for (const auto& [key, value] : sorted.environment) environment[key] = value;
  if (!startupId.empty()) environment[LaunchedWindows::kStartupIdVariable] = startupId;

  // Commands go through the terminal table, which says so when this application takes none.
  if (!sorted.commands.empty()) {
    TerminalCommand command{buildTerminalCommand(sorted.commands), environment};
    switch (deps_.terminals.launchTerminalWithCommand(app, command)) {
      case TerminalLaunchOutcome::launchedWithCommand:
        return;
      case TerminalLaunchOutcome::openedWithoutCommand:
        recordFailure(app, name + " was opened without its commands: this terminal takes no command from Larchwise");
        openApplication(app, environment, false, generation);
        return;
      case TerminalLaunchOutcome::refused:
        recordFailure(app, name + " was not started: an environment variable name is not valid");
        return;
      case TerminalLaunchOutcome::failed:
        recordFailure(app, name + " was opened without its commands: the terminal could not be started with them");
        openApplication(app, environment, false, generation);
        return;
    }
  }

  if (!sorted.files.empty()) {
    auto pids = deps_.applications.launch(app.path, sorted.files, environment, exitReport(app, generation));
    if (!pids) {
      log::line("❌ Failed to launch " + name + " with options: " + pids.error().message);
      recordFailure(app, startFailure(name, pids.error()));
      return;
    }
    if (auto identity = deps_.bundleIdentifierAtPath(app.path))
      for (pid_t pid : pids.value()) deps_.launcher.launchedWindows.recordSpawned(*identity, pid);
    log::line("✅ Successfully launched " + name + " with options");
    openDeeplinksLater(sorted.deeplinks);
    return;
  }

  if (!sorted.environment.empty()) {
    log::line("🚀 Launching " + name + " with environment variables:");
    for (const auto& [key, value] : sorted.environment)
      log::line("   " + key + "=" + (sorted.secretKeys.count(key) ? "<hidden>" : value));
  }
  // Links alone take this road too: the application starts once and its links open once.
  if (openApplication(app, environment, true, generation)) openDeeplinksLater(sorted.deeplinks);
}

// ---- Configured applications and their placement ----

std::optional<Seconds> ConfiguredAppLauncher::PlacementPlan::initialDelay() const {
  if (needsSpaceMovement) return Seconds(0.8);
  if (needsMonitorPlacement || needsWindowArrangement || hasSavedPosition || hasSavedFrames) return Seconds(0.5);
  return std::nullopt;
}

ConfiguredAppLauncher::PlacementPlan ConfiguredAppLauncher::placementPlan(const ApplicationInfo& app) {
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

void ConfiguredAppLauncher::launchConfiguredApp(const ApplicationInfo& app, std::int64_t generation) {
  const std::string& name = app.name;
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
  deps_.launcher.verdicts.expect(generation, name, LaunchVerdicts::Kind::application);
  if (deps_.placement.isAppLeftMinimized(app, generation)) {
    log::event("🪟", "LAUNCH", name + ": left in Dock; skipping activation and placement");
    deps_.launcher.verdicts.settled(name);
    return;
  }
  // The windows open now are not this start's: its placement must never take one of them.
  std::string startupId;
  const auto identity = deps_.bundleIdentifierAtPath(app.path);
  if (identity)
    startupId = deps_.launcher.launchedWindows.beginStart(*identity, generation, deps_.launcher.windowSystem());
  launchApp(app, startupId, generation);

  auto plan = placementPlan(app);
  auto flag = [](bool b) { return b ? "true" : "false"; };
  log::line("📊 Position restoration plan:");
  log::line(std::string("   - Needs monitor placement: ") + flag(plan.needsMonitorPlacement));
  log::line(std::string("   - Needs window arrangement: ") + flag(plan.needsWindowArrangement));
  log::line(std::string("   - Needs space movement: ") + flag(plan.needsSpaceMovement));
  log::line(std::string("   - Has saved position: ") + flag(plan.hasSavedPosition));
  log::line(std::string("   - Has saved multi-window frames: ") + flag(plan.hasSavedFrames));
  if (!plan.initialDelay())
    log::line("📱 App " + name + " has no monitor/window/space preferences - using natural size and position");
  placeWhenWindowArrives(app, plan, generation);
  log::line("========================================\n");
}

bool ConfiguredAppLauncher::hasWindowToPlace(const ApplicationInfo& app, std::int64_t generation) const {
  auto identity = deps_.bundleIdentifierAtPath(app.path);
  // Without an identity its windows cannot be told apart: the placement looks for itself.
  if (!identity) return true;
  auto& launcher = deps_.launcher;
  auto start = launcher.launchedWindows.startOf(*identity, generation);
  auto& windows = launcher.windowSystem();
  auto standardAmong = [&](const std::vector<platform::WindowNumber>& found) {
    return std::any_of(found.begin(), found.end(),
                       [&](platform::WindowNumber w) { return windows.kind(w) == platform::WindowKind::standard; });
  };
  auto applicationPids = [&] {
    std::vector<pid_t> pids;
    for (const auto& running : launcher.runningApplications().runningApplications())
      if (running.bundleIdentifier == *identity) pids.push_back(running.pid);
    return pids;
  };
  return standardAmong(placeableWindowsStartFirst(windows, start, applicationPids, nullptr, standardAmong).windows);
}

void ConfiguredAppLauncher::placeWhenWindowArrives(const ApplicationInfo& app, const PlacementPlan& plan,
                                                   std::int64_t generation) {
  auto identity = deps_.bundleIdentifierAtPath(app.path);
  std::optional<platform::LaunchStart> start;
  if (identity)
    if (auto s = deps_.launcher.launchedWindows.startOf(*identity, generation); s && !s->broughtForward)
      start = s->windows;
  const auto delay = plan.initialDelay();
  // Without a frame, monitor or arrangement to apply, the application is done once a window of
  // this start shows (a terminal given a command opens it from a process the start did not spawn).
  const bool shownIsVerdict = identity && !plan.needsMonitorPlacement && !plan.hasSavedPosition &&
                              !plan.hasSavedFrames && !plan.needsWindowArrangement;
  // Nothing to place, no verdict to give and no window of its own to raise the card above.
  if (!delay && !start && !shownIsVerdict) return;
  const Instant began = deps_.clock.monotonicNow();
  auto waited = [this, began] { return Seconds(deps_.clock.monotonicNow() - began); };
  Seconds bound = delay.value_or(Seconds(0)) + windowArrivalBound;
  if (shownIsVerdict) bound = std::max(bound, LaunchVerdicts::windowWait);
  deps_.launcher.arrivals().whenArrived(
      start, bound, [this, app, generation] { return hasWindowToPlace(app, generation); },
      [this, app, plan, generation, waited, shownIsVerdict, placing = delay.has_value(), started = start.has_value()] {
        if (started) deps_.launcher.launchedWindowMapped();
        if (shownIsVerdict) deps_.launcher.verdicts.windowShown(generation, app.name);
        if (placing) scheduleAppPositionRestore(app, plan, generation, waited());
      },
      [this, app, plan, generation, bound, placing = delay.has_value()] {
        if (placing) noWindowWithinWait(app, plan, generation, bound);
      });
}

void ConfiguredAppLauncher::noWindowWithinWait(const ApplicationInfo& app, const PlacementPlan& plan,
                                               std::int64_t generation, Seconds bound) {
  if (deps_.launcher.isSuperseded(generation)) {
    log::event("⏭️", "PLACE", "dropping work from superseded restore " + std::to_string(generation));
    return;
  }
  log::line("⌛ No window of " + app.name + " appeared within " + decimal(bound.count()) + "s — placing what there is");
  // One look, no further wait: the placement's verdict says what became of the application.
  placementStep(app, plan, generation, plan.needsSpaceMovement, 1);
}

void ConfiguredAppLauncher::scheduleAppPositionRestore(const ApplicationInfo& app, const PlacementPlan& plan,
                                                       std::int64_t generation, Seconds waited) {
  if (deps_.launcher.isSuperseded(generation)) {
    log::event("⏭️", "PLACE", "dropping work from superseded restore " + std::to_string(generation));
    return;
  }
  log::line("⏰ Starting position restoration for " + app.name + " after its window arrived (" +
            wholeNumber(waited.count() * 1000) + " ms)");
  auto& queue = deps_.launcher.placementQueue();
  if (plan.hasSavedFrames && !plan.needsMonitorPlacement && !plan.hasSavedPosition && !plan.needsWindowArrangement) {
    // Windows that arrive while a placement runs are framed together in the next pass, which reads
    // the screens and the current Desktops once for all of them.
    bool first;
    {
      std::lock_guard lock(arrivedLock_);
      first = arrivedFrames_.empty();
      arrivedFrames_.emplace_back(app, generation);
    }
    if (first) queue.post([this] { placeArrivedFrames(); });
    return;
  }
  if (queue.isCurrent()) return placementStep(app, plan, generation, plan.needsSpaceMovement, frameReadAttempts);
  queue.post([this, app, plan, generation] {
    placementStep(app, plan, generation, plan.needsSpaceMovement, frameReadAttempts);
  });
}

void ConfiguredAppLauncher::placeArrivedFrames() {
  std::vector<std::pair<ApplicationInfo, std::int64_t>> arrived;
  {
    std::lock_guard lock(arrivedLock_);
    arrived.swap(arrivedFrames_);
  }
  while (!arrived.empty()) {
    const std::int64_t generation = arrived.front().second;
    std::vector<ApplicationInfo> apps;
    std::erase_if(arrived, [&](const auto& entry) {
      if (entry.second != generation) return false;
      apps.push_back(entry.first);
      return true;
    });
    deps_.placement.applyWindowFrames(apps, frameReadAttempts, generation, true, false);
  }
}

void ConfiguredAppLauncher::placementStep(const ApplicationInfo& app, const PlacementPlan& plan,
                                          std::int64_t generation, bool withDesktop, int attempts) {
  bool moved = false;
  if (plan.needsMonitorPlacement) {
    deps_.placement.moveAppToMonitor(app, 0, generation);
    moved = true;
  } else if (plan.hasSavedPosition) {
    deps_.placement.restoreSavedPositionDirectly(app, 0, generation);
    moved = !withDesktop;
  } else if (plan.hasSavedFrames) {
    deps_.placement.applyWindowFrames({app}, attempts, generation, true, false);
    moved = !withDesktop;
  }
  if (!plan.needsWindowArrangement) return;
  Seconds delay = moved ? Seconds(0.3) : Seconds(0.2);
  deps_.main.postAfter(delay, [this, app, generation] { deps_.placement.applyArrangementIfCurrent(generation, app); });
}

void ConfiguredAppLauncher::launchEnabledApps(const BrowserProfile& profile, std::int64_t generation,
                                              std::function<void()> completion) {
  auto group = std::make_shared<DispatchGroup>();
  for (const auto& app : profile.applications) {
    if (!app.isEnabled) continue;
    group->enter();
    deps_.global.post([this, app, generation, group] {
      launchConfiguredApp(app, generation);
      group->leave();
    });
  }
  // Each call returns once its application was started; the placements follow on their own.
  if (completion) group->notify(deps_.global, std::move(completion));
}

}  // namespace lw
