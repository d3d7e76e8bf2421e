#pragma once
// Reads the screens for the calculations from the displays layer.

#include <optional>
#include <string>
#include <vector>

#include "geometry/screen_detection.h"

namespace lw {
struct AccessibilityContext;
namespace platform {
struct Display;
class DisplaySource;
class WindowSystem;
}  // namespace platform

Screen screenOf(const platform::Display& display);

// The main screen is the one holding the focused window's centre; without a focused window (or
// when it lies on no monitor) it is the primary.
std::optional<std::string> mainDisplayIdentity(const std::vector<platform::Display>& displays,
                                               const platform::WindowSystem* windows);

ScreenContext readScreens(const platform::DisplaySource& displays, const platform::WindowSystem* windows);
// The same with the todo sidebar's state: reserved only while todo mode runs and its window exists.
ScreenContext readScreens(const platform::DisplaySource& displays, const AccessibilityContext& accessibility);
// The same from the context's own displays layer; no screens without one.
ScreenContext readScreens(const AccessibilityContext& accessibility);

}  // namespace lw
