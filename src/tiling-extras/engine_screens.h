#pragma once
// Small helpers the engine's actions share: one read of the screens, screen identity, names.

#include <string>

#include "geometry/screen_detection.h"

namespace lw {

struct AccessibilityContext;

// The screens with the todo sidebar's state; none without a displays layer.
ScreenContext engineScreens(const AccessibilityContext& context);
bool sameScreen(const Screen& a, const Screen& b);
// The monitor's name for log lines, else its identity.
std::string screenName(const AccessibilityContext& context, const Screen& screen);

}  // namespace lw
