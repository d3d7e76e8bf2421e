#pragma once
// The tiling engine on the fakes: scriptable windows, applications and monitors, in-memory settings.

#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/settings.h"
#include "geometry/accessibility_element.h"
#include "geometry/defaults.h"
#include "geometry/todo_manager.h"
#include "geometry/window_util.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/displays/display_source.h"
#include "platform/windows/fake_window_system.h"

namespace lw::testing {

struct EngineFixture {
  FakeClock clock;
  platform::FakeWindowSystem windows;
  platform::FakeRunningApplications apps;
  platform::FakeDisplaySource displays;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  Defaults defaults{*settings};  // set values through it: the calculations copy them when built
  WindowUtil windowUtil{windows, clock};
  TodoManager todo{pid_t{999}};
  AccessibilityContext context{windows, apps, defaults, windowUtil, &displays, &todo};

  // Monitors in window coordinates; the first is primary.
  explicit EngineFixture(std::vector<Rect> monitors = {{0, 0, 1000, 800}}) {
    std::vector<platform::Display> list;
    char id = 'A';
    for (const Rect& m : monitors) {
      std::string name(1, id++);
      list.push_back(platform::FakeDisplaySource::make(name, m, "Monitor " + name));
    }
    displays.setDisplays(platform::arrangeDisplays(list));
  }

  // Adds a window in front of the others; its application becomes the active one.
  void window(CGWindowID n, pid_t pid, Rect frame, bool active = true) {
    windows.addWindow({.number = n, .pid = pid, .title = "w" + std::to_string(n), .frame = frame});
    if (!apps.application(pid))
      apps.add({.pid = pid, .appIdentity = "app." + std::to_string(pid), .localizedName = "App"});
    if (active) apps.setActive(pid);
    clock.advance(std::chrono::seconds(1));  // past the window-list cache
  }
  AccessibilityElementPtr element(CGWindowID n) {
    auto w = windows.window(n);
    return std::make_shared<AccessibilityElement>(context, WindowRef{w ? w->pid : 0, n});
  }
  Rect frameOf(CGWindowID n) { return windows.window(n)->frame; }
  int beeps() {
    int count = 0;
    for (const auto& c : windows.calls()) count += c == "beep";
    return count;
  }
};

}  // namespace lw::testing
