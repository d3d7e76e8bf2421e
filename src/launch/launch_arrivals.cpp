#include "launch/launch_arrivals.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "base/executor.h"
#include "base/observers.h"
#include "launch/launch_timings.h"
#include "platform/windows/window_arrivals.h"
#include "platform/windows/window_system.h"

namespace lw {

// ---- Arrivals ----

using platform::LaunchOwnership;
using platform::WindowArrival;

struct LaunchArrivals::State {
  struct Pending {
    std::optional<platform::LaunchStart> start;
    std::function<bool()> check;
    std::function<void()> ready;
    std::function<void()> givenUp;
  };

  Executor& queue;
  bool hears = false;
  mutable std::mutex mutex;
  mutable std::condition_variable arrived;
  bool closed = false;
  std::uint64_t heard = 0;
  std::uint64_t nextId = 0;
  std::map<std::uint64_t, Pending> pending;
  std::set<std::uint64_t> due;  // to check again on the queue
  bool checkPosted = false;
  Subscription subscription;

  explicit State(Executor& q) : queue(q) {}

  // Which waits an arrival may concern: every wait tied to no start (it asks about any window);
  // of the others, those whose start spawned its process or handed it its startup id, failing that
  // every one whose start did not see the window before it began.
  std::vector<std::uint64_t> concerned(const WindowArrival& a) const {
    std::vector<std::uint64_t> any, exact, possible;
    for (const auto& [id, p] : pending) {
      if (!p.start) {
        any.push_back(id);
        continue;
      }
      switch (platform::launchOwnership(*p.start, a.window, a.pid, a.startupId)) {
        case LaunchOwnership::spawned:
          exact.push_back(id);
          break;
        case LaunchOwnership::sameApplication:
          possible.push_back(id);
          break;
        case LaunchOwnership::preexisting:
          break;
      }
    }
    auto& tied = exact.empty() ? possible : exact;
    any.insert(any.end(), tied.begin(), tied.end());
    return any;
  }

  static void onArrivals(const std::weak_ptr<State>& weak, const std::vector<WindowArrival>& batch) {
    auto self = weak.lock();
    if (!self) return;
    std::lock_guard lock(self->mutex);
    if (self->closed) return;
    self->heard += batch.size();
    self->arrived.notify_all();
    for (const auto& a : batch)
      for (auto id : self->concerned(a)) self->due.insert(id);
    self->postChecksLocked(weak);
  }

  void postChecksLocked(const std::weak_ptr<State>& weak) {
    if (due.empty() || checkPosted || closed) return;
    checkPosted = true;
    queue.post([weak] {
      if (auto self = weak.lock()) self->runDueChecks();
    });
  }

  // On the queue. A wait is taken out before its answer runs, so it answers once.
  void runDueChecks() {
    std::set<std::uint64_t> ids;
    {
      std::lock_guard lock(mutex);
      checkPosted = false;
      ids.swap(due);
    }
    for (auto id : ids) checkOne(id);
  }

  void checkOne(std::uint64_t id) {
    std::function<bool()> check;
    {
      std::lock_guard lock(mutex);
      auto it = pending.find(id);
      if (it == pending.end()) return;
      check = it->second.check;
    }
    if (!check()) return;
    if (auto p = take(id)) p->ready();
  }

  std::optional<Pending> take(std::uint64_t id) {
    std::lock_guard lock(mutex);
    auto it = pending.find(id);
    if (it == pending.end()) return std::nullopt;
    Pending p = std::move(it->second);
    pending.erase(it);
    due.erase(id);
    return p;
  }
};

LaunchArrivals::LaunchArrivals(platform::WindowSystem& windows, Executor& queue)
    : state_(std::make_shared<State>(queue)) {
  if (auto* source = windows.arrivals()) {
    state_->hears = true;
    std::weak_ptr<State> weak = state_;
    state_->subscription =
        source->observeArrivals([weak](const std::vector<WindowArrival>& batch) { State::onArrivals(weak, batch); });
  }
}

LaunchArrivals::~LaunchArrivals() {
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
  }
  state_->subscription.cancel();
}

bool LaunchArrivals::hearsArrivals() const { return state_->hears; }

void LaunchArrivals::whenArrived(std::optional<platform::LaunchStart> start, Seconds bound, std::function<bool()> check,
                                 std::function<void()> ready, std::function<void()> givenUp) {
  std::weak_ptr<State> weak = state_;
  std::uint64_t id;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return;
    id = ++state_->nextId;
    // Listening before the first look: a window that arrives between the two is checked again.
    state_->pending[id] = {std::move(start), std::move(check), std::move(ready), std::move(givenUp)};
    state_->due.insert(id);
    state_->postChecksLocked(weak);
  }
  if (!state_->hears) {
    const int looks = static_cast<int>(bound / launch_timings::lookAgain);
    for (int i = 1; i <= looks; ++i)
      state_->queue.postAfter(launch_timings::lookAgain * i, [weak, id] {
        if (auto self = weak.lock()) self->checkOne(id);
      });
  }
  state_->queue.postAfter(bound, [weak, id] {
    auto self = weak.lock();
    if (!self) return;
    // The bound is an upper limit: a last look decides, so a window that came at the bound counts.
    self->checkOne(id);
    if (auto p = self->take(id)) p->givenUp();
  });
}

std::uint64_t LaunchArrivals::heard() const {
  std::lock_guard lock(state_->mutex);
  return state_->heard;
}

void LaunchArrivals::awaitArrivalAfter(std::uint64_t heard, Instant deadline, Clock& clock) const {
  std::unique_lock lock(state_->mutex);
  clock.pauseUntil(lock, state_->arrived, deadline, [&] { return state_->heard != heard || state_->closed; });
}

}  // namespace lw
