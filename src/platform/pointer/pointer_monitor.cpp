#include "platform/pointer/pointer_monitor.h"

#include <mutex>
#include <utility>

namespace lw::platform {

struct PointerEventQueue::State {
  std::mutex mutex;
  bool open = true;
  PointerMonitor::Handler handler;
  // The drag that waits for its turn, shared with the task that delivers it; a press or release
  // behind it seals it, so a later drag cannot jump ahead of them.
  std::shared_ptr<std::optional<PointerEvent>> waitingDrag;

  void deliver(const PointerEvent& e) {
    PointerMonitor::Handler h;
    {
      std::lock_guard lock(mutex);
      if (!open) return;
      h = handler;
    }
    h(e);
  }
};

PointerEventQueue::PointerEventQueue(Executor& main, PointerMonitor::Handler handler)
    : main_(main), state_(std::make_shared<State>()) {
  state_->handler = std::move(handler);
}

PointerEventQueue::~PointerEventQueue() { close(); }

void PointerEventQueue::push(const PointerEvent& event) {
  std::lock_guard lock(state_->mutex);
  if (!state_->open) return;
  if (event.type != PointerEventType::leftMouseDragged) {
    state_->waitingDrag.reset();
    main_.post([state = state_, event] { state->deliver(event); });
    return;
  }
  if (state_->waitingDrag && *state_->waitingDrag) {
    **state_->waitingDrag = event;
    return;
  }
  auto slot = std::make_shared<std::optional<PointerEvent>>(event);
  state_->waitingDrag = slot;
  main_.post([state = state_, slot] {
    std::optional<PointerEvent> e;
    {
      std::lock_guard lock(state->mutex);
      e = std::exchange(*slot, std::nullopt);
    }
    if (e) state->deliver(*e);
  });
}

void PointerEventQueue::close() {
  std::lock_guard lock(state_->mutex);
  state_->open = false;
  state_->waitingDrag.reset();
}

}  // namespace lw::platform
