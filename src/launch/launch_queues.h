#pragma once
// Where a launch's work runs, shared by every launch and every step: the main executor, the global
// worker queue, the placement queue (one placement call at a time, "app.larchwise.placement"), the
// browser-launch queue ("app.larchwise.browser-launch") and the arrival watch that answers the
// launch's window waits on the placement queue. Made before the launcher and its steps, which all
// take it; nothing here knows a launch.

#include <memory>
#include <mutex>
#include <type_traits>

#include "base/clock.h"
#include "base/concurrent_queue.h"
#include "base/executor.h"
#include "base/serial_queue.h"
#include "launch/launch_arrivals.h"

namespace lw {

namespace platform {
class WindowSystem;
}

class LaunchQueues {
 public:
  struct Dependencies {
    Clock& clock;
    Executor& main;
    // The global worker queue (monitor preferences, credentials, application launches).
    Executor& global;
    platform::WindowSystem& windows;
  };

  explicit LaunchQueues(Dependencies deps) : deps_(deps) {}
  // Stops the queues first: their pending work may reach steps made after them.
  ~LaunchQueues() { stop(); }
  LaunchQueues(const LaunchQueues&) = delete;
  LaunchQueues& operator=(const LaunchQueues&) = delete;

  Clock& clock() const { return deps_.clock; }
  Executor& main() const { return deps_.main; }
  Executor& global() const { return deps_.global; }
  platform::WindowSystem& windows() const { return deps_.windows; }

  SerialQueue& placement();
  ConcurrentQueue& browserLaunch();
  // Listening starts at the first call: a launch calls it before it starts anything.
  LaunchArrivals& arrivals();

  // Runs `work` on the placement queue and hands its result to `continuation` on the main
  // executor: the launch waits without blocking the main thread.
  template <class Work, class Continuation>
  void runPlacement(Work work, Continuation continuation) {
    using Result = std::invoke_result_t<Work>;
    placement().post([&main = deps_.main, work = std::move(work), continuation = std::move(continuation)]() mutable {
      if constexpr (std::is_void_v<Result>) {
        work();
        main.post([continuation = std::move(continuation)]() mutable { continuation(); });
      } else {
        auto result = work();
        main.post([continuation = std::move(continuation), result = std::move(result)]() mutable {
          continuation(std::move(result));
        });
      }
    });
  }

  // Finishes the running tasks, drops the pending ones and joins the workers; for the owner's
  // destructor, before the steps the queues' work reaches go. Later posts never run.
  void stop();

 private:
  Dependencies deps_;
  std::mutex mutex_;
  bool stopped_ = false;
  std::unique_ptr<SerialQueue> placement_;
  std::unique_ptr<ConcurrentQueue> browserLaunch_;
  std::unique_ptr<LaunchArrivals> arrivals_;  // answers on the placement queue: goes before it
};

}  // namespace lw
