#pragma once
// Waits for a set of tasks running anywhere: each enters before it starts and leaves when done;
// the notifications run on their executors once nothing is left inside.

#include <condition_variable>
#include <mutex>
#include <vector>

#include "base/executor.h"

namespace lw {

class DispatchGroup {
 public:
  void enter();
  // A leave without a matching enter is ignored.
  void leave();
  // Posts `task` on `executor` when the group is (or next becomes) empty.
  void notify(Executor& executor, Task task);
  // Waits until the group is empty or the clock reaches now + limit; true when it emptied.
  // Never call it on the main thread.
  bool wait(Clock& clock, Seconds limit);

 private:
  struct Pending {
    Executor* executor;
    Task task;
  };

  std::mutex mutex_;
  std::condition_variable emptied_;
  int count_ = 0;
  std::vector<Pending> pending_;
};

}  // namespace lw
