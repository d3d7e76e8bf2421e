/*
 * Opens one X server connection and answers questions over it: atoms, window properties, the
 * window manager's identity and the monitor layout. Most reads have a blocking form and a split
 * one, where an ask call sends the request and a reply call later waits for it, so several
 * requests can share one round trip. Atom names and the manager's details are cached, each cache
 * under its own mutex. The constructor sets the ready flag last, and the manager and monitor
 * methods return false or empty results without it.
 */
#include "platform/windows/x11/xcb_connection.h"

#include <algorithm>
#include <cstring>

#include "base/utf8.h"

namespace lw::platform::x11 {

namespace {
// Text properties reach the core as UTF-8: ICCCM STRING is Latin-1, anything else is taken as UTF-8
// and mended where it is not.
std::optional<std::string> propertyText(xcb_get_property_reply_t* r) {
  // Type NONE means the window lacks the property. A property of a type other than the one asked
  // for arrives with its real type and no bytes, so with format 8 it yields an empty string, not
  // an absent one.
  if (!r || r->type == XCB_ATOM_NONE || r->format != 8) return std::nullopt;
  std::string_view bytes(static_cast<const char*>(xcb_get_property_value(r)),
                         static_cast<std::size_t>(xcb_get_property_value_length(r)));
  return r->type == XCB_ATOM_STRING ? lw::utf8::fromLatin1(bytes) : lw::utf8::repair(bytes);
}
}  // namespace

XcbConnection::XcbConnection(const char* displayName) {
  // xcb_connect also writes the default screen number, which later picks the root window from the
  // EWMH screen list.
  conn_ = xcb_connect(displayName, &screen_);
  if (!conn_ || xcb_connection_has_error(conn_)) return;
  ewmhReady_ = xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(conn_, &ewmh_), nullptr) != 0;
  if (!ewmhReady_) return;
  root_ = ewmh_.screens[screen_]->root;
  Reply<xcb_randr_query_version_reply_t> version(
      xcb_randr_query_version_reply(conn_, xcb_randr_query_version(conn_, 1, 5), nullptr));
  // Monitor queries arrived in RandR 1.5, so 1.4 gives false, while 1.5 and 2.0 give true.
  randr_ = version && (version->major_version > 1 || version->minor_version >= 5);
  ok_ = true;
}

XcbConnection::~XcbConnection() {
  // Wiping frees tables that only a successful EWMH setup fills, while a connection in an error
  // state must still be disconnected.
  if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
  if (conn_) xcb_disconnect(conn_);
}

bool XcbConnection::hasEwmhWindowManager() {
  if (!ok_) return false;
  xcb_window_t check = 0;
  if (!xcb_ewmh_get_supporting_wm_check_reply(&ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, root_), &check,
                                              nullptr) ||
      check == 0)
    return false;
  // A stale property outlives its manager; the check window naming itself proves it is alive.
  xcb_window_t self = 0;
  if (!xcb_ewmh_get_supporting_wm_check_reply(&ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, check), &self, nullptr))
    return false;
  return self == check;
}

// Creates the atom if the server has none by that name. The lock is held across the round trip, so
// other callers wait; a failed lookup returns NONE and is not cached, so the next call asks again.
xcb_atom_t XcbConnection::atom(const std::string& name) {
  std::lock_guard lock(atomsMutex_);
  if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
  Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
      conn_, xcb_intern_atom(conn_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
  xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  if (a != XCB_ATOM_NONE) atoms_[name] = a;
  return a;
}

// The lock is dropped while the server answers, so two threads may both ask for the same atom;
// they then store the same text.
std::optional<std::string> XcbConnection::atomName(xcb_atom_t a) {
  {
    std::lock_guard lock(atomsMutex_);
    if (auto it = atomNames_.find(a); it != atomNames_.end()) return it->second;
  }
  Reply<xcb_get_atom_name_reply_t> r(xcb_get_atom_name_reply(conn_, xcb_get_atom_name(conn_, a), nullptr));
  if (!r) return std::nullopt;
  std::string name(xcb_get_atom_name_name(r.get()), static_cast<std::size_t>(xcb_get_atom_name_name_length(r.get())));
  // An atom names the same text for the server's lifetime.
  std::lock_guard lock(atomsMutex_);
  atomNames_[a] = name;
  return name;
}

std::optional<std::vector<std::uint32_t>> XcbConnection::cardinals(xcb_window_t w, xcb_atom_t property,
                                                                   xcb_atom_t type) {
  // The length limit counts 4-byte units: at most 1024 values are read, and the rest of a longer
  // property is left out.
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, w, property, type, 0, 1024), nullptr));
  if (!r || r->type == XCB_ATOM_NONE || r->format != 32) return std::nullopt;
  auto* data = static_cast<std::uint32_t*>(xcb_get_property_value(r.get()));
  // The value length is in bytes here, so 12 bytes make 3 values.
  int n = xcb_get_property_value_length(r.get()) / 4;
  return std::vector<std::uint32_t>(data, data + n);
}

std::optional<std::string> XcbConnection::text(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
  // 4096 units of 4 bytes cap the text at 16384 bytes.
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, w, property, type, 0, 4096), nullptr));
  return propertyText(r.get());
}

// Only queues the request. Hand the cookie once to cardinalsReply or textReply, according to the
// property's format.
xcb_get_property_cookie_t XcbConnection::askProperty(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                                     std::uint32_t words) {
  return xcb_get_property(conn_, 0, w, property, type, 0, words);
}

