/*
 * Screens are compared by id alone, so two reads of one monitor match even when their frames
 * differ; an empty display name counts as none.
 */
#include "tiling-extras/engine_screens.h"

#include "geometry/accessibility_element.h"
#include "platform/displays/display_source.h"

namespace lw {

bool sameScreen(const Screen& a, const Screen& b) { return a.id == b.id; }

std::string screenName(const AccessibilityContext& context, const Screen& screen) {
  if (context.displays)
    for (const auto& d : context.displays->displays())
      if (d.identity == screen.id && !d.name.empty()) return d.name;
  return screen.id;
}

}  // namespace lw
