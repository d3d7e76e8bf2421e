#pragma once
// Client-defined RandR monitors on the test display. They outlive the client that defines them, so
// this object deletes every monitor it added when it goes away (most recent first).

#include <cstdint>
#include <string>
#include <vector>

#include "base/geometry.h"

struct xcb_connection_t;

namespace lw::testing {

class RandrMonitors {
 public:
  RandrMonitors();
  ~RandrMonitors();
  RandrMonitors(const RandrMonitors&) = delete;
  RandrMonitors& operator=(const RandrMonitors&) = delete;

  // Defines a monitor over `frame` (top-left screen coordinates). With `takeOutput` it takes over
  // the screen's first output, which replaces the screen's automatic monitor.
  bool add(const std::string& name, const Rect& frame, bool primary = false, bool takeOutput = false);
  // Deletes monitors that earlier clients left behind.
  void clearUserMonitors();

 private:
  void remove(std::uint32_t nameAtom);

  xcb_connection_t* conn_ = nullptr;
  std::uint32_t root_ = 0;
  std::vector<std::uint32_t> added_;
};

}  // namespace lw::testing
