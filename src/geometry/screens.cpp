#include "geometry/screens.h"

#include "geometry/accessibility_element.h"
#include "geometry/defaults.h"
#include "geometry/todo_manager.h"
#include "platform/displays/display_source.h"
#include "platform/windows/window_system.h"

namespace lw {

// The top inset is set to 0, so adjustedVisibleFrame applies the normal top gap to these screens.
Screen screenOf(const platform::Display& d) { return {d.identity, d.frame, d.visibleFrame, 0}; }

std::optional<std::string> mainDisplayIdentity(const std::vector<platform::Display>& displays,
                                               const platform::WindowSystem* windows) {
  if (displays.empty()) return std::nullopt;
  if (windows) {
    if (auto active = windows->activeWindow()) {
      if (auto frame = windows->frame(*active)) {
        for (const auto& d : displays)
          if (d.globalFrame.contains(frame->center())) return d.identity;
      }
    }
  }
  return displays.front().identity;
}

ScreenContext readScreens(const platform::DisplaySource& displays, const platform::WindowSystem* windows) {
  ScreenContext ctx;
  auto list = displays.displays();
  for (const auto& d : list) ctx.screens.push_back(screenOf(d));
  if (auto main = mainDisplayIdentity(list, windows)) {
    for (const auto& s : ctx.screens)
      if (s.id == *main) ctx.mainScreen = s;
  }
  return ctx;
}

ScreenContext readScreens(const platform::DisplaySource& displays, const AccessibilityContext& accessibility) {
  ScreenContext context = readScreens(displays, &accessibility.windows);
  TodoManager* todo = accessibility.todo;
  const Defaults& d = accessibility.defaults;
  if (auto todoScreen = todo ? todo->todoScreen() : nullptr;
      todoScreen && d.todo.enabled().value_or(false) && d.todoMode.enabled()) {
    context.todoScreenId = todoScreen->id;
    context.todoWindowPresent = todo->getTodoWindowElement(accessibility) != nullptr;
  }
  return context;
}

ScreenContext readScreens(const AccessibilityContext& accessibility) {
  if (!accessibility.displays) return {};
  return readScreens(*accessibility.displays, accessibility);
}

}  // namespace lw
