#pragma once
// Window arrivals on X11, heard on a connection and a thread of its own: the root's
// _NET_CLIENT_LIST names the windows the manager took in; each new one is watched for its
// MapNotify and, once mapped, for changes of WM_CLASS, _NET_WM_PID, _NET_STARTUP_ID and
// _NET_WM_DESKTOP while it stays managed (also while the manager keeps it unmapped on another
// Desktop). The windows mapped when it starts listening come as its first batch.

#include <memory>

#include "platform/windows/window_arrivals.h"

namespace lw::platform::x11 {

class X11WindowArrivalWatcher final : public WindowArrivalSource {
 public:
  X11WindowArrivalWatcher();
  ~X11WindowArrivalWatcher() override;
  // The first observer starts the thread.
  Subscription observeArrivals(std::function<void(const std::vector<WindowArrival>&)> callback) override;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lw::platform::x11
