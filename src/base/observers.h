/*
 * Couples a callback list with move-only tokens. add() stores a callback under a fresh id and
 * returns a Subscription that erases that id; notify() calls a snapshot of the list. Tokens refer
 * to the shared state weakly, so one may outlive its list and then cancels nothing.
 */
#pragma once
// A list of callbacks with removal by token: the token removes its callback when destroyed.
// Callbacks run on the notifying thread, outside the list's lock, so they may add or remove observers.

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace lw {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  // A moved-from std::function has an unspecified value, so the source is set to null explicitly;
  // otherwise both tokens might cancel.
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    // Emptied before the call, so a nested or repeated cancel() does nothing.
    if (cancel_) std::exchange(cancel_, nullptr)();
  }
  bool active() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

template <class... Args>
class ObserverList {
 public:
  using Callback = std::function<void(Args...)>;

  ObserverList() : state_(std::make_shared<State>()) {}

  [[nodiscard]] Subscription add(Callback callback) {
    std::lock_guard lock(state_->mutex);
    auto id = ++state_->nextId;
    state_->entries.push_back({id, std::make_shared<Callback>(std::move(callback))});
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) {
        std::lock_guard lock(s->mutex);
        std::erase_if(s->entries, [id](const auto& e) { return e.first == id; });
      }
    });
  }

  void notify(Args... args) const {
    // The snapshot shares ownership of the callbacks: one removed during this round still runs in
    // it, and one added waits for the next notify().
    std::vector<std::shared_ptr<Callback>> callbacks;
    {
      std::lock_guard lock(state_->mutex);
      for (const auto& e : state_->entries) callbacks.push_back(e.second);
    }
    for (const auto& cb : callbacks) (*cb)(args...);
  }

  std::size_t size() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries.size();
  }

 private:
  struct State {
    std::mutex mutex;
    std::uint64_t nextId = 0;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Callback>>> entries;
  };
  std::shared_ptr<State> state_;
};

}  // namespace lw
