/*
 * Reads the root's two window lists and merges them, adding from the second what the first lacks.
 * managed() and stacked() differ only in which list leads, and stackedByTheServer() re-sorts the
 * result of stacked() by asking the server for each window's ancestor just below the root. An
 * unusable connection or an unanswered query for the root leaves that method with the plain merged
 * order. A list that could not be read counts as empty.
 */
#include "platform/windows/x11/client_lists.h"

#include <algorithm>
#include <map>
#include <optional>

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

std::vector<xcb_window_t> ClientLists::stackedByTheServer(XcbConnection& x) const {
  auto windows = stacked();
  if (!x.ok() || windows.empty()) return windows;
  auto* c = x.conn();
  Reply<xcb_query_tree_reply_t> rootTree(xcb_query_tree_reply(c, xcb_query_tree(c, x.root()), nullptr));
  if (!rootTree) return windows;
  std::map<xcb_window_t, std::size_t> place;  // a child of the root → its place, bottom first
  const auto* children = xcb_query_tree_children(rootTree.get());
  for (int i = 0; i < xcb_query_tree_children_length(rootTree.get()); ++i)
    place[children[i]] = static_cast<std::size_t>(i);
  // Each window's way up to the root, one level for every window at a time.
  std::vector<xcb_window_t> at = windows;
  std::vector<std::optional<std::size_t>> frameAt(windows.size());
  // Each pass sends the queries for all unresolved windows before reading a reply, so the cost is
  // one round trip per level, not per window. A window nested deeper than eight levels stays
  // without a frame.
  for (int depth = 0; depth < 8; ++depth) {
    std::vector<std::size_t> open;
    std::vector<xcb_query_tree_cookie_t> cookies;
    for (std::size_t i = 0; i < windows.size(); ++i) {
      if (frameAt[i] || at[i] == XCB_NONE) continue;
      open.push_back(i);
      cookies.push_back(xcb_query_tree(c, at[i]));
    }
    if (open.empty()) break;
    for (std::size_t k = 0; k < open.size(); ++k) {
      const auto i = open[k];
      Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookies[k], nullptr));
      if (!tree) {
        at[i] = XCB_NONE;  // gone meanwhile
      } else if (tree->parent == x.root()) {
        // A frame created after the root's children were read has no place here, and its window
        // then counts as frameless.
        if (auto it = place.find(at[i]); it != place.end()) frameAt[i] = it->second;
        at[i] = XCB_NONE;
      } else {
        at[i] = tree->parent;
      }
    }
  }
  // A window without a known frame goes with the one before it in the lists.
  std::vector<std::size_t> key(windows.size());
  std::size_t last = 0;
  // With frames at 4, none and 2 the keys are 4, 4 and 2, so the third window sorts to the bottom
  // and the first two keep their order. Frameless windows at the very start get 0.
  for (std::size_t i = 0; i < windows.size(); ++i) key[i] = last = frameAt[i].value_or(last);
  std::vector<std::size_t> order(windows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key[a] < key[b]; });
  std::vector<xcb_window_t> out;
  out.reserve(windows.size());
  for (auto i : order) out.push_back(windows[i]);
  return out;
}

}  // namespace lw::platform::x11
