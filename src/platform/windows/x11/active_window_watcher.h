#pragma once
// The active window on X11: root PropertyNotify of _NET_ACTIVE_WINDOW, heard on a connection and a
// thread of its own (started with the first observer), each change posted to the main executor.

#include <memory>

#include "platform/windows/active_window_source.h"

namespace lw::platform::x11 {

class X11ActiveWindowWatcher final : public ActiveWindowSource {
 public:
  X11ActiveWindowWatcher();
  ~X11ActiveWindowWatcher() override;
  Subscription observeActiveWindow(Executor& main, std::function<void()> callback) override;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lw::platform::x11
