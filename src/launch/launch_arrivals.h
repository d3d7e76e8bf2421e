#pragma once
// Waiting for a window: a wait registers a matcher (`check`) that the window system's arrivals
// answer, with a bound. Every wait of a launch goes through here; none parks a queue or a thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/clock.h"
#include "platform/windows/launch_windows.h"

namespace lw {

class Executor;
namespace platform {
class WindowSystem;
}

// Waits for the windows a launch's starts open, on the window system's arrival events rather than
// after fixed pauses: a wait is checked when it begins and again whenever a window arrives that its
// start may own (never one that was there before the start), and is given up at its bound. Checks,
// answers and bounds run on one queue (the placement queue); no thread blocks while waiting.
// Without arrival events the waits look again every `lookAgain`, still within their bounds.
class LaunchArrivals {
 public:
  LaunchArrivals(platform::WindowSystem& windows, Executor& queue);
  ~LaunchArrivals();
  LaunchArrivals(const LaunchArrivals&) = delete;
  LaunchArrivals& operator=(const LaunchArrivals&) = delete;

  // Whether this window system tells when windows arrive.
  bool hearsArrivals() const;

  // `ready` runs on the queue at the first `check` that passes: at once, then after each arrival
  // `start` may own (any arrival when there is no start); `givenUp` runs there at `bound` when
  // none passed. Callable from any thread.
  void whenArrived(std::optional<platform::LaunchStart> start, Seconds bound, std::function<bool()> check,
                   std::function<void()> ready, std::function<void()> givenUp);

  // For a step that already runs on a queue and reads windows in a loop: the arrivals heard so
  // far, and a pause until one more than `heard` is heard or the clock reaches `deadline` (on a
  // fake clock the time passes at once, as its sleeps do).
  std::uint64_t heard() const;
  void awaitArrivalAfter(std::uint64_t heard, Instant deadline, Clock& clock) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace lw
