#pragma once
// A small world for the conflict resolver: two monitors A (left, primary) and B (right) that show
// one Desktop list (ids 11, 12, 13), filed under A as the window manager keeps it, running
// applications with windows on those Desktops, and workspace applications that ask for them.
// `separateDesktops()` gives each monitor a list of its own (B: ids 21, 22) for the cases that
// need that shape.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/executor.h"
#include "base/json.h"
#include "base/serial_queue.h"
#include "base/settings.h"
#include "model/browser_profile.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/apps/process_table.h"
#include "platform/displays/display_source.h"
#include "platform/windows/fake_window_system.h"
#include "spaces/mock_spaces_service.h"
#include "spaces/monitor_manager.h"
#include "spaces/space_conflict_resolver.h"

namespace lw::testing {

inline const std::string kDisplayA = "AAAAAAAA-0000-5000-8000-0000000000AA";
inline const std::string kDisplayB = "BBBBBBBB-0000-5000-8000-0000000000BB";
inline const std::string kOwnBundle = "app.larchwise.Larchwise";

inline SpaceLayout layoutOf(const std::string& display, int index, std::vector<std::string> bundles) {
  SpaceLayout l{display, index, SpaceType::user, {}};
  for (auto& b : bundles) l.windowPlacements.push_back({b, ""});
  return l;
}

struct ConflictWorld {
  FakeClock clock;
  ManualExecutor main{clock};
  SerialQueue evidenceQueue{std::string(SpaceConflictResolver::kEvidenceQueueLabel), clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  platform::FakeDisplaySource displays;
  platform::FakeWindowSystem windows;
  platform::FakeRunningApplications running;
  platform::FakeProcessTable processes;
  MockSpacesService service;
  std::map<pid_t, std::optional<bool>> edited;  // absent: cannot be told
  std::unique_ptr<MonitorManager> monitors;
  std::unique_ptr<SpaceConflictResolver> resolver;

  std::vector<ApplicationInfo> applications;
  std::vector<SpaceLayout> layouts;
  std::map<DisplayIdentifier, DeviceSpaceMap> spaceMaps;

  ConflictWorld() {
    displays.setDisplays(
        platform::arrangeDisplays({platform::FakeDisplaySource::make(kDisplayA, {0, 0, 1920, 1080}),
                                   platform::FakeDisplaySource::make(kDisplayB, {1920, 0, 1920, 1080})}));
    service.stubbedDisplaySpaces = ManagedDisplaySpaces{sharedList()};
    monitors = std::make_unique<MonitorManager>(*settings, displays, windows, main, clock, running);
    resolver = std::make_unique<SpaceConflictResolver>(service, kOwnBundle, environment());
  }

  static json::Json sharedList() {
    return json::parse(R"({"Display Identifier": ")" + kDisplayA + R"(", "Spaces": [
            {"uuid": "A1", "type": 0, "ManagedSpaceID": 11},
            {"uuid": "A2", "type": 0, "ManagedSpaceID": 12},
            {"uuid": "A3", "type": 0, "ManagedSpaceID": 13}]})");
  }
  // Each monitor with Desktops of its own.
  void separateDesktops() {
    service.stubbedDisplaySpaces =
        ManagedDisplaySpaces{sharedList(), json::parse(R"({"Display Identifier": ")" + kDisplayB + R"(", "Spaces": [
            {"uuid": "B1", "type": 0, "ManagedSpaceID": 21},
            {"uuid": "B2", "type": 0, "ManagedSpaceID": 22}]})")};
  }

  SpaceConflictResolver::Environment environment() {
    return {running, windows, displays, *monitors, processes, *settings, clock, main, evidenceQueue,
            // Paths in these tests are "/apps/<bundle>.desktop"; anything else has no identity.
            [](const std::string& path) -> std::optional<std::string> {
              const std::string prefix = "/apps/", suffix = ".desktop";
              if (!path.starts_with(prefix) || !path.ends_with(suffix)) return std::nullopt;
              return path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
            },
            [this](pid_t pid) {
              auto it = edited.find(pid);
              return it == edited.end() ? std::optional<bool>() : it->second;
            }};
  }

  // A workspace application asking for a Desktop.
  ApplicationInfo& want(const std::string& name, const std::string& bundle, std::optional<std::int64_t> desktop,
                        const std::string& monitor = "Monitor 1") {
    ApplicationInfo app;
    app.name = name;
    app.path = "/apps/" + bundle + ".desktop";
    app.preferredDesktop = desktop;
    app.preferredMonitor = monitor;
    applications.push_back(app);
    return applications.back();
  }

  // A running application; its windows are added with `window`.
  void run(pid_t pid, const std::string& bundle, const std::string& name) {
    running.add({.pid = pid,
                 .appIdentity = bundle,
                 .bundlePath = "/apps/" + bundle + ".desktop",
                 .localizedName = name,
                 .iconName = bundle});
  }

  // A window of the process on a Desktop; a large on-screen window on monitor A by default.
  void window(pid_t pid, platform::WindowNumber number, SpaceID space, Rect frame = {100, 100, 800, 600},
              bool onscreen = true) {
    windows.addWindow({.number = number, .pid = pid, .frame = frame, .onCurrentDesktop = onscreen});
    service.stubbedSpacesForWindow[number] = {space};
  }

  // Binds the layouts to the live Desktops as a capture does.
  void capture() {
    spaceMaps = SpaceTargetResolver::bindSpaceMaps(
        layouts, SpaceTargetResolver::parseLiveSpaces(*service.stubbedDisplaySpaces), clock.now());
  }

  BrowserProfile workspace() const {
    BrowserProfile p;
    p.applications = applications;
    p.spaceMapsByDisplay = spaceMaps;
    p.spaceLayouts = layouts;
    return p;
  }

  std::vector<SpaceConflict> scan(const std::optional<SpaceConflictResolver::Evidence>& evidence = std::nullopt) {
    return resolver->scanForConflicts(workspace(), layouts, evidence);
  }
};

}  // namespace lw::testing
