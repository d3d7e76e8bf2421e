/*
 * Finds the screen with the active window and expresses its frame in the displays layer's
 * coordinates. Without an active window it takes the primary screen, and without any screen it
 * returns nothing.
 */
#include "ui/common/qt_key_screen.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <limits>

namespace lw {

std::optional<Rect> QtKeyScreenSource::keyScreenFrame() const {
  QScreen* screen = nullptr;
  if (QWidget* active = QApplication::activeWindow()) screen = active->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  std::vector<QRect> screens;
  for (QScreen* s : QGuiApplication::screens()) screens.push_back(s->geometry());
  return frameOf(screen->geometry(), screens, displays_.displays());
}

Rect QtKeyScreenSource::frameOf(const QRect& screen, const std::vector<QRect>& screens,
                                const std::vector<platform::Display>& displays) {
  Rect global(screen.x(), screen.y(), screen.width(), screen.height());
  // With either list empty a minimum below would stay at max() and ruin the offset.
  if (displays.empty() || screens.empty()) return global;
  double qtLeft = std::numeric_limits<double>::max(), qtTop = qtLeft;
  for (const auto& s : screens) {
    qtLeft = std::min<double>(qtLeft, s.x());
    qtTop = std::min<double>(qtTop, s.y());
  }
  double left = std::numeric_limits<double>::max(), top = left;
  for (const auto& d : displays) {
    left = std::min(left, d.globalFrame.origin.x);
    top = std::min(top, d.globalFrame.origin.y);
  }
  // Lines up the top-left corners of the two layouts. If Qt's leftmost edge is -1920 and the
  // displays' is 0, a screen at x = 0 moves to 1920.
  global = global.offsetBy(left - qtLeft, top - qtTop);
  for (const auto& d : displays)
    if (d.globalFrame == global) return d.frame;
  // No display has exactly this frame, so it is computed from the first display's height instead.
  return platform::flipToScreen(global, displays.front().frame.size.height);
}

}  // namespace lw
