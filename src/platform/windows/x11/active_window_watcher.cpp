/*
 * Turns property changes on the root window into posted callbacks. The first lambda selects
 * PropertyChange events on the root, the second lets through only changes of _NET_ACTIVE_WINDOW,
 * and the third notifies the observers, whose wrappers post to their executor.
 */
#include "platform/windows/x11/active_window_watcher.h"

#include "platform/windows/x11/xcb_event_thread.h"

namespace lw::platform::x11 {

struct X11ActiveWindowWatcher::Impl {
  ObserverList<> changed;
  XcbEventThread events;  // last, so its thread stops before the observers go

  void start() {
    events.start(
        [](XcbConnection& x) {
          std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
          xcb_change_window_attributes(x.conn(), x.root(), XCB_CW_EVENT_MASK, &mask);
        },
        [](XcbConnection& x, const xcb_generic_event_t& ev) {
          // The top bit marks an event sent by a client, so it is masked off: 28 and 156 both read
          // as PropertyNotify.
          return (ev.response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                 reinterpret_cast<const xcb_property_notify_event_t&>(ev).atom == x.ewmh()->_NET_ACTIVE_WINDOW;
        },
        [this] { changed.notify(); });
  }
};

X11ActiveWindowWatcher::X11ActiveWindowWatcher() : impl_(std::make_shared<Impl>()) {}
X11ActiveWindowWatcher::~X11ActiveWindowWatcher() = default;

Subscription X11ActiveWindowWatcher::observeActiveWindow(Executor& main, std::function<void()> callback) {
  // The executor is held by reference, so it must outlive the observer.
  auto sub = impl_->changed.add([&main, callback = std::move(callback)] { main.post(callback); });
  impl_->start();
  return sub;
}

}  // namespace lw::platform::x11
