#pragma once
// Left-button events of every application, as drag-to-snap watches them: presses, releases, and
// motion while the left button is held. Locations are global window coordinates (the primary
// monitor's top-left at (0, 0), y down); times are the server's, in seconds.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/executor.h"
#include "base/geometry.h"

namespace lw::platform {

// The raw values are the event types' bit numbers in an event mask.
enum class PointerEventType : int { leftMouseDown = 1, leftMouseUp = 2, leftMouseDragged = 6 };

constexpr std::uint64_t eventMaskBit(PointerEventType type) { return std::uint64_t{1} << static_cast<int>(type); }

struct PointerEvent {
  PointerEventType type = PointerEventType::leftMouseDown;
  Point location;
  Point delta;                      // the device's own motion of a drag, also past a screen edge
  std::uint64_t modifierFlags = 0;  // ⌃ 0x40000, ⌥ 0x80000, ⇧ 0x20000, ⌘ 0x100000
  double timestamp = 0;
  bool operator==(const PointerEvent&) const = default;
};

class PointerMonitor {
 public:
  using Filter = std::function<void(const PointerEvent&)>;
  using Handler = std::function<void(const PointerEvent&)>;

  virtual ~PointerMonitor() = default;
  // Starts watching and returns once the reader runs. `filter` sees every event on the reader
  // thread; `handler` gets them on `main`, in order. False, with one log line, when unavailable.
  virtual bool start(Executor& main, Filter filter, Handler handler) = 0;
  // No handler runs once this has returned on the main thread; harmless when stopped.
  virtual void stop() = 0;
};

// Carries events from a reader thread to the main executor in order. At most one drag waits there
// at a time: a newer one takes its place, so a slow main thread sees the latest position.
class PointerEventQueue {
 public:
  PointerEventQueue(Executor& main, PointerMonitor::Handler handler);
  ~PointerEventQueue();  // closes
  PointerEventQueue(const PointerEventQueue&) = delete;
  PointerEventQueue& operator=(const PointerEventQueue&) = delete;

  void push(const PointerEvent& event);  // any thread
  // Main thread: what still waits is dropped.
  void close();

 private:
  struct State;
  Executor& main_;
  std::shared_ptr<State> state_;
};

}  // namespace lw::platform
