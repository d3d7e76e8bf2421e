/*
 * Owns an X selection and serves its text from a background thread. The constructor creates the
 * window, claims the selection and then starts the thread, which answers requests until a private
 * client message tells it to stop. The destructor sends that message, joins the thread and only
 * then closes the connection the thread was using. The text and atoms are set before the thread
 * starts and stay unchanged, so only the answer counter needs to be atomic.
 */
#include "support/x_selection_owner.h"

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace lw::testing {

namespace {

xcb_atom_t intern(xcb_connection_t* conn, const char* name) {
  auto* reply = xcb_intern_atom_reply(
      conn, xcb_intern_atom(conn, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

struct XSelectionOwner::Impl {
  xcb_connection_t* conn = nullptr;
  xcb_window_t window = 0;
  xcb_atom_t selection = XCB_ATOM_NONE;
  xcb_atom_t targets = XCB_ATOM_NONE;
  xcb_atom_t utf8 = XCB_ATOM_NONE;
  xcb_atom_t stop = XCB_ATOM_NONE;
  std::string text;
  bool owns = false;
  std::atomic<int> answered{0};
  std::thread thread;

  void answer(const xcb_selection_request_event_t& request) {
    // Older clients may leave the property empty; by convention the target's name then serves as
    // the property.
    xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    if (request.target == targets) {
      const xcb_atom_t offered[] = {targets, utf8, XCB_ATOM_STRING};
      xcb_change_property(conn, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 3, offered);
    } else if (request.target == utf8 || request.target == XCB_ATOM_STRING) {
      xcb_change_property(conn, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                          static_cast<std::uint32_t>(text.size()), text.data());
    } else {
      property = XCB_ATOM_NONE;  // refused
    }
    // Sent after the property is written, because the requestor reads the property once this
    // arrives. An empty property tells it the conversion was refused.
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(conn, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(conn);
    // Refused requests count as well.
    ++answered;
  }

  void run() {
    // The wait returns null when the connection breaks, which also ends the thread.
    while (xcb_generic_event_t* event = xcb_wait_for_event(conn)) {
      // The top bit marks events made with SendEvent. The stop message is one: 33 arrives as 161,
      // and would not match without the mask.
      const auto type = event->response_type & 0x7F;
      bool done = false;
      if (type == XCB_SELECTION_REQUEST) {
        answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
      } else if (type == XCB_CLIENT_MESSAGE) {
        done = reinterpret_cast<xcb_client_message_event_t*>(event)->type == stop;
      }
      std::free(event);
      if (done) return;
    }
  }
};

XSelectionOwner::XSelectionOwner(const std::string& selection, std::string text) : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.text = std::move(text);
  int screenNumber = 0;
  d.conn = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(d.conn)) return;
  auto it = xcb_setup_roots_iterator(xcb_get_setup(d.conn));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
  d.window = xcb_generate_id(d.conn);
  // An unmapped input-only window is enough to own a selection and receive events.
  xcb_create_window(d.conn, XCB_COPY_FROM_PARENT, d.window, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  d.selection = intern(d.conn, selection.c_str());
  d.targets = intern(d.conn, "TARGETS");
  d.utf8 = intern(d.conn, "UTF8_STRING");
  d.stop = intern(d.conn, "_LARCHWISE_TEST_STOP");
  xcb_set_selection_owner(d.conn, d.window, d.selection, XCB_CURRENT_TIME);
  // Asking back confirms the claim, since setting the owner gives no reply.
  auto* owner = xcb_get_selection_owner_reply(d.conn, xcb_get_selection_owner(d.conn, d.selection), nullptr);
  d.owns = owner && owner->owner == d.window;
  std::free(owner);
  // The reference stays valid because Impl lives on the heap and the destructor joins before
  // freeing it.
  d.thread = std::thread([&d] { d.run(); });
}

XSelectionOwner::~XSelectionOwner() {
  Impl& d = *impl_;
  // No thread was started if the connection failed.
  if (d.thread.joinable()) {
    xcb_client_message_event_t stop{};
    stop.response_type = XCB_CLIENT_MESSAGE;
    stop.format = 32;
    stop.window = d.window;
    stop.type = d.stop;
    // With an empty event mask the event goes to the client that created the window, here this
    // object itself, and wakes its waiting thread.
    xcb_send_event(d.conn, 0, d.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&stop));
    xcb_flush(d.conn);
    d.thread.join();
  }
  if (d.conn) xcb_disconnect(d.conn);
}

bool XSelectionOwner::ok() const { return impl_->owns; }
int XSelectionOwner::answered() const { return impl_->answered; }

}  // namespace lw::testing
