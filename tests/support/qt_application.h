#pragma once
// The one QApplication of a Qt test binary, made by the first test that needs it, and a wait that
// keeps Qt's events flowing.

#include <QApplication>
#include <functional>

#include "support/process.h"

namespace lw {

inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "larchwise-test";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

// Polls `condition` with Qt's events processed until it holds or the limit passes.
inline bool waitWithEvents(const std::function<bool()>& condition,
                           std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  return testing::waitFor(
      [&] {
        QApplication::processEvents();
        return condition();
      },
      limit);
}

}  // namespace lw
