#pragma once
// Reads the events of an X connection of its own on a thread of its own, until it is destroyed or
// the connection breaks. The thread connects, so the caller never waits on the server, and the
// events do not mix with the replies other threads wait for on a shared connection.

#include <functional>
#include <mutex>
#include <thread>

#include "platform/windows/x11/xcb_connection.h"

namespace lw::platform::x11 {

class XcbEventThread {
 public:
  XcbEventThread() = default;
  ~XcbEventThread();  // wakes the thread and joins it
  XcbEventThread(const XcbEventThread&) = delete;
  XcbEventThread& operator=(const XcbEventThread&) = delete;

  // Starts the thread once; later calls do nothing. `select` asks the new connection for its
  // events; `wanted` looks at each event, and `onWanted` runs once after every batch of events
  // in which it found one. `started`, when given, runs on the thread once the selection is sent,
  // or with false when the thread could not connect.
  void start(std::function<void(XcbConnection&)> select,
             std::function<bool(XcbConnection&, const xcb_generic_event_t&)> wanted, std::function<void()> onWanted,
             std::function<void(bool connected)> started = {});

 private:
  std::mutex mutex_;
  std::thread thread_;
  int wake_[2] = {-1, -1};
};

}  // namespace lw::platform::x11
