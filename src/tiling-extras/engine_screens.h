#pragma once
// Small helpers the engine's actions share: screen identity and names.

#include <string>

#include "geometry/screen_detection.h"

namespace lw {

struct AccessibilityContext;

bool sameScreen(const Screen& a, const Screen& b);
// The monitor's name for log lines, else its identity.
std::string screenName(const AccessibilityContext& context, const Screen& screen);

}  // namespace lw
