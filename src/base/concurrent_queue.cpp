/*
 * Runs posted tasks on a fixed set of threads that share one list of entries under one mutex.
 * Posting adds an entry with its due time and wakes the workers; each worker picks the earliest
 * due entry, removes it and runs it with the mutex released. Stopping sets a flag that workers
 * check between tasks, so entries still in the list are not started.
 */
#include "base/concurrent_queue.h"

#include <algorithm>

#include "base/serial_queue.h"

namespace lw {

ConcurrentQueue::ConcurrentQueue(std::string label, Clock& clock, unsigned workers)
    : label_(std::move(label)), clock_(clock) {
  for (unsigned i = 0; i < std::max(workers, 1u); ++i) workers_.emplace_back([this] { run(); });
}

ConcurrentQueue::~ConcurrentQueue() { stop(); }

void ConcurrentQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  // A worker that stops the queue from within a task is passed over, as a thread cannot join
  // itself.
  for (auto& w : workers_)
    if (w.joinable() && w.get_id() != std::this_thread::get_id()) w.join();
}

void ConcurrentQueue::post(Task task) { postAfter(Seconds(0), std::move(task)); }

void ConcurrentQueue::postAfter(Seconds delay, Task task) {
  {
    std::lock_guard lock(mutex_);
    Instant due = clock_.monotonicNow() + toSteady(std::max(delay, Seconds(0)));
    entries_.push_back({due, nextSequence_++, std::move(task)});
  }
  // Sleeping workers must look again, since the new entry may be due before the one they wait for.
  cv_.notify_all();
}

bool ConcurrentQueue::isCurrent() const {
  auto self = std::this_thread::get_id();
  return std::any_of(workers_.begin(), workers_.end(), [&](const std::thread& w) { return w.get_id() == self; });
}

void ConcurrentQueue::run() {
  nameCurrentThread(label_);
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (entries_.empty()) {
      cv_.wait(lock);
      continue;
    }
    auto next = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      // The sequence number keeps posting order among entries due at the same instant.
      return a.due < b.due || (a.due == b.due && a.sequence < b.sequence);
    });
    if (next->due > clock_.monotonicNow()) {
      clock_.waitUntil(lock, cv_, next->due);
      continue;
    }
    Task task = std::move(next->task);
    entries_.erase(next);
    // Without releasing the mutex, tasks would run one at a time and a task that posts would
    // deadlock.
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace lw
