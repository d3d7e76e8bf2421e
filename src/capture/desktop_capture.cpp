/*
 * Finds the user Desktop each running application sits on, and carries what the layout snapshot
 * saw into the application records and the workspace's Desktop bindings. captureLayoutSnapshot
 * comes first, since backfillFromLayouts and bindCapturedDesktops both work from the layouts it
 * returns, and the binding asks the same snapshot object again. A Desktop or monitor that is
 * already set wins over the layouts. What cannot be read ends as none or stays unchanged, with at
 * most a log line.
 */
#include "capture/desktop_capture.h"

#include <algorithm>
#include <set>

#include "base/json.h"
#include "base/log.h"
#include "base/text.h"
#include "model/browser_profile.h"
#include "platform/apps/running_applications.h"
#include "spaces/process_windows.h"
#include "spaces/space_target_resolver.h"
#include "spaces/spaces_environment_check.h"
#include "spaces/spaces_manager.h"
#include "spaces/window_filters.h"
#include "store/store_services.h"

namespace lw {

namespace {
void captureLine(const std::string& message) { log::event("\U0001F4F8", "CAPTURE", message); }

// Works on its own copy, so the caller's order survives. The sort is stable: layouts with the same
// Desktop number on different displays stay in snapshot order, which settles ties in
// backfillFromLayouts.
std::vector<SpaceLayout> sortedByDesktop(std::vector<SpaceLayout> layouts) {
  std::stable_sort(layouts.begin(), layouts.end(),
                   [](const SpaceLayout& a, const SpaceLayout& b) { return a.spaceIndex < b.spaceIndex; });
  return layouts;
}
}  // namespace

std::optional<int> captureAppDesktop(const platform::RunningApplication& app, const platform::WindowSystem& windows,
                                     const CaptureScreens& screens, SpacesService& spaces) {
  const std::string name = app.localizedName.empty() ? std::string("app") : app.localizedName;
  auto numbers = credibleWindowNumbers(processWindows(windows, app.pid), screens.frames(), screens.primaryHeight());
  // An application without a credible window ends here, before the Desktop list is read and
  // without a log line.
  if (numbers.empty()) return std::nullopt;

  SpacesManager manager(spaces, false);
  auto list = spaces.copyManagedDisplaySpaces();
  if (!list) {
    log::line("  \U0001F5A5\uFE0F Couldn't enumerate displays for " + name + " \u2014 skipping Space capture");
    return std::nullopt;
  }
  // Each display keeps its own list, so numbering restarts at 1 on each one: the second Desktop of
  // the second display is 2, not a running total over all displays.
  std::vector<std::vector<SpaceTargetResolver::LiveSpace>> desktopsPerDisplay;
  for (const auto& [display, live] : SpaceTargetResolver::parseLiveSpaces(*list))
    desktopsPerDisplay.push_back(SpaceTargetResolver::userDesktopsWithSpaceID(live));

  for (auto number : numbers) {
    auto ids = manager.spacesForWindow(number);
    if (!ids || ids->empty()) continue;
    // A window that reports several Desktops is judged by the first alone. If that one is in no
    // display's list, the next window gets its turn.
    const SpaceID space = ids->front();
    for (const auto& desktops : desktopsPerDisplay)
      for (std::size_t p = 0; p < desktops.size(); ++p)
        if (desktops[p].id64 == space) {
          log::line("  \U0001F5A5\uFE0F Captured Space " + std::to_string(p + 1) + " (id " + std::to_string(space) +
                    ") for " + name);
          return static_cast<int>(p + 1);
        }
    log::line("  \U0001F5A5\uFE0F Space id " + std::to_string(space) + " for " + name +
              " is not a user Desktop (fullscreen?) \u2014 trying the next window");
  }
  log::line("  \U0001F5A5\uFE0F No window of " + name + " reported a user Desktop \u2014 skipping");
  return std::nullopt;
}

// A number without a binding still gives a readable "S3→" with nothing after the arrow, so the log
// shows the gap instead of failing.
std::string describeSpaceBinding(std::int64_t number, const DeviceSpaceMap& map) {
  auto it = map.bindings.find(number);
  std::string uuid = it == map.bindings.end() ? std::string() : it->second.uuid.substr(0, 8);
  return "S" + std::to_string(number) + "\u2192" + uuid;
}

std::vector<std::string> captureEnvironmentWarnings(std::size_t monitorCount) {
  // The middle result is filled in as passed, not checked; only the separate-Spaces and Stage
  // Manager settings are looked at here.
  SpacesEnvironmentCheck check{SpacesEnvironmentChecker::checkSeparateSpaces(monitorCount),
                               SpacesEnvironmentCheck::Result::ok(), SpacesEnvironmentChecker::checkStageManager()};
  return SpacesEnvironmentCheck::issueMessages(check);
}

std::vector<SpaceLayout> captureLayoutSnapshot(DesktopSnapshot& snapshot) {
  auto layouts = snapshot.captureSpaceLayouts();
  captureLine("spaceLayouts saved: " + std::to_string(layouts.size()) + " layout(s)");
  for (const auto& layout : sortedByDesktop(layouts)) {
    std::string apps;
    for (const auto& placement : layout.windowPlacements) apps += (apps.empty() ? "" : ", ") + placement.appIdentity;
    captureLine("  spaceIndex=" + std::to_string(layout.spaceIndex) + " display=" + lastEight(layout.displayIdentity) +
                " apps=[" + apps + "]");
  }
  return layouts;
}

// Both fields come from one record per application. Seen on Desktop 3 of display A and Desktop 2
// of display B, an application has the record (2, B): a missing Desktop becomes 2, and "any
// monitor" becomes B's name. The fields are tested separately, so one can be filled while the
// other is kept.
void backfillFromLayouts(std::vector<ApplicationInfo>& applications, const std::vector<SpaceLayout>& layouts,
                         const std::map<std::string, std::string>& monitorNamesByDisplay,
                         const AppIdentityAtPath& appIdentityAtPath) {
  if (layouts.empty()) return;
  struct Seen {
    std::int64_t desktop;
    std::string display;
  };
  std::map<std::string, Seen> seen;
  // try_emplace keeps the first entry for an identity, so walking the layouts in ascending order
  // is what makes the record the lowest Desktop.
  for (const auto& layout : sortedByDesktop(layouts))
    for (const auto& placement : layout.windowPlacements)
      seen.try_emplace(placement.appIdentity, Seen{layout.spaceIndex, layout.displayIdentity});

  // Placements name applications by identity but the records hold a path, hence the lookup. The
  // returned pointer stays valid because the map no longer changes once it is filled.
  auto recordOf = [&](const ApplicationInfo& app) -> const Seen* {
    auto id = appIdentityAtPath ? appIdentityAtPath(app.path) : std::nullopt;
    if (!id) return nullptr;
    auto it = seen.find(*id);
    return it == seen.end() ? nullptr : &it->second;
  };
  for (auto& app : applications) {
    if (app.preferredDesktop) continue;
    if (const Seen* record = recordOf(app)) {
      app.preferredDesktop = record->desktop;
      captureLine("back-fill preferredDesktop=" + std::to_string(record->desktop) + " for " + app.name +
                  " (from spaceLayouts)");
    }
  }
  for (auto& app : applications) {
    if (app.preferredMonitor != kAnyMonitor) continue;
    const Seen* record = recordOf(app);
    if (!record) continue;
    auto name = monitorNamesByDisplay.find(record->display);
    // A display without a known name leaves the application on "any monitor".
    if (name == monitorNamesByDisplay.end()) continue;
    app.preferredMonitor = name->second;
    captureLine("back-fill preferredMonitor=" + name->second + " for " + app.name +
                " (from spaceLayouts displayUUID=" + lastEight(record->display) + ")");
  }
}

void bindCapturedDesktops(BrowserProfile& profile, DesktopSnapshot& snapshot, const std::vector<SpaceLayout>& layouts,
                          Date now) {
  if (layouts.empty()) return;
  auto maps = snapshot.bindSpaceMaps(layouts, now);
  // With nothing bound, the maps the profile already holds are left alone instead of being
  // replaced by an empty set.
  if (maps.empty()) return;
  for (const auto& [display, map] : maps) {
    std::string described;
    for (const auto& [number, binding] : map.bindings)
      described += (described.empty() ? "" : ", ") + describeSpaceBinding(number, map);
    captureLine("  bound display " + lastEight(display) + ": " + described);
  }
  // The move has to follow the log loop, which still reads the maps.
  profile.spaceMapsByDisplay = std::move(maps);
}

}  // namespace lw
