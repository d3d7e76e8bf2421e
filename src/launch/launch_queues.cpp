#include "launch/launch_queues.h"

namespace lw {

SerialQueue& LaunchQueues::placement() {
  std::lock_guard lock(mutex_);
  if (!placement_) {
    placement_ = std::make_unique<SerialQueue>("app.larchwise.placement", deps_.clock);
    if (stopped_) placement_->stop();
  }
  return *placement_;
}

ConcurrentQueue& LaunchQueues::browserLaunch() {
  std::lock_guard lock(mutex_);
  if (!browserLaunch_) {
    browserLaunch_ = std::make_unique<ConcurrentQueue>("app.larchwise.browser-launch", deps_.clock);
    if (stopped_) browserLaunch_->stop();
  }
  return *browserLaunch_;
}

LaunchArrivals& LaunchQueues::arrivals() {
  SerialQueue& queue = placement();
  std::lock_guard lock(mutex_);
  if (!arrivals_) arrivals_ = std::make_unique<LaunchArrivals>(deps_.windows, queue);
  return *arrivals_;
}

void LaunchQueues::stop() {
  SerialQueue* placement;
  ConcurrentQueue* browserLaunch;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    placement = placement_.get();
    browserLaunch = browserLaunch_.get();
  }
  // The browser starts hand over to the placement queue, so they stop first. The queues stay
  // until this object goes: work still running may post to them, which then never runs.
  if (browserLaunch) browserLaunch->stop();
  if (placement) placement->stop();
}

}  // namespace lw
