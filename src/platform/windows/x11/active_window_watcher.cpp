#include "platform/windows/x11/active_window_watcher.h"

#include <poll.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "platform/windows/x11/xcb_connection.h"

namespace lw::platform::x11 {

struct X11ActiveWindowWatcher::Impl {
  ObserverList<> changed;
  std::mutex mutex;
  std::thread thread;
  int wakePipe[2] = {-1, -1};

  ~Impl() {
    if (thread.joinable()) {
      [[maybe_unused]] auto n = ::write(wakePipe[1], "x", 1);
      thread.join();
    }
    for (int fd : wakePipe)
      if (fd >= 0) ::close(fd);
  }

  void start() {
    std::lock_guard lock(mutex);
    if (thread.joinable() || ::pipe(wakePipe) != 0) return;
    thread = std::thread([this] {
      XcbConnection events;
      if (!events.ok()) return;
      std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
      xcb_change_window_attributes(events.conn(), events.root(), XCB_CW_EVENT_MASK, &mask);
      events.flush();
      xcb_atom_t active = events.ewmh()->_NET_ACTIVE_WINDOW;
      pollfd fds[2] = {{xcb_get_file_descriptor(events.conn()), POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
      for (;;) {
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        bool notify = false;
        while (auto* ev = xcb_poll_for_event(events.conn())) {
          Reply<xcb_generic_event_t> owned(ev);
          if ((ev->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
            notify |= reinterpret_cast<xcb_property_notify_event_t*>(ev)->atom == active;
        }
        if (xcb_connection_has_error(events.conn())) return;
        if (notify) changed.notify();
      }
    });
  }
};

X11ActiveWindowWatcher::X11ActiveWindowWatcher() : impl_(std::make_shared<Impl>()) {}
X11ActiveWindowWatcher::~X11ActiveWindowWatcher() = default;

Subscription X11ActiveWindowWatcher::observeActiveWindow(Executor& main, std::function<void()> callback) {
  auto sub = impl_->changed.add([&main, callback = std::move(callback)] { main.post(callback); });
  impl_->start();
  return sub;
}

}  // namespace lw::platform::x11
