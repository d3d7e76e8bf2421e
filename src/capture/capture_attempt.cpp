/*
 * Lets a delayed task compete for the attempt's outcome.
 */
#include "capture/capture_attempt.h"

#include "base/executor.h"

namespace lw {

void CaptureAttempt::scheduleTimeout(Executor& main, Seconds delay, std::function<void()> handler) {
  // The captured shared pointer keeps the attempt alive.
  main.postAfter(delay, [self = shared_from_this(), handler = std::move(handler)] {
    if (self->claim() && handler) handler();
  });
}

}  // namespace lw
