#pragma once
// The pointer monitor on X11: XInput 2.1 raw button and motion events selected on the root window
// of a connection of its own, read on a thread of its own. Raw events reach us whatever window or
// grab the pointer is in, ours included; keys are never selected.

#include <cstdint>
#include <memory>

#include "platform/pointer/pointer_monitor.h"

namespace lw::platform::x11 {

class XInputPointerMonitor final : public PointerMonitor {
 public:
  XInputPointerMonitor();
  ~XInputPointerMonitor() override;

  bool start(Executor& main, Filter filter, Handler handler) override;
  void stop() override;

  // The XI event mask selected on the root.
  static std::uint32_t selectedEventMask();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lw::platform::x11
