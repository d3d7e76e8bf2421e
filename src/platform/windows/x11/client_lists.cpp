#include "platform/windows/x11/client_lists.h"

#include <algorithm>

#include "platform/windows/x11/xcb_connection.h"

namespace lw::platform::x11 {

namespace {

std::vector<xcb_window_t> appendMissing(std::vector<xcb_window_t> first, const std::vector<xcb_window_t>& second) {
  for (auto w : second)
    if (std::find(first.begin(), first.end(), w) == first.end()) first.push_back(w);
  return first;
}

}  // namespace

ClientLists ClientLists::read(XcbConnection& x) {
  ClientLists out;
  if (!x.ok()) return out;
  auto clients = x.askProperty(x.root(), x.ewmh()->_NET_CLIENT_LIST, XCB_ATOM_WINDOW);
  auto stacking = x.askProperty(x.root(), x.ewmh()->_NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW);
  out.clients = x.cardinalsReply(clients).value_or(std::vector<std::uint32_t>{});
  out.stacking = x.cardinalsReply(stacking).value_or(std::vector<std::uint32_t>{});
  return out;
}

std::vector<xcb_window_t> ClientLists::managed() const { return appendMissing(clients, stacking); }

std::vector<xcb_window_t> ClientLists::stacked() const { return appendMissing(stacking, clients); }

}  // namespace lw::platform::x11
