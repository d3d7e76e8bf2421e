/*
 * Builds the list of monitors from the X server and signals when that list may have changed.
 * displays() moves the primary monitor to the front, gathers EDIDs, client struts and the
 * manager's work area, and turns root coordinates into frames relative to the primary. Its queries
 * use the connection held in Impl, while change events come through an XcbEventThread that is
 * started by observeChanges. No list is kept between calls, so an observer has to call displays()
 * again to see the new state.
 */
#include "platform/displays/x11/randr_display_source.h"

#include <algorithm>
#include <optional>

#include "platform/windows/x11/client_lists.h"
#include "platform/windows/x11/xcb_connection.h"
#include "platform/windows/x11/xcb_event_thread.h"

namespace lw::platform::x11 {

namespace {

std::string readEdid(XcbConnection& x, xcb_randr_output_t output) {
  xcb_atom_t edidAtom = x.atom("EDID");
  if (edidAtom == XCB_ATOM_NONE) return {};
  // The length is counted in 32-bit units, so 256 asks for up to 1024 bytes, room for eight
  // 128-byte EDID blocks.
  Reply<xcb_randr_get_output_property_reply_t> r(xcb_randr_get_output_property_reply(
      x.conn(), xcb_randr_get_output_property(x.conn(), output, edidAtom, XCB_ATOM_ANY, 0, 256, 0, 0), nullptr));
  // A property the output does not have comes back with format 0, so it also ends here as an empty
  // EDID.
  if (!r || r->format != 8) return {};
  auto* data = xcb_randr_get_output_property_data(r.get());
  return std::string(reinterpret_cast<const char*>(data),
                     static_cast<std::size_t>(xcb_randr_get_output_property_data_length(r.get())));
}

// The product name from the EDID's monitor-name descriptor (tag 0xFC), when it has one.
std::string edidName(const std::string& edid) {
  if (edid.size() < 128) return {};
  // The base block holds four 18-byte descriptors, at offsets 54, 72, 90 and 108; the last one
  // ends at 126, before the extension count and checksum.
  for (std::size_t d = 54; d + 18 <= 126; d += 18) {
    const auto* p = reinterpret_cast<const unsigned char*>(edid.data() + d);
    // Two leading zero bytes set a text descriptor apart from a detailed timing, which has its
    // nonzero pixel clock there. The text is the 13 bytes from offset 5, ended by a newline when
    // shorter and padded with spaces.
    if (p[0] == 0 && p[1] == 0 && p[3] == 0xFC) {
      std::string name(reinterpret_cast<const char*>(p + 5), 13);
      auto end = name.find_first_of("\n");
      if (end != std::string::npos) name.resize(end);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      return name;
    }
  }
  return {};
}

struct Strut {
  Rect reserved;  // root coordinates
  enum Side { left, right, top, bottom } side;
};

std::vector<Strut> struts(XcbConnection& x) {
  std::vector<Strut> out;
  auto* e = x.ewmh();
  auto windows = ClientLists::read(x).managed();
  auto* screen = e->screens[x.screenNumber()];
  double rootW = screen->width_in_pixels, rootH = screen->height_in_pixels;
  // Both struts of every client are asked for before the first reply is read: one round trip,
  // however many windows there are.
  std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
  cookies.reserve(windows.size());
  for (auto w : windows)
    cookies.emplace_back(x.askProperty(w, e->_NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 12),
                         x.askProperty(w, e->_NET_WM_STRUT, XCB_ATOM_CARDINAL, 4));
  for (auto& [partialCookie, plainCookie] : cookies) {
    // Both replies are taken even when the partial strut is enough, because every request sent
    // above has a reply to collect.
    auto v = x.cardinalsReply(partialCookie);
    auto plain = x.cardinalsReply(plainCookie);
    if (!v || v->size() < 12) {
      if (!plain || plain->size() < 4) continue;
      // A plain strut spans its whole edge.
      v = std::vector<std::uint32_t>{(*plain)[0], (*plain)[1],
                                     (*plain)[2], (*plain)[3],
                                     0,           static_cast<std::uint32_t>(rootH),
                                     0,           static_cast<std::uint32_t>(rootH),
                                     0,           static_cast<std::uint32_t>(rootW),
                                     0,           static_cast<std::uint32_t>(rootW)};
    }
    // The first four values are the depths at left, right, top and bottom; after them come start
    // and end pairs along each edge, in the same order.
    const auto& s = *v;
    // The end coordinate is inclusive, hence the + 1: depth 48 with the range 0 to 1079 gives a 48
    // by 1080 rect. Converting to double first keeps the unsigned subtraction from wrapping when
    // the end is below the start.
    if (s[0]) out.push_back({Rect(0, s[4], s[0], double(s[5]) - s[4] + 1), Strut::left});
    if (s[1]) out.push_back({Rect(rootW - s[1], s[6], s[1], double(s[7]) - s[6] + 1), Strut::right});
    if (s[2]) out.push_back({Rect(s[8], 0, double(s[9]) - s[8] + 1, s[2]), Strut::top});
    if (s[3]) out.push_back({Rect(s[10], rootH - s[3], double(s[11]) - s[10] + 1, s[3]), Strut::bottom});
  }
  return out;
}

// Each strut moves only the edge of its own side, and the deepest one wins instead of the depths
// adding up: left struts of 48 and 64 on a monitor at x 0 give x0 = 64.
Rect visibleArea(const Rect& monitor, const std::vector<Strut>& reserved) {
  double x0 = monitor.minX(), y0 = monitor.minY(), x1 = monitor.maxX(), y1 = monitor.maxY();
  for (const auto& s : reserved) {
    if (!s.reserved.intersects(monitor)) continue;
    switch (s.side) {
      case Strut::left:
        x0 = std::max(x0, s.reserved.maxX());
        break;
      case Strut::right:
        x1 = std::min(x1, s.reserved.minX());
        break;
      case Strut::top:
        y0 = std::max(y0, s.reserved.maxY());
        break;
      case Strut::bottom:
        y1 = std::min(y1, s.reserved.minY());
        break;
    }
  }
  // Struts are measured from the root's edge, so a left strut of 1968 for a panel on a monitor at
  // x 1920 can also cross the monitor spanning 0 to 1920 and push x0 past x1. Such a monitor keeps
  // its full frame instead of an empty or negative one.
  if (x1 <= x0 || y1 <= y0) return monitor;
  return {x0, y0, x1 - x0, y1 - y0};
}

// The manager's work area of the current desktop (root coordinates). A manager's own taskbar is
// not a client with a strut, so only this says where it sits.
std::optional<Rect> workArea(XcbConnection& x) {
  auto* e = x.ewmh();
  // Each desktop has four values (x, y, width, height), so this asks for up to 64 desktops.
  auto area = x.askProperty(x.root(), e->_NET_WORKAREA, XCB_ATOM_CARDINAL, 4 * 64);
  auto current = x.askProperty(x.root(), e->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
  auto v = x.cardinalsReply(area);
  auto d = x.cardinalsReply(current);
  std::size_t desktop = d && !d->empty() ? (*d)[0] : 0;
  // Desktop 2 needs 12 values, for example. A shorter list gives no area, and boundedBy then
  // leaves the strut-based frame alone.
  if (!v || v->size() < 4 * (desktop + 1)) return std::nullopt;
  const auto* a = v->data() + 4 * desktop;
  if (a[2] == 0 || a[3] == 0) return std::nullopt;
  // The position travels as unsigned cardinals; the casts bring back negative coordinates.
  return Rect(static_cast<std::int32_t>(a[0]), static_cast<std::int32_t>(a[1]), a[2], a[3]);
}

// An area that misses this monitor altogether, such as one covering only another monitor, is
// ignored; intersecting with it would leave no visible frame.
Rect boundedBy(const Rect& visible, const std::optional<Rect>& area) {
  if (!area || !visible.intersects(*area)) return visible;
  return visible.intersection(*area);
}

}  // namespace

struct RandrDisplaySource::Impl {
  std::shared_ptr<XcbConnection> x;
  ObserverList<> changed;
  XcbEventThread watcher;  // last, so its thread stops before the observers go

