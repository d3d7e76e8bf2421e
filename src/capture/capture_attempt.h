#pragma once
// One capture request's outcome, claimed once: by the result's delivery, by the time-out, or by
// the window closing. Whoever claims it owns the outcome; everyone later drops what they hold.
// The capture window and the onboarding's capture step share it, the queue label and the limit.

#include <functional>
#include <memory>
#include <mutex>

#include "base/clock.h"

namespace lw {

class Executor;

// The one serial queue captures run on, one at a time in request order (the shell owns it).
inline constexpr const char* kCaptureQueueLabel = "larchwise.capture";
inline constexpr double kCaptureTimeLimitSeconds = 30.0;

class CaptureAttempt final : public std::enable_shared_from_this<CaptureAttempt> {
 public:
  static std::shared_ptr<CaptureAttempt> make() { return std::shared_ptr<CaptureAttempt>(new CaptureAttempt); }

  bool isFinished() const {
    std::lock_guard lock(lock_);
    return finished_;
  }
  // Marks the attempt finished; true only for the one caller that changed it.
  bool claim() {
    std::lock_guard lock(lock_);
    if (finished_) return false;
    finished_ = true;
    return true;
  }
  // After `delay` on `main`: claims the attempt and, when that succeeded, calls `handler` (outside
  // the lock). Never cancelled: a finished attempt makes it do nothing.
  void scheduleTimeout(Executor& main, Seconds delay, std::function<void()> handler);

 private:
  CaptureAttempt() = default;
  mutable std::mutex lock_;
  bool finished_ = false;
};

}  // namespace lw
