#pragma once
// How the engine watches the mouse of every application. A passive monitor only observes; an
// active one also runs a filter on the reader thread ahead of the main thread. X11 lets no client
// swallow or move another client's events, so a filter's answer is only heard, never applied.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/pointer/pointer_monitor.h"

namespace lw {

class Executor;

using EventMask = std::uint64_t;
using platform::PointerEvent;
using platform::PointerEventType;

class EventMonitor {
 public:
  virtual ~EventMonitor() = default;
  // Called only on a stopped monitor.
  virtual void start() = 0;
  // Harmless on a stopped monitor.
  virtual void stop() = 0;
};

// Raw events include those on our own windows, so one global watch also covers the local one and
// each event is handled once.
class PassiveEventMonitor final : public EventMonitor {
 public:
  using Handler = std::function<void(const PointerEvent&)>;
  PassiveEventMonitor(platform::PointerMonitor& pointer, Executor& main, EventMask mask, Handler handler);
  ~PassiveEventMonitor() override { stop(); }

  void start() override;
  void stop() override;
  bool running() const { return running_; }

 private:
  platform::PointerMonitor& pointer_;
  Executor& main_;
  EventMask mask_;
  Handler handler_;
  bool running_ = false;
};

// The pointer monitor's reader thread stands in for the tap's thread: `start` returns once it
// runs, the filterer runs there and the handler on the main executor.
class ActiveEventMonitor final : public EventMonitor {
 public:
  // True asks to swallow the event; the event may be changed in place. Neither can be applied here.
  using Filterer = std::function<bool(PointerEvent&)>;
  using Handler = std::function<void(const PointerEvent&)>;
  ActiveEventMonitor(platform::PointerMonitor& pointer, Executor& main, EventMask mask, Filterer filterer,
                     Handler handler);
  ~ActiveEventMonitor() override { stop(); }

  void start() override;
  void stop() override;
  bool running() const { return running_; }

 private:
  platform::PointerMonitor& pointer_;
  Executor& main_;
  EventMask mask_;
  Filterer filterer_;
  Handler handler_;
  bool running_ = false;
};

class TitleBarManager {
 public:
  // X11 has no system-wide title-bar double-click setting to read; an unreadable one counts as on.
  static bool systemTitleBarDoubleClickEnabled() { return true; }

  std::unique_ptr<EventMonitor> eventMonitor;
  std::optional<int> lastEventNumber;
};

}  // namespace lw
