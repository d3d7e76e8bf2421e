#pragma once
// Hearing a window manager's answer without waiting for it: the reading is re-done in steps posted
// on the caller's executor, so no thread blocks while the manager takes its time.

#include <functional>

#include "base/clock.h"

namespace lw {
class Executor;
}

namespace lw::platform::x11 {

// How often an answer is re-read, and how long a manager may take to answer.
inline constexpr Seconds kAnswerStep{0.02};
inline constexpr Seconds kAnswerLimit{1.0};

// Runs `readBack` on `on` every step until it holds or the limit has passed on `on`'s clock, then
// `done` with the last reading, on `on`.
void awaitAnswer(Executor& on, std::function<bool()> readBack, std::function<void(bool)> done,
                 Seconds limit = kAnswerLimit);

}  // namespace lw::platform::x11
