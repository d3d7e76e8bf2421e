/*
 * Runs both kinds of mouse watch on a pointer monitor they do not own, narrowing its events by a
 * type mask before a callback sees them. The callbacks are copied into the closures handed over,
 * so these do not reach back into the watching object. `running_` holds what the last `start`
 * reported, and `stop` touches the pointer monitor only while it is true.
 */
#include "tiling-extras/event_monitor.h"

#include "base/log.h"

namespace lw {

namespace {
bool wanted(EventMask mask, const PointerEvent& e) { return (mask & platform::eventMaskBit(e.type)) != 0; }
}  // namespace

PassiveEventMonitor::PassiveEventMonitor(platform::PointerMonitor& pointer, Executor& main, EventMask mask,
                                         Handler handler)
    : pointer_(pointer), main_(main), mask_(mask), handler_(std::move(handler)) {}

void PassiveEventMonitor::start() {
  running_ = pointer_.start(main_, nullptr, [mask = mask_, handler = handler_](const PointerEvent& e) {
    if (wanted(mask, e)) handler(e);
  });
}

void PassiveEventMonitor::stop() {
  if (!running_) return;
  pointer_.stop();
  running_ = false;
}

ActiveEventMonitor::ActiveEventMonitor(platform::PointerMonitor& pointer, Executor& main, EventMask mask,
                                       Filterer filterer, Handler handler)
    : pointer_(pointer), main_(main), mask_(mask), filterer_(std::move(filterer)), handler_(std::move(handler)) {}

void ActiveEventMonitor::start() {
  running_ = pointer_.start(
      main_,
      [mask = mask_, filterer = filterer_](const PointerEvent& e) {
        if (!wanted(mask, e)) return;
        // The filterer takes a mutable event, so it gets a copy; its edits and its answer go no
        // further.
        PointerEvent copy = e;
        filterer(copy);
      },
      [mask = mask_, handler = handler_](const PointerEvent& e) {
        if (wanted(mask, e)) handler(e);
      });
  if (running_) log::line("Event monitor: holding the pointer below the top edge is unavailable on X11");
}

void ActiveEventMonitor::stop() {
  if (!running_) return;
  pointer_.stop();
  running_ = false;
}

}  // namespace lw
