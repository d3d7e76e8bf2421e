#pragma once
// Hears the active window change (the window manager's _NET_ACTIVE_WINDOW on X11) and calls back
// on the main executor. Apart from WindowSystem so that only the callers that follow focus need it.

#include <functional>

#include "base/executor.h"
#include "base/observers.h"

namespace lw::platform {

class ActiveWindowSource {
 public:
  virtual ~ActiveWindowSource() = default;
  [[nodiscard]] virtual Subscription observeActiveWindow(Executor& main, std::function<void()> callback) = 0;
};

// Tests change the active window themselves and then call `notify`.
class FakeActiveWindowSource final : public ActiveWindowSource {
 public:
  Subscription observeActiveWindow(Executor& main, std::function<void()> callback) override {
    return changed_.add([&main, callback = std::move(callback)] { main.post(callback); });
  }
  void notify() { changed_.notify(); }

 private:
  ObserverList<> changed_;
};

}  // namespace lw::platform
