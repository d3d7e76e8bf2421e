#pragma once
// A concurrent dispatch queue: a pool of worker threads named after the label, starting tasks in
// the order they were posted (and delayed ones when due) and running up to `workers` at once.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/executor.h"

namespace lw {

class ConcurrentQueue final : public Executor {
 public:
  ConcurrentQueue(std::string label, Clock& clock, unsigned workers = 4);
  // Finishes the running tasks, drops the pending ones and joins the workers.
  ~ConcurrentQueue() override;
  // The same ahead of the destructor; tasks posted afterwards never run.
  void stop();

  ConcurrentQueue(const ConcurrentQueue&) = delete;
  ConcurrentQueue& operator=(const ConcurrentQueue&) = delete;

  void post(Task task) override;
  // Runs once the queue's clock has reached now + delay (on a FakeClock: when the test advances it).
  void postAfter(Seconds delay, Task task) override;
  bool isCurrent() const override;

  const std::string& label() const { return label_; }

 private:
  struct Entry {
    Instant due;
    std::uint64_t sequence;
    Task task;
  };
  void run();

  std::string label_;
  Clock& clock_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Entry> entries_;
  std::uint64_t nextSequence_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace lw
