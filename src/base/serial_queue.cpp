/*
 * Runs tasks one at a time on its own thread, earliest due time first and posting order among
 * equals. Posters append entries under the mutex and wake the worker, which moves the chosen entry
 * out and runs it. The stop flag is checked between tasks, so entries still waiting then are left
 * unrun.
 */
#include "base/serial_queue.h"

#include <pthread.h>

#include <algorithm>

namespace lw {

SerialQueue::SerialQueue(std::string label, Clock& clock) : label_(std::move(label)), clock_(clock) {
  worker_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() { stop(); }

void SerialQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  // A task may stop its own queue; joining there would make the thread wait for itself.
  if (worker_.joinable() && !isCurrent()) worker_.join();
}

void SerialQueue::post(Task task) { postAfter(Seconds(0), std::move(task)); }

void SerialQueue::postAfter(Seconds delay, Task task) {
  {
    std::lock_guard lock(mutex_);
    Instant due = clock_.monotonicNow() + toSteady(std::max(delay, Seconds(0)));
    entries_.push_back({due, nextSequence_++, std::move(task)});
  }
  cv_.notify_all();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }

void SerialQueue::drain() {
  if (isCurrent()) return;
  sync([] {});
}

void nameCurrentThread(const std::string& label) {
  // Thread names are limited to 15 characters; keep the most specific end of the label.
  std::string name = label.size() > 15 ? label.substr(label.size() - 15) : label;
  pthread_setname_np(pthread_self(), name.c_str());
}

void SerialQueue::run() {
  nameCurrentThread(label_);

  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (entries_.empty()) {
      cv_.wait(lock);
      continue;
    }
    auto next = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return a.due < b.due || (a.due == b.due && a.sequence < b.sequence);
    });
    if (next->due > clock_.monotonicNow()) {
      clock_.waitUntil(lock, cv_, next->due);
      continue;
    }
    Task task = std::move(next->task);
    entries_.erase(next);
    // Unlocked while the task runs, so that it can post to this queue without deadlocking.
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace lw