  void startWatching() {
    watcher.start(
        [](XcbConnection& x) {
          if (x.hasRandr())
            xcb_randr_select_input(x.conn(), x.root(),
                                   XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE);
          // The work area is a property of the root window, so property events are needed besides
          // the RandR ones to notice a panel changing it.
          std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
          xcb_change_window_attributes(x.conn(), x.root(), XCB_CW_EVENT_MASK, &mask);
        },
        [](XcbConnection& x, const xcb_generic_event_t& ev) {
          // The top bit marks events sent by another client, so it is masked off before the type
          // is compared.
          auto type = ev.response_type & 0x7F;
          if (type == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<const xcb_property_notify_event_t&>(ev).atom == x.ewmh()->_NET_WORKAREA;
          // Type 0 is an X error, not an event, and must not count as a change.
          return type != 0;  // a RandR notification
        },
        [this] { changed.notify(); });
  }
};

RandrDisplaySource::RandrDisplaySource() : RandrDisplaySource(std::make_shared<XcbConnection>()) {}

RandrDisplaySource::RandrDisplaySource(std::shared_ptr<XcbConnection> connection) : impl_(std::make_shared<Impl>()) {
  impl_->x = std::move(connection);
}

RandrDisplaySource::~RandrDisplaySource() = default;

std::vector<Display> RandrDisplaySource::displays() const {
  auto& x = *impl_->x;
  std::vector<Display> out;
  if (!x.ok()) return out;
  auto monitors = x.monitors();
  if (monitors.empty()) return out;
  auto primary = monitors.begin() + static_cast<std::ptrdiff_t>(XcbConnection::primaryIndex(monitors));
  // Rotating instead of swapping keeps the others in server order: A, B, C with C primary becomes
  // C, A, B. Everything below relies on front() being the primary.
  std::rotate(monitors.begin(), primary, primary + 1);
  auto reserved = struts(x);
  auto area = workArea(x);
  Point origin = monitors.front().rootFrame.origin;
  double primaryHeight = monitors.front().rootFrame.size.height;
  std::vector<MonitorEdid> edids;
  for (const auto& m : monitors)
    edids.push_back({m.outputs.empty() ? std::string() : readEdid(x, m.outputs.front()), m.name});
  auto identities = displayIdentities(edids);
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const auto& m = monitors[i];
    Display d;
    const std::string& edid = edids[i].edid;
    d.identity = identities[i];
    d.name = edidName(edid);
    if (d.name.empty()) d.name = m.name;
    // A monitor without an output takes the atom of its name as ID; the server gives the same atom
    // for the same name as long as it runs.
    d.displayID = m.outputs.empty() ? static_cast<std::uint32_t>(x.atom(m.name)) : m.outputs.front();
    d.isPrimary = &m == &monitors.front();
    // With a 1920x1080 primary at root (1280, 0), a 1280x1024 monitor at root (0, 0) gets the
    // global frame origin (-1280, 0) and, once flipped, y = 1080 - 1024 = 56.
    d.globalFrame = m.rootFrame.offsetBy(-origin.x, -origin.y);
    d.frame = flipToScreen(d.globalFrame, primaryHeight);
    // Struts and work area are in root coordinates, so the clipping has to come before the offset
    // and the flip.
    d.visibleFrame =
        flipToScreen(boundedBy(visibleArea(m.rootFrame, reserved), area).offsetBy(-origin.x, -origin.y), primaryHeight);
    out.push_back(std::move(d));
  }
  return out;
}

Subscription RandrDisplaySource::observeChanges(std::function<void()> callback) {
  // The callback is registered before the watcher starts, so a change seen right after the start
  // already reaches it.
  auto sub = impl_->changed.add(std::move(callback));
  impl_->startWatching();
  return sub;
}

}  // namespace lw::platform::x11
