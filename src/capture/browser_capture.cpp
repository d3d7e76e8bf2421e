/*
 * Turns the running browsers into BrowserGroup records with profile, tabs, monitor, desktop and
 * window frame. captureRunningBrowsers walks capturableBrowsers in order, finds the processes of
 * each type, works out the profile, collects the tabs and copies the window state into the groups.
 * Tabs come from deps.companionTabs for Firefox and the companion browsers, and through
 * captureBrowserTabs for the rest. Missing tabs and unknown Firefox profiles do not stop the loop;
 * they are noted in the CaptureReport or the log. The first group then gives the whole result its
 * frame.
 */
#include "capture/browser_capture.h"

#include <algorithm>

#include "base/json.h"
#include "base/log.h"
#include "capture/app_capture.h"
#include "capture/browser_profile_detector.h"
#include "capture/capture_output.h"
#include "capture/desktop_capture.h"
#include "platform/apps/process_table.h"
#include "platform/apps/running_applications.h"
#include "spaces/window_filters.h"

namespace lw {

// In the order their groups are captured; the first one found gives the workspace its browser frame.
const std::array<BrowserType, 11> capturableBrowsers{
    BrowserType::chrome,     BrowserType::arc,     BrowserType::brave,    BrowserType::safari,
    BrowserType::edge,       BrowserType::firefox, BrowserType::vivaldi,  BrowserType::opera,
    BrowserType::duckduckgo, BrowserType::orion,   BrowserType::chromium,
};

namespace {
// These are characters 30 and 31, the ones that the script in tabCaptureScript writes. Both sides
// must agree, or windows and tabs would run together.
constexpr char kWindowSeparator = '\x1E';
constexpr char kTabSeparator = '\x1F';

// Keeps empty pieces and leaves the dropping to the caller. With a comma as separator, "a,,b"
// gives "a", "" and "b", and an empty text gives one empty piece.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    auto at = text.find(separator, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

std::string pointText(const std::optional<Point>& p) {
  return p ? "(" + decimalText(p->x) + ", " + decimalText(p->y) + ")" : std::string("none");
}
std::string sizeText(const std::optional<Size>& s) {
  return s ? "(" + decimalText(s->width) + ", " + decimalText(s->height) + ")" : std::string("none");
}
}  // namespace

const std::set<std::string>& excludedTabURLs() {
  static const std::set<std::string> urls{"favorites://", "topsites://", "about:blank", "chrome://newtab/",
                                          "chrome://new-tab-page/"};
  return urls;
}

// Splits by window first and then by tab. Writing the window separator as a semicolon and the tab
// separator as a comma, "A,about:blank;about:blank" gives one window holding A: the second window
// loses its only tab and goes as well.
TabWindows parseTabCaptureOutput(const std::string& output) {
  TabWindows windows;
  for (const auto& window : split(trimmedOutput(output), kWindowSeparator)) {
    std::vector<std::string> tabs;
    for (const auto& tab : split(window, kTabSeparator)) {
      std::string url = trimmedOutput(tab);
      if (!url.empty() && !excludedTabURLs().contains(url)) tabs.push_back(std::move(url));
    }
    if (!tabs.empty()) windows.push_back(std::move(tabs));
  }
  return windows;
}

// Gives the browser's enum text, which tabCaptureScript puts into the tell line. nullopt makes
// captureBrowserTabs log the gap and return no tabs.
std::optional<std::string> scriptingAppNameForBrowser(BrowserType type) {
  if (!hasTabScripting(type)) return std::nullopt;
  return std::string(json::enumText(type));
}

// The script returns a single text that parseTabCaptureOutput takes apart. A URL that cannot be
// read stays "" through the try block and is left out. A window without tabs still adds its
// separator, so it arrives as an empty piece, which the parser drops.
std::string tabCaptureScript(const std::string& scriptingName) {
  // The size is the exact number of lines. With fewer strings the rest would be empty views and
  // add blank lines to the script; with more the code would not compile.
  static const std::array<std::string_view, 28> body{
      "    set out to \"\"",
      "    set firstWin to true",
      "    repeat with w in windows",
      "        set winPart to \"\"",
      "        set firstTab to true",
      "        repeat with t in tabs of w",
      "            set u to \"\"",
      "            try",
      "                set u to (URL of t) as text",
      "            end try",
      "            if u is not \"\" then",
      "                if firstTab then",
      "                    set firstTab to false",
      "                else",
      "                    set winPart to winPart & (character id 31)",
      "                end if",
      "                set winPart to winPart & u",
      "            end if",
      "        end repeat",
      "        if firstWin then",
      "            set firstWin to false",
      "        else",
      "            set out to out & (character id 30)",
      "        end if",
      "        set out to out & winPart",
      "    end repeat",
      "    return out",
      "end tell",
  };
  std::string script = "tell application \"" + scriptingName + "\"";
  for (auto line : body) script += "\n" + std::string(line);
  return script;
}

std::optional<std::string> runOsascript(const std::string&, CaptureReport& report) {
  log::event("\U0001F4F8", "CAPTURE", "browser scripting is unavailable on Linux \u2014 tabs not read");
  report.addWarningOnce(kUnreadableTabsOrFoldersWarning);
  return std::nullopt;
}

// A missing output becomes an empty list, the same value as a browser with no tabs worth keeping;
// the warning in the report tells the two apart.
TabWindows runTabCaptureScript(const std::string& scriptingName, CaptureReport& report) {
  auto output = runOsascript(tabCaptureScript(scriptingName), report);
  if (!output) return {};
  auto windows = parseTabCaptureOutput(*output);
  std::size_t tabs = 0;
  for (const auto& w : windows) tabs += w.size();
  log::line("  \U0001F4D1 Captured " + std::to_string(tabs) + " " + scriptingName + " tab(s) across " +
            std::to_string(windows.size()) + " window(s)");
  return windows;
}

// A type without a scripting name leaves just a log line and adds nothing to the report.
TabWindows captureBrowserTabs(BrowserType type, CaptureReport& report) {
  if (auto name = scriptingAppNameForBrowser(type)) return runTabCaptureScript(*name, report);
  log::line("  \u26A0\uFE0F Tab capture not yet implemented for " + std::string(json::enumText(type)));
  return {};
}

std::vector<std::pair<BrowserType, std::int32_t>> runningChromiumCompanionBrowsers(
    const platform::RunningApplications& apps) {
  std::vector<std::pair<BrowserType, std::int32_t>> out;
  // Taken once and searched for each type, so the pairs come from one snapshot and follow
  // capturableBrowsers, not the order of the processes.
  const auto running = apps.runningApplications();
  for (const auto type : capturableBrowsers) {
    if (!usesChromiumCompanion(type)) continue;
    const auto identity = appIdentity(type);
    for (const auto& app : running)
      if (identity && app.appIdentity == *identity) {
        out.emplace_back(type, app.pid);
        // Stops at the first match, the same choice captureRunningBrowsers makes, so both speak of
        // the same process.
        break;
      }
  }
  return out;
}

// The default branch answers for each type not named above, including those outside the Chromium
// family, so the result makes sense only for a browser that has such a page.
std::string chromiumExtensionsPage(BrowserType type) {
  switch (type) {
    case BrowserType::brave:
      return "brave://extensions";
    case BrowserType::edge:
      return "edge://extensions";
    case BrowserType::vivaldi:
      return "vivaldi://extensions";
    case BrowserType::opera:
      return "opera://extensions";
    default:
      return "chrome://extensions";
  }
}

// Picks the profile for one set of tabs; "" means it cannot be told. A single last active profile
// wins if it was detected, or if nothing was detected. With Default and Profile 1 detected, last
// active Profile 1 gives Profile 1, while both being last active gives "".
std::string resolveChromiumProfileDirectory(const std::vector<std::string>& detectedIds, bool chromiumFamily,
                                            const std::vector<std::string>& lastActive) {
  if (!chromiumFamily) return "Default";
  if (lastActive.size() == 1 && (detectedIds.empty() || std::find(detectedIds.begin(), detectedIds.end(),
                                                                  lastActive.front()) != detectedIds.end()))
    return lastActive.front();
  // Reached when the last active list settles nothing: with no detected profile the usual folder
  // name is taken, and a single detected one leaves no choice.
  if (detectedIds.empty()) return "Default";
  if (detectedIds.size() == 1) return detectedIds.front();
  return "";
}

// Stands in for a process that could not be tied to a profile. No list gives "Default", a single
// profile gives its name, and otherwise the first one flagged as default is taken. Several
// profiles without a flag, or a list without profiles, give "".
std::string defaultFirefoxProfileName(const std::optional<LoadedFirefoxProfiles>& loaded) {
  if (!loaded) return "Default";
  const auto& profiles = loaded->profiles;
  if (profiles.size() == 1) return profiles.front().name;
  for (const auto& p : profiles)
    if (p.isDefault) return p.name;
  return "";
}

// Works browser by browser and process by process. The order inside a process matters: the profile
// lookup may skip the process before its tabs are asked for, and the window state is read once for
// all groups made from it.
BrowserCaptureResult captureRunningBrowsers(const BrowserCaptureDependencies& deps, bool includeFirefoxTabs,
                                            CaptureReport& report) {
  const CaptureSources& sources = deps.sources;
  BrowserCaptureResult result;
  // Firefox and the companion browsers both ask through here, with a limit of 4 seconds. An unset
  // companionTabs gives no answers, which the code below treats like a browser without a
  // companion.
  const auto askCompanions = [&](std::int32_t pid) {
    std::vector<FirefoxCaptureBridge::TabCapture> answers;
    if (deps.companionTabs) answers = deps.companionTabs(pid, Seconds(4.0));
    return answers;
  };
  for (const auto type : capturableBrowsers) {
    const bool firefox = type == BrowserType::firefox;
    const std::string browser(json::enumText(type));
    const std::string identity(appIdentity(type).value_or(""));

    std::vector<platform::RunningApplication> processes;
    // Firefox can run one process for each profile, so all its main processes are handled. A pid
    // missing from the running list gets a minimal record, which still holds the pid and name that
    // captureAppWindows reads.
    if (firefox) {
      for (auto pid : deps.processes.firefoxMainProcesses())
        processes.push_back(sources.apps.application(pid).value_or(
            platform::RunningApplication{.pid = pid, .appIdentity = identity, .localizedName = browser}));
    } else {
      for (const auto& app : sources.apps.runningApplications())
        if (app.appIdentity == identity) {
          processes.push_back(app);
          break;  // one process speaks for the browser
        }
    }
    if (processes.empty()) continue;
    std::optional<LoadedFirefoxProfiles> loaded;
    // Loaded once for the browser, so all its processes are matched against the same list.
    if (firefox) loaded = deps.profiles.loadFirefoxProfiles();

    for (const auto& process : processes) {
      std::optional<std::string> byProcess;
      if (loaded) {
        byProcess = deps.profiles.firefoxProfilePathForPID(process.pid, *loaded);
        if (!byProcess) {
          log::event("\U0001F98A", "FIREFOX/PID", "profile lookup unavailable; retrying once");
          // The second call asks for the open files of the process again, so a lookup that failed
          // only for a moment can still succeed.
          byProcess = deps.profiles.firefoxProfilePathForPID(process.pid, *loaded);
        }
      }
      // With a single process an unknown profile is tolerable, since defaultFirefoxProfileName can
      // fill it in. With two or more, that could credit one profile's window to another, so this
      // process is skipped and the failure message set, while the loop goes on with the rest.
      if (firefox && !byProcess && processes.size() >= 2) {
        report.failureMessage =
            "Could not identify one of the running Firefox profiles. Nothing was saved. Please "
            "try Capture again.";
        log::line("  \u26A0\uFE0F [FIREFOX/CAPTURE] PID " + std::to_string(process.pid) + " profile unknown among " +
                  std::to_string(processes.size()) +
                  " processes \u2014 not attributing its window to a guessed profile");
        continue;
      }
      log::line("  \U0001F310 Found running browser: " + browser + " PID=" + std::to_string(process.pid) +
                " profile=" + byProcess.value_or("unknown"));

      // One tab list a group: Firefox's process is one profile; a Chromium-family browser answers
      // through one companion per profile, each its own group.
      std::vector<TabWindows> windowSets;
      if (usesChromiumCompanion(type)) {
        auto answers = askCompanions(process.pid);
        // A profile open without windows has nothing to add beside the others.
        if (answers.size() > 1) std::erase_if(answers, [](const auto& a) { return !a.windows || a.windows->empty(); });
        for (auto& answer : answers) windowSets.push_back(std::move(*answer.windows));
        if (answers.empty()) {
          log::line("  \u26A0\uFE0F " + browser + ": no companion connection \u2014 tabs not read");
          report.environmentWarnings.push_back(displayName(type) +
                                               " tabs weren\u2019t included. Add the Larchwise companion to " +
                                               displayName(type) + " or add URLs manually.");
        }
      } else if (!firefox) {
        windowSets.push_back(captureBrowserTabs(type, report));
      } else {
        std::vector<FirefoxCaptureBridge::TabCapture> answers;
        if (includeFirefoxTabs) answers = askCompanions(process.pid);
        if (!answers.empty()) {
          if (answers.front().excluded >= 1)
            report.addNote("Firefox internal pages weren\u2019t saved. Your regular web tabs were included.");
          windowSets.push_back(std::move(*answers.front().windows));
        } else {
          report.environmentWarnings.push_back("Firefox tabs weren\u2019t included for " +
                                               byProcess.value_or("this profile") +
                                               ". Connect the Firefox extension or add URLs manually.");
        }
      }
      // One empty set keeps the browser in the capture: the loop below still makes a group with
      // its window frame, just without URLs.
      if (windowSets.empty()) windowSets.emplace_back();

      // Describes the process as a whole, so groups made from several companion answers get the
      // same monitor, desktop, position and size.
      auto state = captureAppWindows(sources, process);
      auto desktop = captureAppDesktop(process, sources.windows, sources.screens, sources.spaces);
      log::line("  \U0001F4BE " + browser + " monitor=" + state.monitorName +
                " desktop=" + (desktop ? std::to_string(*desktop) : std::string("nil")) +
                " pos=" + pointText(state.position) + " size=" + sizeText(state.size));

      const auto lastActive = deps.profiles.lastActiveChromiumProfiles(type);
      // Stays empty when several companions answered, because one name cannot fit all their tab
      // lists. An empty profile means the tabs are unattributed.
      std::string profile;
      if (firefox) {
        profile = byProcess ? *byProcess : defaultFirefoxProfileName(loaded);
      } else if (windowSets.size() == 1) {
        std::vector<std::string> ids;
        for (const auto& detected : deps.profiles.detectProfiles(type)) ids.push_back(detected.id);
        // For the Chromium family the detected ids are profile folder names, as are the last
        // active entries, so the two lists can be compared directly.
        profile = resolveChromiumProfileDirectory(ids, isChromiumBrowser(type), lastActive);
      }
      if (!profile.empty() && lastActive.size() == 1)
        log::line("  \u2705 " + browser + ": only '" + profile +
                  "' has windows open \u2014 attributing the captured tabs to it");
      if (profile.empty())
        log::line("  \u26A0\uFE0F " + browser + ": " + std::to_string(std::max(lastActive.size(), windowSets.size())) +
                  " profiles have windows open \u2014 cannot tell which window's tabs belong to which. Saved "
                  "unattributed; the user picks in the workspace editor.");

      for (auto& windows : windowSets) {
        BrowserGroup group;
        group.browserType = type;
        group.profileDirectory = profile;
        if (windows.empty()) {
          group.setURLs({});
        } else {
          group.setWindowURLs(windows);
        }
        group.windowArrangement = WindowArrangement::none;
        group.preferredMonitor = state.monitorName;
        if (desktop) group.preferredDesktop = *desktop;
        group.savedWindowPosition = state.position;
        group.savedWindowSize = state.size;
        result.browsers.push_back(std::move(group));
      }
    }
  }
  // front() below needs at least one group; without one the result keeps its default monitor and
  // no desktop, position or size.
  if (result.browsers.empty()) {
    log::line("  \u26A0\uFE0F No browser detected");
    return result;
  }
  // capturableBrowsers fixes the order, so with Chrome and Firefox both captured the Chrome group
  // supplies the frame, whichever was started first.
  const auto& first = result.browsers.front();
  result.preferredMonitor = first.preferredMonitor;
  result.preferredDesktop = first.preferredDesktop;
  result.savedWindowPosition = first.savedWindowPosition;
  result.savedWindowSize = first.savedWindowSize;
  return result;
}

}  // namespace lw