std::optional<std::vector<std::uint32_t>> XcbConnection::cardinalsReply(xcb_get_property_cookie_t cookie) {
  Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(conn_, cookie, nullptr));
  if (!r || r->type == XCB_ATOM_NONE || r->format != 32) return std::nullopt;
  auto* data = static_cast<std::uint32_t*>(xcb_get_property_value(r.get()));
  int n = xcb_get_property_value_length(r.get()) / 4;
  return std::vector<std::uint32_t>(data, data + n);
}

std::optional<std::string> XcbConnection::textReply(xcb_get_property_cookie_t cookie) {
  Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(conn_, cookie, nullptr));
  return propertyText(r.get());
}

// Refreshes the cached manager details; the caller must hold managerMutex_. Each call costs one
// round trip for the check window, but the feature list and name are read again only when that
// window changes.
void XcbConnection::readManager() {
  xcb_window_t check = 0;
  if (!xcb_ewmh_get_supporting_wm_check_reply(&ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, root_), &check, nullptr))
    check = 0;
  // Zero is never treated as a match, so without a manager the cached details are cleared.
  if (check == managerCheck_ && check != 0) return;
  managerCheck_ = check;
  supported_.clear();
  managerName_.clear();
  if (check == 0) return;
  // Both requests go out before either reply is awaited, which saves a round trip.
  auto supported = askProperty(root_, ewmh_._NET_SUPPORTED, XCB_ATOM_ATOM, 4096);
  auto name = askProperty(check, ewmh_._NET_WM_NAME, XCB_ATOM_ANY);
  supported_ = cardinalsReply(supported).value_or(std::vector<std::uint32_t>{});
  // Trailing NUL bytes are stripped so that the name compares equal to plain text.
  managerName_ = textReply(name).value_or("");
  while (!managerName_.empty() && managerName_.back() == '\0') managerName_.pop_back();
}

bool XcbConnection::supports(xcb_atom_t a) {
  if (!ok_) return false;
  std::lock_guard lock(managerMutex_);
  readManager();
  return std::find(supported_.begin(), supported_.end(), a) != supported_.end();
}

std::string XcbConnection::windowManagerName() {
  if (!ok_) return {};
  std::lock_guard lock(managerMutex_);
  readManager();
  return managerName_;
}

// An unsent request is still valid input for monitorsReply, which then reports the whole screen as
// one primary monitor.
XcbConnection::MonitorsRequest XcbConnection::askMonitors() {
  MonitorsRequest out;
  if (!ok_ || !randr_) return out;
  out.sent = true;
  // The final 1 asks for active monitors only.
  out.cookie = xcb_randr_get_monitors(conn_, root_, 1);
  return out;
}

std::vector<XcbConnection::Monitor> XcbConnection::monitorsReply(MonitorsRequest request) {
  std::vector<Monitor> out;
  if (!ok_) return out;
  if (!request.sent) {
    auto* s = ewmh_.screens[screen_];
    out.push_back({"screen", true, Rect(0, 0, s->width_in_pixels, s->height_in_pixels), {}});
    return out;
  }
  Reply<xcb_randr_get_monitors_reply_t> r(xcb_randr_get_monitors_reply(conn_, request.cookie, nullptr));
  // A failed query gives an empty list, not the whole-screen fallback.
  if (!r) return out;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
    Monitor m;
    m.name = atomName(it.data->name).value_or("");
    m.primary = it.data->primary != 0;
    m.rootFrame = Rect(it.data->x, it.data->y, it.data->width, it.data->height);
    auto* outputs = xcb_randr_monitor_info_outputs(it.data);
    // The outputs lie inside the reply buffer, which is freed on return, so they are copied.
    m.outputs.assign(outputs, outputs + xcb_randr_monitor_info_outputs_length(it.data));
    out.push_back(std::move(m));
  }
  return out;
}

std::vector<XcbConnection::Monitor> XcbConnection::monitors() { return monitorsReply(askMonitors()); }

// Returns 0 for an empty list too, so callers must check for that before indexing.
std::size_t XcbConnection::primaryIndex(const std::vector<Monitor>& list) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].primary) return i;
  // No primary set (Xvfb, some sessions): the server's order is not stable, the geometry is.
  std::size_t best = 0;
  for (std::size_t i = 1; i < list.size(); ++i) {
    const auto& a = list[i].rootFrame.origin;
    const auto& b = list[best].rootFrame.origin;
    // Topmost wins, then leftmost: origins (0,1080), (1920,0), (0,0) pick index 2. At equal
    // origins, a monitor with outputs beats one without.
    if (a.y < b.y || (a.y == b.y && a.x < b.x) || (a == b && !list[i].outputs.empty() && list[best].outputs.empty()))
      best = i;
  }
  return best;
}

Point XcbConnection::primaryOrigin() { return primaryOriginReply(askMonitors()); }

Point XcbConnection::primaryOriginReply(MonitorsRequest request) {
  auto list = monitorsReply(request);
  // With no monitors the origin falls back to a default Point.
  if (list.empty()) return {};
  return list[primaryIndex(list)].rootFrame.origin;
}

void XcbConnection::sync() {
  // The server handles a connection's requests in order, so once this reply arrives, everything
  // sent earlier has been processed. The focus value itself is discarded.
  Reply<xcb_get_input_focus_reply_t> r(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
}

}  // namespace lw::platform::x11
