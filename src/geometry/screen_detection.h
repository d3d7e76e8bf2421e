#pragma once
// Which screens there are and in which order, which one holds a window and its neighbours, and the
// part of a screen that windows may occupy. Screen frames use the bottom-left origin with y growing
// upwards; window frames handed in use the top-left origin of window coordinates.

#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"

namespace lw {

class Defaults;

struct Screen {
  std::string id;  // the display's identity
  Rect frame;
  Rect visibleFrame;  // without panels and docks
  double safeAreaTopInset = 0;
  bool operator==(const Screen&) const = default;
};

// One read of the screens and of the todo sidebar's state.
struct ScreenContext {
  std::vector<Screen> screens;              // the system's order, primary first
  std::optional<Screen> mainScreen;         // the screen of the focused window, when known
  std::optional<std::string> todoScreenId;  // where the todo sidebar was last laid out
  bool todoWindowPresent = false;

  // maxY of the primary screen's frame: the line about which the two coordinate spaces flip.
  double flipLine() const { return screens.empty() ? 0 : screens.front().frame.maxY(); }
};

// The null rect: no frame at all. Flips leave it alone.
Rect nullRect();
bool isNull(const Rect& r);
// Converts between window (top-left) and screen (bottom-left) coordinates; the same in both ways.
Rect flipRect(const Rect& r, double flipLine);
// "(x, y, width, height)" with each number in decimal floating-point form, e.g. "(0.0, 25.0, 1440.0, 875.0)".
std::string describeRect(const Rect& r);

struct AdjacentScreens {
  Screen prev;
  Screen next;
  bool operator==(const AdjacentScreens&) const = default;
};

struct UsableScreens {
  Screen currentScreen;
  std::optional<AdjacentScreens> adjacentScreens;
  Rect frameOfCurrentScreen;
  int numScreens = 0;
  std::vector<Screen> screensOrdered;
};

class ScreenDetection {
 public:
  explicit ScreenDetection(const Defaults& defaults) : defaults_(defaults) {}

  // No value only when there is no screen.
  std::optional<UsableScreens> detectScreens(const Rect& windowFrame, const ScreenContext& context) const;
  std::vector<Screen> order(const std::vector<Screen>& screens) const;
  std::optional<Screen> screenContaining(const Rect& windowFrame, const std::vector<Screen>& ordered,
                                         const ScreenContext& context) const;
  static std::optional<AdjacentScreens> adjacentScreens(const std::vector<Screen>& ordered, const Rect& currentFrame);
  static bool hasPortraitScreen(const ScreenContext& context);

 private:
  const Defaults& defaults_;
};

// The screen's visible frame less the todo sidebar and the screen-edge gaps. There is no Stage
// Manager strip on this platform, so ignoreStage changes nothing.
Rect adjustedVisibleFrame(const Screen& screen, bool ignoreTodo, bool ignoreStage, const ScreenContext& context,
                          const Defaults& defaults);

// The todo sidebar's width on a visible frame of width w: a stored width up to 1 is that fraction of w
// in either unit, above 1 a percentage of w (rounded) or points; nothing usable gives 400 points.
double todoSidebarWidth(double w, const Defaults& defaults);

}  // namespace lw
