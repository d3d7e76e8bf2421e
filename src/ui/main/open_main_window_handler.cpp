#include "ui/main/open_main_window_handler.h"

namespace lw {

namespace {

// Main thread only, like every view.
OpenWindowAction& installed() {
  static OpenWindowAction action;
  return action;
}

}  // namespace

void setOpenMainWindowHandler(OpenWindowAction action) { installed() = std::move(action); }

const OpenWindowAction& openMainWindowHandler() { return installed(); }

}  // namespace lw
