#include "geometry/screens.h"

#include "platform/displays/display_source.h"
#include "platform/windows/window_system.h"

namespace lw {

Screen screenOf(const platform::Display& d) { return {d.identity, d.frame, d.visibleFrame, 0}; }

ScreenContext readScreens(const platform::DisplaySource& displays, const platform::WindowSystem* windows) {
  ScreenContext ctx;
  auto list = displays.displays();
  for (const auto& d : list) ctx.screens.push_back(screenOf(d));
  if (list.empty()) return ctx;
  ctx.mainScreen = ctx.screens.front();
  if (!windows) return ctx;
  if (auto active = windows->activeWindow()) {
    if (auto frame = windows->frame(*active)) {
      for (const auto& d : list)
        if (d.globalFrame.contains(frame->center())) {
          ctx.mainScreen = screenOf(d);
          break;
        }
    }
  }
  return ctx;
}

}  // namespace lw
