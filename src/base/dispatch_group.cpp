/*
 * Counts the tasks inside the group and releases waiters and stored notifications when the count
 * falls to zero. Threads in wait() sleep on emptied_, while notifications wait in pending_ with
 * their executors.
 */
#include "base/dispatch_group.h"

namespace lw {

void DispatchGroup::enter() {
  std::lock_guard lock(mutex_);
  ++count_;
}

void DispatchGroup::leave() {
  std::vector<Pending> due;
  {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return;
    if (--count_ > 0) return;
    // Taking the list out makes each notification fire once, and lets posting happen without the
    // mutex.
    due.swap(pending_);
  }
  emptied_.notify_all();
  for (auto& p : due) p.executor->post(std::move(p.task));
}

void DispatchGroup::notify(Executor& executor, Task task) {
  {
    std::lock_guard lock(mutex_);
    if (count_ > 0) {
      pending_.push_back({&executor, std::move(task)});
      return;
    }
  }
  executor.post(std::move(task));
}

bool DispatchGroup::wait(Clock& clock, Seconds limit) {
  Instant deadline = clock.monotonicNow() + toSteady(limit);
  std::unique_lock lock(mutex_);
  // Checked again after each wake-up, because waitUntil may return early.
  while (count_ > 0) {
    if (clock.monotonicNow() >= deadline) return false;
    clock.waitUntil(lock, emptied_, deadline);
  }
  return true;
}

}  // namespace lw
