/*
 * Implements the executor that tests drive by hand on a fake clock. Posting from any thread only
 * stores an entry and signals posted_; tasks run inside runUntilIdle, advanceBy or runUntil, on
 * the thread that calls them. All three go through runOneDue, which takes a single task at a time
 * so that tasks posted meanwhile are considered too.
 */
#include "base/executor.h"

#include <algorithm>

namespace lw {

// The constructing thread becomes the owner that isCurrent() compares against.
ManualExecutor::ManualExecutor(FakeClock& clock) : clock_(clock), owner_(std::this_thread::get_id()) {}

void ManualExecutor::post(Task task) { postAfter(Seconds(0), std::move(task)); }

void ManualExecutor::postAfter(Seconds delay, Task task) {
  {
    std::lock_guard lock(mutex_);
    Instant due = clock_.monotonicNow() + toSteady(std::max(delay, Seconds(0)));
    entries_.push_back({due, nextSequence_++, std::move(task)});
  }
  posted_.notify_all();
}

bool ManualExecutor::isCurrent() const { return std::this_thread::get_id() == owner_; }

bool ManualExecutor::runOneDue() {
  Task task;
  {
    std::lock_guard lock(mutex_);
    Instant now = clock_.monotonicNow();
    auto best = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->due > now) continue;
      // Earliest due time first, then posting order among equals.
      if (best == entries_.end() || it->due < best->due || (it->due == best->due && it->sequence < best->sequence))
        best = it;
    }
    if (best == entries_.end()) return false;
    task = std::move(best->task);
    entries_.erase(best);
  }
  // Runs without the mutex, so the task may post to this same executor.
  task();
  return true;
}

std::size_t ManualExecutor::runUntilIdle() {
  std::size_t count = 0;
  while (runOneDue()) ++count;
  return count;
}

void ManualExecutor::advanceBy(Seconds duration) {
  // With tasks due in 1 s and 3 s, advancing by 2 s stops at 1 s to run the first, then moves on
  // to 2 s and leaves the second pending.
  Instant target = clock_.monotonicNow() + toSteady(duration);
  runUntilIdle();
  for (;;) {
    std::optional<Instant> next;
    {
      std::lock_guard lock(mutex_);
      // Searched afresh each round, since a task just run may have posted another that falls due
      // before the target.
      for (const auto& e : entries_)
        if (e.due <= target && (!next || e.due < *next)) next = e.due;
    }
    if (!next) break;
    Instant now = clock_.monotonicNow();
    // A task can itself move the clock by sleeping on it, so the next due time may already have
    // passed.
    if (*next > now) clock_.advance(std::chrono::duration_cast<Seconds>(*next - now));
    runUntilIdle();
  }
  Instant now = clock_.monotonicNow();
  if (target > now) clock_.advance(std::chrono::duration_cast<Seconds>(target - now));
  runUntilIdle();
}

bool ManualExecutor::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  // Real time, not virtual: other threads need actual time to finish their work.
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    runUntilIdle();
    if (done()) return true;
    std::unique_lock lock(mutex_);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The short bound lets `done` be asked again even when it became true without a post.
    posted_.wait_for(lock, std::chrono::milliseconds(5));
  }
}

std::size_t ManualExecutor::pendingCount() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::optional<Seconds> ManualExecutor::nextDelay() const {
  std::lock_guard lock(mutex_);
  std::optional<Instant> next;
  for (const auto& e : entries_)
    if (!next || e.due < *next) next = e.due;
  if (!next) return std::nullopt;
  // An overdue entry gives zero rather than a negative delay.
  return std::max(Seconds(0), std::chrono::duration_cast<Seconds>(*next - clock_.monotonicNow()));
}

}  // namespace lw
