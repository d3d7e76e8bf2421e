/*
 * Defines and deletes RandR monitors over the object's own X connection by filling raw request
 * bodies. add and remove lay out the bytes and hand them to sendRandrRequest, which waits for the
 * server's answer. A monitor that was accepted is kept by its name atom in added_, which the
 * destructor walks backwards before it disconnects. clearUserMonitors works from the server's list
 * instead, so it also reaches monitors this object did not add.
 */
#include "support/randr_monitors.h"

#include <sys/uio.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lw::testing {

namespace {
constexpr std::uint8_t kSetMonitor = 43;
constexpr std::uint8_t kDeleteMonitor = 44;

// libxcb's own SetMonitor wrapper miscounts the request length, so requests are built by hand.
bool sendRandrRequest(xcb_connection_t* conn, std::uint8_t opcode, std::uint8_t* body, std::size_t length) {
  body[1] = opcode;
  iovec parts[3];
  // libxcb uses the two entries before the vector it is given for itself, so the body sits in
  // parts[2] and parts + 2 is passed. It also fills in the header's major opcode and length: a
  // 36-byte body goes out as 9 four-byte units.
  parts[2].iov_base = body;
  parts[2].iov_len = length;
  xcb_protocol_request_t req = {1, &xcb_randr_id, opcode, 1};
  xcb_void_cookie_t cookie = {xcb_send_request(conn, XCB_REQUEST_CHECKED, parts + 2, &req)};
  // Blocks until the server has processed the request; as a checked request, its error comes back
  // here and not in the event queue.
  auto* error = xcb_request_check(conn, cookie);
  if (error) std::fprintf(stderr, "RandR request %d failed: error %d\n", opcode, error->error_code);
  bool ok = error == nullptr;
  std::free(error);
  return ok;
}

std::uint32_t internAtom(xcb_connection_t* conn, const std::string& name) {
  auto* reply = xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, name.size(), name.c_str()), nullptr);
  std::uint32_t atom = reply ? reply->atom : 0;
  std::free(reply);
  return atom;
}
}  // namespace

RandrMonitors::RandrMonitors() {
  conn_ = xcb_connect(nullptr, nullptr);
  root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
  // Monitors came with RandR 1.5, so that version is announced; the reply is only freed.
  std::free(xcb_randr_query_version_reply(conn_, xcb_randr_query_version(conn_, 1, 5), nullptr));
}

RandrMonitors::~RandrMonitors() {
  for (auto it = added_.rbegin(); it != added_.rend(); ++it) remove(*it);
  xcb_disconnect(conn_);
}

bool RandrMonitors::add(const std::string& name, const Rect& frame, bool primary, bool takeOutput) {
  std::uint32_t output = 0;
  if (takeOutput) {
    auto* res = xcb_randr_get_screen_resources_current_reply(
        conn_, xcb_randr_get_screen_resources_current(conn_, root_), nullptr);
    if (res && xcb_randr_get_screen_resources_current_outputs_length(res) > 0)
      output = xcb_randr_get_screen_resources_current_outputs(res)[0];
    std::free(res);
    if (output == 0) return false;
  }
  std::uint32_t atom = internAtom(conn_, name);
  // Bytes 0 to 3 are the request header. Byte 13, the automatic flag, stays 0, which is how
  // clearUserMonitors recognises the monitor later.
  std::uint8_t buf[36] = {};
  std::uint32_t wmm = 254, hmm = 286;
  std::uint16_t outputs = output ? 1 : 0;
  auto x = static_cast<std::int16_t>(frame.origin.x), y = static_cast<std::int16_t>(frame.origin.y);
  auto w = static_cast<std::uint16_t>(frame.size.width), h = static_cast<std::uint16_t>(frame.size.height);
  std::memcpy(buf + 4, &root_, 4);
  std::memcpy(buf + 8, &atom, 4);
  buf[12] = primary ? 1 : 0;
  std::memcpy(buf + 14, &outputs, 2);
  std::memcpy(buf + 16, &x, 2);
  std::memcpy(buf + 18, &y, 2);
  std::memcpy(buf + 20, &w, 2);
  std::memcpy(buf + 22, &h, 2);
  std::memcpy(buf + 24, &wmm, 4);
  std::memcpy(buf + 28, &hmm, 4);
  std::memcpy(buf + 32, &output, 4);
  // The output id is a trailing list of no or one entry, so the length must agree with the count
  // at byte 14: 32 bytes for 0, 36 for 1.
  if (!sendRandrRequest(conn_, kSetMonitor, buf, output ? 36 : 32)) return false;
  added_.push_back(atom);
  return true;
}

void RandrMonitors::clearUserMonitors() {
  auto* reply = xcb_randr_get_monitors_reply(conn_, xcb_randr_get_monitors(conn_, root_, 0), nullptr);
  if (!reply) return;
  // The iterator points into the reply, so the names are copied out before it is freed.
  std::vector<xcb_atom_t> names;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it))
    if (!it.data->automatic) names.push_back(it.data->name);
  std::free(reply);
  for (auto name : names) remove(name);
}

void RandrMonitors::remove(std::uint32_t nameAtom) {
  // The screen's own monitor comes back once a monitor that took its output lets go of it.
  std::uint8_t buf[12] = {};
  std::memcpy(buf + 4, &root_, 4);
  std::memcpy(buf + 8, &nameAtom, 4);
  sendRandrRequest(conn_, kDeleteMonitor, buf, sizeof buf);
}

}  // namespace lw::testing
