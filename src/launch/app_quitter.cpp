/*
 * Closes running applications ahead of a workspace launch and waits a limited time for their
 * processes to go. Both passes follow one path: read the list of running applications, pick from
 * it, give each pick to quit, which asks it to exit and adds it to a list local to the pass, then
 * hand that list to awaitExit. One pass looks up what the workspace names, the other walks
 * everything and drops what there is a reason to keep. The calling thread sleeps between polls,
 * and an application that stays is logged, not forced.
 */
#include "launch/app_quitter.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/log.h"
#include "launch/launch_timings.h"
#include "model/browser_profile.h"
#include "model/launch_rules.h"
#include "platform/apps/app_identity.h"
#include "platform/apps/app_identity_at_path.h"
#include "platform/apps/process_table.h"
#include "platform/windows/window_system.h"

namespace lw {

namespace {

// The browsers a workspace's own-app quit also closes, in this order.
constexpr std::array<BrowserType, 11> kKnownBrowsers{BrowserType::chrome, BrowserType::safari,  BrowserType::edge,
                                                     BrowserType::brave,  BrowserType::arc,     BrowserType::vivaldi,
                                                     BrowserType::opera,  BrowserType::firefox, BrowserType::duckduckgo,
                                                     BrowserType::orion,  BrowserType::chromium};

// The desktop session's own programs, by identity or by the file name of their executable.
constexpr std::array<std::string_view, 34> kSessionPrograms{
    "gnome-shell",
    "org.gnome.Shell",
    "gnome-session-binary",
    "gnome-flashback",
    "plasmashell",
    "org.kde.plasmashell",
    "ksmserver",
    "kwin_x11",
    "krunner",
    "org.kde.krunner",
    "xfce4-panel",
    "xfce4-session",
    "xfdesktop",
    "xfwm4",
    "xfce4-notifyd",
    "mate-panel",
    "mate-session",
    "marco",
    "cinnamon",
    "cinnamon-session",
    "budgie-panel",
    "budgie-wm",
    "lxpanel",
    "lxsession",
    "lxqt-panel",
    "lxqt-session",
    "openbox",
    "fluxbox",
    "i3",
    "i3bar",
    "polybar",
    "tint2",
    "plank",
    "nemo-desktop",
};

// The desktop-file id a running application was found by, when it has a desktop file.
std::optional<std::string> runningDesktopFileId(const platform::RunningApplication& app) {
  // Only a bundle path ending in .desktop yields an id, and stem() drops just that last extension:
  // "/usr/share/applications/org.gnome.Maps.desktop" gives "org.gnome.Maps".
  if (!app.bundlePath) return std::nullopt;
  std::filesystem::path path(*app.bundlePath);
  if (path.extension() != ".desktop") return std::nullopt;
  return path.stem().string();
}

// BrowserType::none stands for a workspace without browsers. It is not in kKnownBrowsers, so the
// previous-workspace pass then spares no browser type.
BrowserType firstBrowser(const BrowserProfile& profile) {
  return profile.browsers.empty() ? BrowserType::none : profile.browsers.front().browserType;
}

}  // namespace

// Calling an empty std::function throws, so the default is filled in before either pass can use
// it.
AppQuitter::AppQuitter(Dependencies deps) : deps_(std::move(deps)) {
  if (!deps_.appIdentityAtPath) deps_.appIdentityAtPath = apps::appIdentityAtPath;
}

// Deliberately wider than the exact matching used to pick applications: the product name anywhere
// in the identity or the lower-case name is enough, so "Larchwise Helper" is spared too. An empty
// own identity is left out of the comparison, otherwise it would equal any application whose
// identity is an empty string.
bool AppQuitter::isSelf(const platform::RunningApplication& app) const {
  if (app.pid == deps_.ownPid) return true;
  if (app.appIdentity && !deps_.ownAppIdentity.empty() && *app.appIdentity == deps_.ownAppIdentity) return true;
  if (app.appIdentity && app.appIdentity->find("larchwise") != std::string::npos) return true;
  std::string name = launch::asciiLowercased(app.localizedName);
  return name.find("larchwise") != std::string::npos || name == "larch wise";
}

// An application without an identity compares unequal here and is then judged by its executable.
// Names must match whole: "/usr/bin/i3" is reduced to "i3" and found, while "i3status" is not.
bool AppQuitter::isDesktopOwn(const platform::RunningApplication& app) {
  if (app.appIdentity == apps::app_identities::kFileManager) return true;
  auto listed = [](std::string_view what) {
    return std::find(kSessionPrograms.begin(), kSessionPrograms.end(), what) != kSessionPrograms.end();
  };
  if (app.appIdentity && listed(*app.appIdentity)) return true;
  return app.executablePath && listed(std::filesystem::path(*app.executablePath).filename().string());
}

void AppQuitter::quit(const platform::RunningApplication& app, const std::string& line,
                      std::vector<platform::RunningApplication>& quitting) {
  log::line(line);
  // A failed request is only logged. The application still joins the list, so awaitExit watches it
  // and the previous-workspace pass does not pick it again.
  if (!deps_.apps.terminate(app.pid)) log::line("⚠️ " + app.localizedName + " could not be asked to quit");
  quitting.push_back(app);
}

void AppQuitter::quitPreviousWorkspaceApps(const BrowserProfile& profile) {
  log::line("🔄 Quitting apps from previous profile...");
  // Read once for the whole pass: firstWithIdentity returns pointers into this vector, so it must
  // not be changed or refilled while they are in use.
  auto running = deps_.apps.runningApplications();
  std::vector<platform::RunningApplication> quitting;
  auto taken = [&](pid_t pid) {
    return std::any_of(quitting.begin(), quitting.end(), [&](const auto& a) { return a.pid == pid; });
  };
  // Yields the first process of that identity not yet asked to quit, or null. One entry therefore
  // closes one process, and two enabled entries with the same identity close two when two are
  // running.
  auto firstWithIdentity = [&](std::string_view identity) -> const platform::RunningApplication* {
    for (const auto& app : running)
      if (app.appIdentity == identity && !isSelf(app) && !taken(app.pid)) return &app;
    return nullptr;
  };

  for (const auto& configured : profile.applications) {
    if (!configured.isEnabled) continue;
    auto identity = deps_.appIdentityAtPath(configured.path);
    if (!identity) continue;
    if (auto* app = firstWithIdentity(*identity))
      quit(*app, "🚪 Quitting: " + (app->localizedName.empty() ? configured.name : app->localizedName), quitting);
  }
  // Only the type of the first browser group is spared in the loop below; the other known types
  // are closed if they run.
  BrowserType kept = firstBrowser(profile);
  for (auto type : kKnownBrowsers) {
    if (type == kept) continue;
    auto identity = appIdentity(type);
    if (!identity) continue;
    if (auto* app = firstWithIdentity(*identity)) quit(*app, "🚪 Quitting browser: " + app->localizedName, quitting);
  }
  awaitExit(quitting);
}

// Every test in the second loop is a reason to leave an application running, and only one that
// passes them all is quit. A new exception therefore has to come before the call to quit.
void AppQuitter::quitIrrelevantApps(const BrowserProfile& profile) {
  log::line("🧹 Quitting irrelevant apps not in profile...");
  // Identities and desktop-file ids match exactly; names as the workspace and older keep-open
  // lists wrote them, exact in lower case.
  std::set<std::string> keptIds, keptNames;
  for (const auto& configured : profile.applications) {
    if (!configured.isEnabled) continue;
    if (auto identity = deps_.appIdentityAtPath(configured.path)) keptIds.insert(*identity);
    // Kept even when the path yields no identity. "/usr/share/applications/Gimp.desktop" adds
    // "Gimp" to the ids and "gimp" to the names.
    const std::string stem = std::filesystem::path(configured.path).stem().string();
    keptIds.insert(stem);
    keptNames.insert(launch::asciiLowercased(stem));
    keptNames.insert(launch::asciiLowercased(configured.name));
  }
  // An entry may be an identity, a desktop-file id or a name, so it goes into both sets, unchanged
  // as an id and in lower case as a name.
  for (const auto& entry : profile.whitelistApps) {
    keptIds.insert(entry);
    keptNames.insert(launch::asciiLowercased(entry));
  }
  auto browserIdentity = appIdentity(firstBrowser(profile));
  std::set<pid_t> regular;
  for (const auto& w : deps_.windows.windowList(false))
    if (w.layer == 0) regular.insert(w.ownerPid);

  std::vector<platform::RunningApplication> quitting;
  for (const auto& app : deps_.apps.runningApplications()) {
    // Without a name there is nothing to compare with keptNames or to show in the log, so the
    // application is left running.
    if (app.localizedName.empty()) continue;
    std::string name = launch::asciiLowercased(app.localizedName);
    if (isSelf(app)) {
      log::line("🛡️ Skipping Larchwise itself: " + name);
      continue;
    }
    if (isDesktopOwn(app)) {
      log::line("🛡️ Skipping the desktop's own " + app.localizedName);
      continue;
    }
    if (keptNames.count(name)) continue;
    if (app.appIdentity && keptIds.count(*app.appIdentity)) continue;
    if (auto id = runningDesktopFileId(app); id && keptIds.count(*id)) continue;
    // The test of browserIdentity must come first, since reading an empty optional is undefined.
    if (browserIdentity && app.appIdentity == *browserIdentity) continue;
    // A process with no layer 0 window, such as a background helper, stays open even though the
    // workspace does not list it.
    if (!regular.count(app.pid)) continue;
    quit(app, "🚪 Quitting irrelevant app: " + app.localizedName, quitting);
  }
  awaitExit(quitting);
}

void AppQuitter::awaitExit(const std::vector<platform::RunningApplication>& quitting) {
  if (quitting.empty()) return;
  // Measured on the monotonic clock, so setting the system time neither shortens nor stretches the
  // wait.
  Instant deadline = deps_.clock.monotonicNow() + toSteady(launch_timings::quitWait);
  std::vector<platform::RunningApplication> left = quitting;
  // The sweep comes before the deadline test, so a process that exits during the last sleep still
  // counts as gone and gets no warning.
  for (;;) {
    std::erase_if(left, [&](const auto& app) { return !deps_.processes.isRunning(app.pid); });
    if (left.empty()) return;
    if (deps_.clock.monotonicNow() >= deadline) break;
    deps_.clock.sleepFor(launch_timings::quitPoll);
  }
  for (const auto& app : left)
    log::line("⚠️ " + app.localizedName + " is still running " +
              std::to_string(static_cast<int>(launch_timings::quitWait.count())) + " s after it was asked to quit");
}

}  // namespace lw
