#pragma once
// A serial dispatch queue: one worker thread, named after its label, running tasks in order.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/executor.h"

namespace lw {

// Names the calling thread after a queue label (its most specific end, as names are short).
void nameCurrentThread(const std::string& label);

class SerialQueue final : public Executor {
 public:
  SerialQueue(std::string label, Clock& clock);
  // Finishes the running task, drops the pending ones and joins the worker.
  ~SerialQueue() override;
  // The same ahead of the destructor, for an owner whose queued work reaches objects that go first.
  // Tasks posted afterwards never run.
  void stop();

  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void post(Task task) override;
  // Runs once the queue's clock has reached now + delay (on a FakeClock: when the test advances it).
  void postAfter(Seconds delay, Task task) override;
  bool isCurrent() const override;

  // Posts and waits for the result (runs inline when called on the queue itself).
  template <class F>
  auto sync(F&& fn) {
    return runAndWait(*this, std::forward<F>(fn));
  }
  // Waits until every task posted so far without delay has run.
  void drain();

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
  std::thread worker_;
};

}  // namespace lw
