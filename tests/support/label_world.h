#pragma once
// Two monitors A (left, primary) and B (right) behind a MonitorManager, a stubbed Desktop list
// and a key screen the test points anywhere: enough for the monitor-label lookups and the pickers.

#include <memory>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/executor.h"
#include "base/json.h"
#include "base/settings.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/displays/display_source.h"
#include "platform/windows/fake_window_system.h"
#include "spaces/mock_spaces_service.h"
#include "spaces/monitor_labels.h"
#include "spaces/monitor_manager.h"

namespace lw::testing {

inline const std::string kMonitorA = "AAAAAAAA-0000-5000-8000-0000000000AA";
inline const std::string kMonitorB = "BBBBBBBB-0000-5000-8000-0000000000BB";

struct FakeKeyScreen final : KeyScreenSource {
  std::optional<Rect> frame;
  std::optional<Rect> keyScreenFrame() const override { return frame; }
};

// One display entry of the Desktop list with Desktops of the given identifiers.
inline json::Json displayEntry(const std::string& display, std::initializer_list<SpaceID> ids) {
  json::Json spaces = json::Json::array();
  for (auto id : ids) spaces.push_back({{"ManagedSpaceID", id}, {"id64", id}, {"type", 0}});
  return {{"Display Identifier", display}, {"Spaces", spaces}};
}

struct LabelWorld {
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  platform::FakeDisplaySource displays;
  platform::FakeWindowSystem windows;
  platform::FakeRunningApplications running;
  MockSpacesService service;
  FakeKeyScreen keyScreen;
  std::unique_ptr<MonitorManager> monitors;
  std::unique_ptr<MonitorLabels> labels;

  explicit LabelWorld(int monitorCount = 2) {
    setMonitors(monitorCount);
    // As the desktops layer reports them: one list, under the primary monitor, for every monitor.
    service.stubbedDisplaySpaces = ManagedDisplaySpaces{displayEntry(kMonitorA, {1, 2, 3, 4})};
    service.stubbedCurrentSpace[kMonitorA] = 1;
    monitors = std::make_unique<MonitorManager>(*settings, displays, windows, main, clock, running);
    labels = std::make_unique<MonitorLabels>(*monitors, service, keyScreen);
  }

  void setMonitors(int count) {
    std::vector<platform::Display> list;
    if (count >= 1) list.push_back(platform::FakeDisplaySource::make(kMonitorA, {0, 0, 1920, 1080}));
    if (count >= 2) list.push_back(platform::FakeDisplaySource::make(kMonitorB, {1920, 0, 1280, 1024}));
    displays.setDisplays(platform::arrangeDisplays(std::move(list)));
    main.runUntilIdle();
  }
  // Each monitor its own list, as a platform with separate Desktops per display reports them.
  void separateLists(std::initializer_list<SpaceID> a, std::initializer_list<SpaceID> b) {
    service.stubbedDisplaySpaces = ManagedDisplaySpaces{displayEntry(kMonitorA, a), displayEntry(kMonitorB, b)};
  }
};

}  // namespace lw::testing
