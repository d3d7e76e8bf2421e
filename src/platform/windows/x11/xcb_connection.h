#pragma once
// One xcb connection with the EWMH atoms, shared by the X11 backends of the platform layers.
// Every reply is owned by a unique_ptr; a missing reply is an ordinary, checked outcome.

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"

namespace lw::platform::x11 {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

class XcbConnection {
 public:
  // Connects to $DISPLAY (or the given display name); check ok() before use.
  explicit XcbConnection(const char* displayName = nullptr);
  ~XcbConnection();
  XcbConnection(const XcbConnection&) = delete;
  XcbConnection& operator=(const XcbConnection&) = delete;

  bool ok() const { return ok_; }
  xcb_connection_t* conn() const { return conn_; }
  xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
  int screenNumber() const { return screen_; }
  xcb_window_t root() const { return root_; }
  bool hasRandr() const { return randr_; }

  // A live EWMH window manager: _NET_SUPPORTING_WM_CHECK names a window that names itself.
  bool hasEwmhWindowManager();

  xcb_atom_t atom(const std::string& name);
  std::optional<std::string> atomName(xcb_atom_t atom);

  // Raw property reads; an absent property or a failed read gives no value.
  std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type);
  std::optional<std::string> text(xcb_window_t w, xcb_atom_t property, xcb_atom_t type);
  // The same in two halves, so a batch of requests is sent before the first reply is awaited.
  xcb_get_property_cookie_t askProperty(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                        std::uint32_t words = 1024);
  std::optional<std::vector<std::uint32_t>> cardinalsReply(xcb_get_property_cookie_t cookie);
  std::optional<std::string> textReply(xcb_get_property_cookie_t cookie);

  // What the running window manager says it supports (_NET_SUPPORTED) and its name; read once
  // for each manager (a new manager has a new check window).
  bool supports(xcb_atom_t atom);
  std::string windowManagerName();

  // The monitors in RandR's order (active ones).
  struct Monitor {
    std::string name;
    bool primary = false;
    Rect rootFrame;  // root-window coordinates
    std::vector<xcb_randr_output_t> outputs;
  };
  std::vector<Monitor> monitors();
  // The same in two halves, to go with a batch of other requests.
  struct MonitorsRequest {
    bool sent = false;  // without RandR the screen is the one monitor
    xcb_randr_get_monitors_cookie_t cookie{};
  };
  MonitorsRequest askMonitors();
  std::vector<Monitor> monitorsReply(MonitorsRequest request);
  // Which of them is primary: the flagged one; else the one nearest the root's top-left.
  static std::size_t primaryIndex(const std::vector<Monitor>& monitors);
  // Root coordinates of the primary monitor's top-left: the origin of global coordinates.
  Point primaryOrigin();
  Point primaryOriginReply(MonitorsRequest request);

  void flush() { xcb_flush(conn_); }
  // A round trip: every request sent so far has been handled by the server.
  void sync();

 private:
  xcb_connection_t* conn_ = nullptr;
  xcb_ewmh_connection_t ewmh_{};
  bool ewmhReady_ = false;
  bool ok_ = false;
  bool randr_ = false;
  int screen_ = 0;
  xcb_window_t root_ = 0;
  std::mutex atomsMutex_;
  std::map<std::string, xcb_atom_t> atoms_;

  std::map<xcb_atom_t, std::string> atomNames_;

  void readManager();
  std::mutex managerMutex_;
  xcb_window_t managerCheck_ = 0;
  std::vector<xcb_atom_t> supported_;
  std::string managerName_;
};

}  // namespace lw::platform::x11
