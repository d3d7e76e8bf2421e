#pragma once
// Tells when the machine woke from sleep. Callbacks run on the main thread.

#include <functional>

#include "base/observers.h"

namespace lw {

class WakeNotifier {
 public:
  virtual ~WakeNotifier() = default;
  [[nodiscard]] virtual Subscription observeWake(std::function<void()> callback) = 0;
};

// Wakes when the test says so.
class FakeWakeNotifier final : public WakeNotifier {
 public:
  Subscription observeWake(std::function<void()> callback) override { return observers_.add(std::move(callback)); }
  void wake() { observers_.notify(); }
  std::size_t observerCount() const { return observers_.size(); }

 private:
  ObserverList<> observers_;
};

}  // namespace lw
