/*
 * Implements real time on the standard clocks and virtual time for tests. The system clock hands
 * its waits to the condition variable. The fake clock keeps a wall and a monotonic time under one
 * mutex; moving either one wakes the condition variables registered by threads inside waitUntil,
 * which then look at their condition again.
 */
#include "base/clock.h"

#include <thread>

namespace lw {

void SystemClock::sleepFor(Seconds duration) {
  if (duration.count() > 0) std::this_thread::sleep_for(toSteady(duration));
}

void SystemClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Instant deadline) {
  cv.wait_until(lock, deadline);
}

void Clock::pauseUntil(std::unique_lock<std::mutex>&, std::condition_variable&, Instant deadline,
                       const std::function<bool()>& woken) {
  // Nobody can notify during a virtual pause, so `woken` is asked once and the rest of the time is
  // slept through.
  if (woken()) return;
  const auto now = monotonicNow();
  if (deadline > now) sleepFor(std::chrono::duration_cast<Seconds>(deadline - now));
}

void SystemClock::pauseUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Instant deadline,
                             const std::function<bool()>& woken) {
  cv.wait_until(lock, deadline, woken);
}

SystemClock& SystemClock::shared() {
  static SystemClock clock;
  return clock;
}

FakeClock::FakeClock() : FakeClock(Date::fromUnixSeconds(1767225600.0)) {}

// start_ copies mono_, so it must stay declared after it: members are initialised in declaration
// order.
FakeClock::FakeClock(Date start) : wall_(start.wallTime()), mono_(Instant() + std::chrono::hours(1)), start_(mono_) {}

WallTime FakeClock::wallNow() const {
  std::lock_guard lock(mutex_);
  return wall_;
}

Instant FakeClock::monotonicNow() const {
  std::lock_guard lock(mutex_);
  return mono_;
}

void FakeClock::sleepFor(Seconds duration) { advance(duration); }

void FakeClock::advance(Seconds duration) {
  // Zero and negative durations change nothing, which keeps monotonic time from going back.
  if (duration.count() <= 0) return;
  {
    std::lock_guard lock(mutex_);
    auto d = toSteady(duration);
    mono_ += d;
    wall_ += std::chrono::duration_cast<WallTime::duration>(d);
  }
  // Called once mutex_ is released, so a woken thread can read the new time at once.
  wakeWaiters();
}

void FakeClock::setNow(Date date) {
  {
    std::lock_guard lock(mutex_);
    // mono_ stays as it is, so deadlines and elapsed() are not affected by a changed date.
    wall_ = date.wallTime();
  }
  wakeWaiters();
}

Seconds FakeClock::elapsed() const {
  std::lock_guard lock(mutex_);
  return std::chrono::duration_cast<Seconds>(mono_ - start_);
}

void FakeClock::wakeWaiters() {
  std::lock_guard lock(waitersMutex_);
  for (auto* cv : waiters_) cv->notify_all();
}

void FakeClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Instant deadline) {
  if (monotonicNow() >= deadline) return;
  {
    std::lock_guard guard(waitersMutex_);
    // The pointer is registered only for the length of this wait, so the set does not keep it
    // after the caller is done with cv.
    waiters_.insert(&cv);
  }
  // A notification can slip in between the check above and the wait; the short real-time bound
  // makes such a miss cost a few milliseconds rather than a hang.
  cv.wait_for(lock, std::chrono::milliseconds(5));
  {
    std::lock_guard guard(waitersMutex_);
    waiters_.erase(&cv);
  }
}

}  // namespace lw
