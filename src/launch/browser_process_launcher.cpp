/*
 * Turns one browser group into a running browser, with launchBrowserProcess choosing the path and
 * the other methods doing its steps. It first rules out groups that need no start, then drops
 * rejected and already open URLs, then tries a running browser, and only after that builds a
 * command line and starts a process. The Firefox waits and the URL delivery block the calling
 * thread, while alerts, placement and further windows are posted to queues. The run is checked for
 * a stop before the launch begins and again inside the Firefox steps, because a launch can be
 * cancelled while one of them waits.
 */
#include "launch/browser_process_launcher.h"

#include <filesystem>

#include "base/executor.h"
#include "base/log.h"
#include "base/text.h"
#include "launch/browser_placement.h"
#include "launch/browser_url_delivery.h"
#include "launch/launch_queues.h"
#include "launch/launch_run.h"
#include "launch/launch_services.h"
#include "launch/launch_timings.h"
#include "launch/open_tab_filter.h"
#include "model/browser_profile.h"
#include "model/launch_rules.h"
#include "platform/apps/application_launcher.h"
#include "platform/windows/window_system.h"
#include "telemetry/telemetry_seams.h"

namespace lw {

namespace {

std::string browserName(BrowserType type) { return std::string(json::enumText(type)); }

// Only absolute URLs with a scheme go on: anything else could be taken for a switch.
std::vector<std::string> typedURLs(const std::vector<std::string>& urls) {
  std::vector<std::string> out;
  for (const auto& url : urls) {
    if (launch::isAbsoluteUrlWithScheme(url))
      out.push_back(url);
    else
      log::line("⚠️ Not opening \"" + url + "\": not an absolute URL with a scheme");
  }
  return out;
}

}  // namespace

BrowserProcessLauncher::BrowserProcessLauncher(Dependencies deps) : deps_(std::move(deps)) {}

void BrowserProcessLauncher::adoptFirstFirefoxProfile(const BrowserGroup& group, LaunchRun& run,
                                                      bool placeAfterLaunch) {
  // The profile name goes into a copy, so the placement scheduled here knows the profile while the
  // caller's group keeps its empty directory. The adoption callback is given the unchanged group
  // together with the name.
  BrowserGroup adopted = group;
  // Both profile callbacks may be left unset, and calling an empty std::function throws, so each
  // is tested first.
  auto profile = deps_.profiles.defaultFirefoxProfile ? deps_.profiles.defaultFirefoxProfile() : std::nullopt;
  if (profile) {
    log::event("🦊", "FIREFOX/START", "took Firefox's new default profile '" + *profile + "' for this group");
    adopted.profileDirectory = *profile;
    if (deps_.profiles.adoptFirefoxProfile) deps_.profiles.adoptFirefoxProfile(run.workspace(), group, *profile);
  } else {
    log::event("⚠️", "FIREFOX/START", "Firefox made no default profile that profiles.ini names");
  }
  // The launch steps place only groups with a profile; this one had none when they began.
  if (!placeAfterLaunch) scheduleBrowserPlacement(adopted, run, launch_timings::browserPlacementBound);
}

void BrowserProcessLauncher::alertBrowserNotFound(const BrowserGroup& group) {
  // The alert is posted because launches run on a worker. The task takes the address of the alerts
  // object and a copy of the name, so it does not depend on the group still existing.
  deps_.queues.main().post([alerts = &deps_.alerts, name = browserName(group.browserType)] {
    alerts->showErrorAlert("Browser Not Found", name + " is not installed at the expected location.");
  });
}

void BrowserProcessLauncher::alertBrowserStartError(const std::string& error) {
  log::line("❌ Launch error: " + error);
  deps_.queues.main().post([alerts = &deps_.alerts, error] {
    alerts->showErrorAlert("Launch Failed", "Failed to start browser: " + error);
  });
}

void BrowserProcessLauncher::handleBrowserTaskTermination(platform::ProcessExit exit) {
  if (exit.succeeded()) return;
  // A signal takes precedence over the exit code: a browser ended by signal 9 is shown as "signal
  // 9", one that exits with 3 as "3".
  std::string status = exit.signal ? "signal " + std::to_string(exit.signal) : std::to_string(exit.exitCode);
  deps_.queues.main().post([alerts = &deps_.alerts, status] {
    log::line("❌ Launch failed with exit code: " + status);
    alerts->showErrorAlert("Launch Failed", "Failed to launch browser. Exit code: " + status);
  });
}

// An empty result is a fallback and not an error: the caller still starts Firefox, just without
// naming a profile. The name in the result comes from the lookup and can differ from the directory
// stored in the group.
std::vector<std::string> BrowserProcessLauncher::checkFirefoxProfileExists(const BrowserGroup& group, LaunchRun& run) {
  auto lookup = deps_.profiles.findFirefoxProfile(group.profileDirectory);
  switch (lookup.kind) {
    case FirefoxProfileLookup::Kind::listUnavailable:
      log::event("ℹ️", "LAUNCH", "Firefox profiles.ini unreadable — launching without -P");
      return {};
    case FirefoxProfileLookup::Kind::notListed:
      log::event("⚠️", "LAUNCH",
                 "Firefox profile '" + group.profileDirectory +
                     "' is not in profiles.ini — launching without -P so Firefox opens its default profile "
                     "instead of the profile picker");
      reportMissingBrowserProfile(group.profileDirectory, run);
      return {};
    case FirefoxProfileLookup::Kind::found:
      break;
  }
  return {"-P", lookup.name};
}

void BrowserProcessLauncher::reportMissingBrowserProfile(const std::string& profileName, LaunchRun& run) {
  // The run is asked before telemetry is touched, so a name it has already seen ends here and
  // several groups with the same missing profile do not repeat the message.
  if (!run.firstReportOfMissingProfile(profileName)) return;
  deps_.telemetry.captureMessage("browser_profile_missing", [](CrashScope& scope) {
    crash_scope::setBrowserProfileFallbackContext(scope, "Firefox", crash_scope::BrowserProfileFallback::notFound);
  });
}

void BrowserProcessLauncher::scheduleBrowserPlacement(const BrowserGroup& group, LaunchRun& run, Seconds delay) {
  if (group.browserType == BrowserType::none) return;
  // The task runs after the delay, when the caller's reference may be gone, so it holds the run
  // through self() and a copy of the group. The placement object is held by address only and must
  // outlive the queued task.
  deps_.queues.placement().postAfter(delay, [placement = &deps_.placement, group, run = run.self()] {
    placement->placeBrowserWithRetry(group, 0, *run);
  });
}

void BrowserProcessLauncher::openAdditionalBrowserWindow(const std::vector<std::string>& command,
                                                         const std::vector<std::string>& arguments,
                                                         const std::vector<std::string>& urls,
                                                         const std::map<std::string, std::string>& environment) {
  // For Chrome with the profile "Default" and two URLs this gives the program, --new-window,
  // --profile-directory=Default and then both URLs. A failed start is only logged, because the
  // group's first window has already been started by then.
  std::vector<std::string> argv = command;
  argv.push_back("--new-window");
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.insert(argv.end(), urls.begin(), urls.end());
  auto pid = deps_.applications.start(argv, environment, {});
  if (!pid) log::line("⚠️ Failed to open additional browser window: " + pid.error().message);
}

// Polls the process's windows against a monotonic deadline, so a change of the system time neither
// shortens nor lengthens the wait. The body runs before the deadline is tested, which guarantees
// at least one look, and a stop is noticed within about one poll interval.
bool BrowserProcessLauncher::waitForBrowserWindowReady(pid_t pid, LaunchRun& run) {
  Clock& clock = deps_.queues.clock();
  Instant deadline = clock.monotonicNow() + toSteady(launch_timings::firefoxWindowLimit);
  do {
    if (run.isStopped()) return false;
    for (auto window : deps_.windows.windowsOfProcess(pid))
      if (deps_.windows.kind(window) == platform::WindowKind::standard) return true;
    clock.sleepFor(launch_timings::browserWindowPoll);
  } while (clock.monotonicNow() < deadline);
  return false;
}

bool BrowserProcessLauncher::sendFirefoxReopenEvent(const std::string& profileName, pid_t pid, LaunchRun& run) {
  if (run.isStopped()) return false;
  bool asked = false;
  // Only the first standard window is tried. If activating it fails, asked stays false and the
  // command line below is used, just as when the process has no standard window.
  for (auto window : deps_.windows.windowsOfProcess(pid)) {
    if (deps_.windows.kind(window) != platform::WindowKind::standard) continue;
    asked = deps_.windows.activate(window);
    break;
  }
  if (!asked) {
    // No window to bring back: the profile's instance opens one when asked through its own command line.
    auto argv = deps_.browsers.command(BrowserType::firefox);
    argv.insert(argv.end(), {"-P", profileName, "--new-window"});
    // The pid of this new process is not kept: it only carries the request, and the window is
    // expected from the instance already running, so the wait below watches the pid passed in.
    auto started = deps_.applications.start(argv, run.environment(), {});
    if (!started) {
      log::event("❌", "FIREFOX/REOPEN", "PID=" + std::to_string(pid) + " error=" + started.error().message);
      return false;
    }
  }
  bool ready = waitForBrowserWindowReady(pid, run);
  log::event("🦊", "FIREFOX/REOPEN",
             "PID=" + std::to_string(pid) + " windowReady=" + std::string(ready ? "true" : "false"));
  return ready;
}

// Runs Firefox's command line once with all the URLs and waits for it to end or reach the limit.
// An empty list starts nothing and counts as accepted.
bool BrowserProcessLauncher::deliverFirefoxURLs(const std::vector<std::string>& urls, const std::string& profileName,
                                                pid_t pid, LaunchRun& run) {
  std::string tag = "PID=" + std::to_string(pid);
  if (!urls.empty()) {
    if (run.isStopped()) return false;
    auto argv = deps_.browsers.command(BrowserType::firefox);
    argv.insert(argv.end(), {"-P", profileName});
    argv.insert(argv.end(), urls.begin(), urls.end());
    auto outcome = deps_.runner.run(argv, run.environment(), launch_timings::firefoxDeliveryLimit);
    // The exit status means something only when the process started and ended by itself, so the
    // two other outcomes are ruled out before it is read.
    if (outcome.end == platform::RunOutcome::End::failedToStart) {
      log::event("❌", "FIREFOX/URL", tag + " delivery error=" + outcome.error);
      return false;
    }
    if (outcome.end == platform::RunOutcome::End::timedOut) {
      log::event("❌", "FIREFOX/URL", tag + " delivery error=no answer within 10 s");
      return false;
    }
    if (!outcome.exit.succeeded()) {
      log::event("❌", "FIREFOX/URL", tag + " event error=" + std::to_string(outcome.exit.exitCode));
      return false;
    }
  }
  // Firefox's exit status is all there is to know: it took the request.
  log::event("🦊", "FIREFOX/URL", tag + " accepted " + std::to_string(urls.size()) + " URL request(s)");
  return true;
}

void BrowserProcessLauncher::launchBrowserProcess(const BrowserGroup& group, LaunchRun& run, bool openURLs,
                                                  bool placeAfterLaunch, std::function<void()> completion) {
  const BrowserProfile& workspace = run.workspace();
  // Every early return goes through finish, which calls the completion at once on the current
  // thread. The last line of the method instead moves the completion into a delayed task on the
  // main queue, so a path must use one or the other: using both, or neither, breaks the promise of
  // exactly one call.
  auto finish = [&completion] {
    if (completion) completion();
  };
  const BrowserType kind = group.browserType;
  const std::string name = browserName(kind);
  auto scheduleIfAsked = [&] {
    if (placeAfterLaunch) scheduleBrowserPlacement(group, run, launch_timings::browserPlacementBound);
  };

  // A cancelled or replaced launch starts nothing more.
  if (run.isStopped()) return finish();
  // An untracked run, such as the editor's single URL, skips this test, so it goes ahead even when
  // the browser has a minimised window.
  if (run.isTracked() && deps_.placement.isBrowserLeftMinimized(group, run)) return finish();

  log::event("🌐", "BROWSER",
             std::string("launch running on ") +
                 (deps_.queues.main().isCurrent() ? "MAIN THREAD ⚠️" : "a background queue"));
  log::line("🚀 Launching " + name + " with profile directory: " + group.profileDirectory);

  // Firefox that never ran has no profiles.ini and no profile to choose: started without -P it
  // makes its default profile, which the group takes once it exists.
  const bool firstFirefox = kind == BrowserType::firefox && group.profileDirectory.empty() &&
                            deps_.profiles.findFirefoxProfile("").kind == FirefoxProfileLookup::Kind::listUnavailable;
  if (firstFirefox)
    log::event("🦊", "FIREFOX/START",
               "no profiles.ini yet — starting Firefox without -P so it makes its default profile");
  // With an empty directory the Chromium switch built below would name no profile, so the whole
  // group is skipped, with no placement either. The run notes the browser's name and telemetry
  // gets the reason "unset".
  if (takesProfileDirectory(kind) && group.profileDirectory.empty() && !firstFirefox) {
    log::event("⚠️", "LAUNCH",
               name + ": no profile chosen for this group — skipping its " + std::to_string(group.urls().size()) +
                   " URL(s). Pick a profile in the workspace editor.");
    run.noteBrowserNeedingProfile(name);
    deps_.telemetry.captureMessage("browser_profile_missing", [name](CrashScope& scope) {
      crash_scope::setBrowserProfileFallbackContext(scope, name, crash_scope::BrowserProfileFallback::unset);
    });
    return finish();
  }

  // The windows, each with its typed URLs.
  std::vector<std::vector<std::string>> windows;
  // The per-window lists win over the flat list, which is used only when they are absent or empty
  // and then forms a single window. With neither, there are no windows and the browser can still
  // be started without URLs.
  if (group.windowURLs() && !group.windowURLs()->empty())
    windows = *group.windowURLs();
  else if (!group.urls().empty())
    windows = {group.urls()};
  // Counted after the scheme check, so rejected URLs never appear as already open. With five URLs,
  // one rejected and three open in a tab, accepted is 4 and remaining is 1, and the log says 3
  // skipped and 1 to open.
  std::size_t accepted = 0;
  for (auto& window : windows) {
    window = typedURLs(window);
    accepted += window.size();
  }
  std::erase_if(windows, [](const auto& w) { return w.empty(); });

  // The accepted > 0 test matters: without it a group that has no URLs would reach remaining == 0,
  // be taken for fully open, and its browser would never start.
  if (openURLs && accepted > 0) {
    auto open = deps_.profiles.openTabs(group);
    std::size_t remaining = 0;
    for (auto& window : windows) {
      window = filterAlreadyOpenURLs(window, open);
      remaining += window.size();
    }
    // Windows left with nothing to open are removed here, so the split into first and further
    // windows below cannot produce a blank one.
    std::erase_if(windows, [](const auto& w) { return w.empty(); });
    if (remaining < accepted)
      log::line("📌 Skipping " + std::to_string(accepted - remaining) + " already-open URL(s), opening " +
                std::to_string(remaining) + " new URL(s)");
    if (remaining == 0) {
      log::line("✅ All URLs already open - skipping browser launch (still placing its window)");
      scheduleIfAsked();
      return finish();
    }
  }
  // Stays empty when openURLs is false even though windows may still hold URLs, so the decisions
  // below test toOpen and not windows.
  std::vector<std::string> toOpen;
  if (openURLs)
    for (const auto& w : windows) toOpen.insert(toOpen.end(), w.begin(), w.end());

  // Two separate questions: whether any browser of this type runs, and, for Firefox, whether the
  // instance using this group's profile does. Firefox can run with another profile, which leaves
  // running true and instance empty.
  bool running = deps_.profiles.isBrowserRunning(kind);
  std::optional<pid_t> instance;
  if (kind == BrowserType::firefox) instance = deps_.profiles.runningFirefoxInstance(group.profileDirectory);

  // The profile is already open and there is nothing to add, so its window is brought back instead
  // of starting a process. That needs the profile's name for -P, hence the lookup first.
  if (kind == BrowserType::firefox && instance && toOpen.empty()) {
    auto lookup = deps_.profiles.findFirefoxProfile(group.profileDirectory);
    if (lookup.kind != FirefoxProfileLookup::Kind::found) {
      run.reportFirefoxURLDeliveryFailure(group);
      return finish();
    }
    // A stopped run also makes the reopen return false; the second test keeps a cancelled launch
    // from being reported as a placement failure.
    if (!sendFirefoxReopenEvent(lookup.name, *instance, run) && !run.isStopped())
      deps_.placement.reportBrowserPlacementFailure(group, run, 1);
    scheduleIfAsked();
    return finish();
  }

  // Two cases leave this block without returning and go on to start a process: a Chromium browser,
  // whose new process hands its command line to the running one, and a Firefox that runs without
  // an instance for this profile.
  if (running && !toOpen.empty()) {
    if (kind == BrowserType::firefox) {
      auto lookup = deps_.profiles.findFirefoxProfile(group.profileDirectory);
      if (lookup.kind != FirefoxProfileLookup::Kind::found) {
        run.reportFirefoxURLDeliveryFailure(group);
        return finish();
      }
      if (instance) {
        if (!deliverFirefoxURLs(toOpen, lookup.name, *instance, run)) run.reportFirefoxURLDeliveryFailure(group);
        scheduleIfAsked();
        return finish();
      }
    } else if (!isChromiumBrowser(kind)) {
      log::line("📱 Browser already running - opening URLs in existing window");
      deps_.urls.openURLsInRunningBrowser(kind, windows);
      scheduleIfAsked();
      return finish();
    }
  }

  // The answer has three states, and only a definite false warns: an empty optional does not
  // compare equal to false, so an unknown answer passes silently. The launch goes on in every
  // case.
  if (deps_.profiles.nestedUserDataPath(group.profileDirectory, kind) == false) {
    log::event("⚠️", "LAUNCH",
               name + " profile directory '" + group.profileDirectory +
                   "' not found on disk — browser will open its Default profile");
    deps_.telemetry.captureMessage("browser_profile_missing", [name](CrashScope& scope) {
      crash_scope::setBrowserProfileFallbackContext(scope, name, crash_scope::BrowserProfileFallback::notFound);
    });
  }

  std::vector<std::string> profileArguments;  // those the extra windows repeat
  std::vector<std::string> arguments;
  switch (kind) {
    case BrowserType::none:
      return finish();
    case BrowserType::safari:
    case BrowserType::arc:
    case BrowserType::duckduckgo:
    case BrowserType::orion:
      // No build for this platform.
      alertBrowserNotFound(group);
      return finish();
    case BrowserType::chrome:
    case BrowserType::chromium:
    case BrowserType::brave:
    case BrowserType::edge:
    case BrowserType::vivaldi:
      profileArguments = {"--profile-directory=" + group.profileDirectory};
      arguments = profileArguments;
      break;
    // Opera gets no profile switch, so both argument lists stay empty until the URLs are added.
    case BrowserType::opera:
      break;
    case BrowserType::firefox:
      // Further windows name the profile, so they open in it and not in a new default instance.
      if (!firstFirefox) profileArguments = checkFirefoxProfileExists(group, run);
      arguments = profileArguments;
      // A Firefox that is running at this point does not have this profile open, since the
      // branches above return when instance is set. The switch goes in front, turning -P work into
      // --new-instance -P work, and stays out of profileArguments so that further windows join the
      // instance started here.
      if (running) arguments.insert(arguments.begin(), "--new-instance");
      break;
  }

  // The first window's URLs go on the main command line and the others wait for their own start.
  // Windows {a, b}, {c} and {d} give a and b now, with {c} and {d} as extras; a single window uses
  // toOpen, which then has the same content.
  std::vector<std::vector<std::string>> extraWindows;
  if (!toOpen.empty()) {
    if (windows.size() >= 2) extraWindows.assign(windows.begin() + 1, windows.end());
    // A browser that is not running opens a window anyway, so the switch is needed only for a
    // running one, and only when the group was saved as separate windows. A flat list leaves it
    // out.
    if (running && group.windowURLs()) arguments.push_back("--new-window");
    const auto& first = extraWindows.empty() ? toOpen : windows.front();
    arguments.insert(arguments.end(), first.begin(), first.end());
  }
  // The whole prefix of a sandboxed browser ("flatpak run … <app id>") is its program.
  const std::vector<std::string> program = deps_.browsers.command(kind);
  log::line("🔧 Launch command: " + joined(program, " ") + " " + joined(arguments, " "));
  std::error_code ec;
  // The program has to be a path, since a bare name would be checked against the working directory
  // and not searched for. For a sandboxed browser this tests only the leading program, not the
  // application it runs. The error_code overload makes a failed check count as not found instead
  // of throwing.
  if (program.empty() || program.front().empty() || !std::filesystem::exists(program.front(), ec)) {
    alertBrowserNotFound(group);
    return finish();
  }
  std::vector<std::string> argv = program;
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto environment = run.environment();
  // The exit callback holds this, so the launcher must still exist when the browser process ends,
  // which can be long after this method returns.
  auto pid = deps_.applications.start(argv, environment,
                                      [this](platform::ProcessExit exit) { handleBrowserTaskTermination(exit); });
  if (!pid) {
    alertBrowserStartError(pid.error().message);
    return finish();
  }
  // Only Firefox is waited for. A window that does not appear in time is reported but does not end
  // the method: further windows and placement are still scheduled. The wait also gives a first
  // Firefox time to create its profile before the adoption looks for it.
  if (kind == BrowserType::firefox) {
    bool ready = waitForBrowserWindowReady(pid.value(), run);
    log::event("🦊", "FIREFOX/START",
               "PID=" + std::to_string(pid.value()) + " windowReady=" + std::string(ready ? "true" : "false"));
    if (!ready && !run.isStopped()) deps_.placement.reportBrowserPlacementFailure(group, run, 1);
    if (firstFirefox) adoptFirstFirefoxProfile(group, run, placeAfterLaunch);
  }
  log::line("✅ Browser launch initiated for " + workspace.name + " profile");
  for (std::size_t i = 0; i < extraWindows.size(); ++i) {
    // The delays all count from now, not from the previous window: the first extra opens after
    // firstExtraWindow, the third after firstExtraWindow plus two steps. Each task owns copies of
    // its arguments because the locals are gone by then.
    deps_.queues.global().postAfter(
        launch_timings::firstExtraWindow + launch_timings::extraWindowStep * static_cast<double>(i),
        [this, program, profileArguments, urls = extraWindows[i], environment] {
          openAdditionalBrowserWindow(program, profileArguments, urls, environment);
        });
  }
  scheduleIfAsked();
  if (completion) deps_.queues.main().postAfter(launch_timings::afterBrowserStart, std::move(completion));
}

}  // namespace lw
