#pragma once
// Tells the user that window management cannot work in this session. It is shown only when the
// windows layer is not trusted (no X11 session with an EWMH window manager); closing it only
// closes it: the rest of the application keeps running.

#include <QWidget>

namespace lw {

namespace platform {
class WindowSystem;
}

class AccessibilityPrompt : public QWidget {
  Q_OBJECT

 public:
  explicit AccessibilityPrompt(QWidget* parent = nullptr);

  // A prompt when window management is unavailable, else none. The caller owns it.
  static AccessibilityPrompt* createIfNeeded(const platform::WindowSystem& windows);

  static QString messageText();
};

}  // namespace lw
