#pragma once
// Executors: where tasks run. The application's main thread is the Qt event loop; tests drive a
// ManualExecutor on virtual time. SerialQueue (serial_queue.h) is a named worker thread.

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/clock.h"

namespace lw {

using Task = std::function<void()>;

class Executor {
 public:
  virtual ~Executor() = default;
  virtual void post(Task task) = 0;
  virtual void postAfter(Seconds delay, Task task) = 0;
  // True when called from the thread that runs this executor's tasks.
  virtual bool isCurrent() const = 0;
};

// Runs fn on the executor and waits for its result; runs it inline when already there.
// Exceptions thrown by fn reach the caller.
template <class F>
auto runAndWait(Executor& executor, F&& fn) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  if (executor.isCurrent()) return fn();
  auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(fn));
  auto future = task->get_future();
  executor.post([task] { (*task)(); });
  return future.get();
}

// The main executor of tests: nothing runs until the test says so.
class ManualExecutor final : public Executor {
 public:
  explicit ManualExecutor(FakeClock& clock);

  void post(Task task) override;
  void postAfter(Seconds delay, Task task) override;
  bool isCurrent() const override;

  // Runs every task due at the current virtual time, including those that tasks post. Returns how many ran.
  std::size_t runUntilIdle();
  // Advances virtual time by `duration`, running tasks in due order as their time comes.
  void advanceBy(Seconds duration);
  // For work posted from other threads: runs due tasks until `done` holds or the real-time limit passes.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

  std::size_t pendingCount() const;
  // Virtual time until the next delayed task, if any.
  std::optional<Seconds> nextDelay() const;

 private:
  struct Entry {
    Instant due;
    std::uint64_t sequence;
    Task task;
  };
  bool runOneDue();

  FakeClock& clock_;
  std::thread::id owner_;
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<Entry> entries_;
  std::uint64_t nextSequence_ = 0;
};

}  // namespace lw
