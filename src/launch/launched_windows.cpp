#include "launch/launched_windows.h"

#include <algorithm>
#include <condition_variable>
#include <set>

#include "base/executor.h"
#include "base/observers.h"
#include "platform/windows/window_arrivals.h"

namespace lw {

std::string LaunchedWindows::beginStart(const std::string& identity, std::int64_t generation,
                                        const platform::WindowSystem& windows) {
  auto order = windows.stackingOrder();
  Start start;
  start.generation = generation;
  start.windows.before = {order.begin(), order.end()};
  std::lock_guard guard(lock_);
  // No timestamp of a user event started it: TIME0 says so to the window manager.
  start.windows.startupId = "larchwise-" + std::to_string(generation) + "-" + std::to_string(++startCount_) + "_TIME0";
  std::string id = start.windows.startupId;
  starts_[identity] = std::move(start);
  return id;
}

void LaunchedWindows::recordSpawned(const std::string& identity, pid_t pid) {
  std::lock_guard guard(lock_);
  auto it = starts_.find(identity);
  if (it == starts_.end()) return;
  it->second.windows.spawned.push_back(pid);
}

void LaunchedWindows::recordBroughtForward(const std::string& identity, pid_t pid) {
  std::lock_guard guard(lock_);
  auto it = starts_.find(identity);
  if (it == starts_.end()) return;
  it->second.broughtForward = pid;
}

std::optional<LaunchedWindows::Start> LaunchedWindows::startOf(const std::string& identity,
                                                               std::int64_t generation) const {
  std::lock_guard guard(lock_);
  auto it = starts_.find(identity);
  if (it == starts_.end() || it->second.generation != generation) return std::nullopt;
  return it->second;
}

const char* placeableSourceName(PlaceableWindows::Source source) {
  switch (source) {
    case PlaceableWindows::Source::started:
      return "started by this launch";
    case PlaceableWindows::Source::broughtForward:
      return "single instance brought forward";
    case PlaceableWindows::Source::present:
      return "already open on this Desktop";
  }
  return "already open on this Desktop";
}

PlaceableWindows placeableWindows(const platform::WindowSystem& windows,
                                  const std::optional<LaunchedWindows::Start>& start,
                                  const std::vector<pid_t>& applicationPids,
                                  const std::function<bool(platform::WindowNumber)>& onThisDesktop) {
  PlaceableWindows out;
  if (start && !start->broughtForward) {
    // A start whose process is not known (a terminal's own launcher) still has its new windows.
    out.source = PlaceableWindows::Source::started;
    out.pid = start->windows.spawned.empty() ? (applicationPids.empty() ? 0 : applicationPids.front())
                                             : *start->windows.spawned.begin();
    out.windows = platform::windowsOfStart(windows, start->windows, applicationPids);
    return out;
  }
  std::vector<pid_t> pids;
  if (start && start->broughtForward) {
    out.source = PlaceableWindows::Source::broughtForward;
    pids.push_back(*start->broughtForward);
  } else {
    pids = applicationPids;
  }
  if (pids.empty()) return out;
  out.pid = pids.front();
  std::vector<platform::WindowNumber> mine;
  for (pid_t pid : pids)
    for (auto w : windows.windowsOfProcess(pid)) mine.push_back(w);
  // Front to back, and only what the user sees on this Desktop.
  for (auto w : windows.stackingOrder())
    if (std::find(mine.begin(), mine.end(), w) != mine.end() && (!onThisDesktop || onThisDesktop(w)))
      out.windows.push_back(w);
  return out;
}

PlaceableWindows placeableWindowsStartFirst(
    const platform::WindowSystem& windows, const std::optional<LaunchedWindows::Start>& start,
    const std::function<std::vector<pid_t>()>& applicationPids,
    const std::function<bool(platform::WindowNumber)>& onThisDesktop,
    const std::function<bool(const std::vector<platform::WindowNumber>&)>& enough) {
  if (start && !start->broughtForward) {
    auto own = placeableWindows(windows, start, {}, onThisDesktop);
    if (enough(own.windows)) return own;
  }
  return placeableWindows(windows, start, applicationPids(), onThisDesktop);
}

std::optional<platform::WindowNumber> launchedWindowToArrange(
    const platform::WindowSystem& windows, const LaunchedWindows& launched, const std::string& identity,
    std::int64_t generation, const std::vector<pid_t>& applicationPids,
    const std::function<bool(platform::WindowNumber)>& onThisDesktop) {
  auto start = launched.startOf(identity, generation);
  if (!start) return std::nullopt;
  for (auto w : placeableWindows(windows, start, applicationPids, onThisDesktop).windows)
    if (windows.kind(w) == platform::WindowKind::standard) return w;
  return platform::WindowNumber{0};
}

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

  // Which waits an arrival may concern: those whose start spawned its process or handed it its
  // startup id; failing that, every wait whose start did not see the window before it began.
  std::vector<std::uint64_t> concerned(const WindowArrival& a) const {
    std::vector<std::uint64_t> exact, possible;
    for (const auto& [id, p] : pending) {
      if (!p.start) {
        possible.push_back(id);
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
    return exact.empty() ? possible : exact;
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
    const int looks = static_cast<int>(bound / lookAgain);
    for (int i = 1; i <= looks; ++i)
      state_->queue.postAfter(lookAgain * i, [weak, id] {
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
