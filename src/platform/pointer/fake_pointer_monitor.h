#pragma once
// The pointer monitor of tests: `feed` plays an event as the reader thread would, the filter on
// the calling thread and the handler through the main executor.

#include <memory>

#include "platform/pointer/pointer_monitor.h"

namespace lw::platform {

class FakePointerMonitor final : public PointerMonitor {
 public:
  void setAvailable(bool available) { available_ = available; }
  bool running() const { return queue_ != nullptr; }
  int starts() const { return starts_; }

  bool start(Executor& main, Filter filter, Handler handler) override {
    if (!available_) return false;
    ++starts_;
    filter_ = std::move(filter);
    queue_ = std::make_unique<PointerEventQueue>(main, std::move(handler));
    return true;
  }
  void stop() override {
    queue_.reset();
    filter_ = nullptr;
  }

  // Dropped while stopped, as a stopped reader hears nothing.
  void feed(const PointerEvent& event) {
    if (!queue_) return;
    if (filter_) filter_(event);
    queue_->push(event);
  }

 private:
  bool available_ = true;
  int starts_ = 0;
  Filter filter_;
  std::unique_ptr<PointerEventQueue> queue_;
};

}  // namespace lw::platform
