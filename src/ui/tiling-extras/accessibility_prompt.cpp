/*
 * Builds a plain window with one wrapped message, and creates it only when the window system
 * reports that it is not trusted.
 */
#include "ui/tiling-extras/accessibility_prompt.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/windows/window_system.h"

namespace lw {

QString AccessibilityPrompt::messageText() {
  return tr("Window management needs an X11 session with an EWMH window manager.");
}

// The Qt::Window flag makes this a window of its own even when a parent is given.
AccessibilityPrompt::AccessibilityPrompt(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(tr("Window Management"));
  auto* label = new QLabel(messageText(), this);
  label->setObjectName(QStringLiteral("message"));
  label->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  // Closing the prompt must never end the application it runs in.
  setAttribute(Qt::WA_QuitOnClose, false);
}

AccessibilityPrompt* AccessibilityPrompt::createIfNeeded(const platform::WindowSystem& windows) {
  if (windows.isTrusted()) return nullptr;
  return new AccessibilityPrompt();
}

}  // namespace lw
