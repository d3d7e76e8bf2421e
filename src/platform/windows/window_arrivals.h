#pragma once
// Hears windows arrive: a window the manager took in and that is mapped, and each later change of
// what identifies it (its process, class, startup id or Desktop). The launch places a window on
// these events instead of looking for it again after fixed pauses.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/observers.h"
#include "platform/windows/window_system.h"

namespace lw::platform {

struct WindowArrival {
  WindowNumber window = 0;
  std::optional<pid_t> pid;              // _NET_WM_PID when the window names its process
  std::optional<std::string> startupId;  // _NET_STARTUP_ID when it names one
  bool operator==(const WindowArrival&) const = default;
};

class WindowArrivalSource {
 public:
  virtual ~WindowArrivalSource() = default;
  // `callback` runs on a thread of the source's own with each batch of arrivals; it must not block.
  // The windows already mapped when the source starts listening may come as one first batch.
  [[nodiscard]] virtual Subscription observeArrivals(
      std::function<void(const std::vector<WindowArrival>&)> callback) = 0;
};

}  // namespace lw::platform
