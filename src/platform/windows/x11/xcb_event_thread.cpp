/*
 * Runs one background thread that owns its own connection and sleeps in poll on two descriptors:
 * the X socket and the read end of a pipe. Socket activity drains the queued events through
 * `wanted` and may end in `onWanted`; pipe activity ends the thread. The destructor writes to the
 * pipe, joins, and only then closes both ends, because the thread still polls them until it
 * returns.
 */
#include "platform/windows/x11/xcb_event_thread.h"

#include <poll.h>
#include <unistd.h>

namespace lw::platform::x11 {

XcbEventThread::~XcbEventThread() {
  if (thread_.joinable()) {
    [[maybe_unused]] auto n = ::write(wake_[1], "x", 1);
    thread_.join();
  }
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
}

void XcbEventThread::start(std::function<void(XcbConnection&)> select,
                           std::function<bool(XcbConnection&, const xcb_generic_event_t&)> wanted,
                           std::function<void()> onWanted, std::function<void(bool connected)> started) {
  // The thread stays joinable after its loop has ended, so a broken connection is not restarted by
  // another call.
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  if (::pipe(wake_) != 0) {
    if (started) started(false);
    return;
  }
  thread_ = std::thread([this, select = std::move(select), wanted = std::move(wanted), onWanted = std::move(onWanted),
                         started = std::move(started)] {
    XcbConnection events;
    if (!events.ok()) {
      if (started) started(false);
      return;
    }
    select(events);
    events.flush();
    if (started) started(true);
    pollfd fds[2] = {{xcb_get_file_descriptor(events.conn()), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      bool found = false;
      // Empties the queue before polling again, since events already read into memory no longer
      // make the socket readable. Three wanted events in one batch give one `onWanted`.
      while (auto* ev = xcb_poll_for_event(events.conn())) {
        Reply<xcb_generic_event_t> owned(ev);
        found |= wanted(events, *ev);
      }
      if (xcb_connection_has_error(events.conn())) return;
      if (found) onWanted();
    }
  });
}

}  // namespace lw::platform::x11
