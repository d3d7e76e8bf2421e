#pragma once
// Time is injected: the application runs on SystemClock, tests on FakeClock whose sleeps
// advance virtual time at once. Nothing outside src/base reads the system clock or sleeps.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

#include "base/date.h"

namespace lw {

using Seconds = std::chrono::duration<double>;
using Instant = std::chrono::steady_clock::time_point;

inline std::chrono::steady_clock::duration toSteady(Seconds s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(s);
}

class Clock {
 public:
  virtual ~Clock() = default;

  virtual WallTime wallNow() const = 0;
  virtual Instant monotonicNow() const = 0;
  virtual void sleepFor(Seconds duration) = 0;

  // Waits on cv (whose mutex `lock` holds) until notified or until the clock reaches deadline.
  // May return early; callers re-check their condition.
  virtual void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Instant deadline) = 0;

  // A pause until the deadline that ends early once `woken` holds (looked at whenever cv is
  // notified). By default, as for sleeps, the time passes at once unless `woken` holds already.
  virtual void pauseUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Instant deadline,
                          const std::function<bool()>& woken);

  Date now() const { return Date::fromWallTime(wallNow()); }
};

class SystemClock final : public Clock {
 public:
  WallTime wallNow() const override { return std::chrono::system_clock::now(); }
  Instant monotonicNow() const override { return std::chrono::steady_clock::now(); }
  void sleepFor(Seconds duration) override;
  void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Instant deadline) override;
  void pauseUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Instant deadline,
                  const std::function<bool()>& woken) override;

  static SystemClock& shared();
};

// Virtual time for tests. Thread-safe: background work may sleep on it while a test advances it.
class FakeClock final : public Clock {
 public:
  // Starts at 2026-01-01 00:00:00 UTC.
  FakeClock();
  explicit FakeClock(Date start);

  WallTime wallNow() const override;
  Instant monotonicNow() const override;
  void sleepFor(Seconds duration) override;  // advances virtual time
  void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Instant deadline) override;

  void advance(Seconds duration);
  void setNow(Date date);   // moves the wall time only; monotonic time never goes back
  Seconds elapsed() const;  // virtual time passed since construction

 private:
  void wakeWaiters();

  mutable std::mutex mutex_;
  WallTime wall_;
  Instant mono_;
  Instant start_;
  std::mutex waitersMutex_;
  std::set<std::condition_variable*> waiters_;
};

}  // namespace lw
