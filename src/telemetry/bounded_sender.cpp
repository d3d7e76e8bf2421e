/*
 * Runs HTTP requests one by one on a worker queue and refuses new ones at the limit. enqueue takes
 * a slot in pending_ and posts a job that sends the request, frees the slot and reports the
 * outcome. Cancelling works through generation_, which makes queued jobs skip their request, and
 * cancel_, which is handed to the running one.
 */
#include "telemetry/bounded_sender.h"

#include "base/log.h"

namespace lw {

BoundedSender::BoundedSender(std::string label, std::string logTag, Clock& clock, std::size_t capacity)
    : logTag_(std::move(logTag)), capacity_(capacity), queue_(std::make_unique<SerialQueue>(std::move(label), clock)) {}

BoundedSender::~BoundedSender() {
  cancel_.store(true);
  generation_.fetch_add(1);
  queue_.reset();  // joins the worker once the aborted request returns
}

bool BoundedSender::enqueue(http::Request request, Completion completion) {
  if (pending_.fetch_add(1) >= capacity_) {
    pending_.fetch_sub(1);
    const auto dropped = dropped_.fetch_add(1) + 1;
    log::event("⚠️", logTag_,
               "send queue full: dropped one report (" + std::to_string(dropped) + " dropped so far)");
    return false;
  }
  const auto generation = generation_.load();
  queue_->post([this, generation, request = std::move(request), completion = std::move(completion)]() mutable {
    bool delivered = false;
    // A job posted before cancelAll holds an older number: it skips the request but still frees
    // its slot and reports false.
    if (generation == generation_.load()) {
      request.cancel = &cancel_;
      auto response = http::perform(request);
      delivered = response && response.value().status >= 200 && response.value().status < 300;
      if (!response)
        log::event("⚠️", logTag_, "report not delivered: " + response.error().message);
      else if (!delivered)
        log::event("⚠️", logTag_, "report not delivered: HTTP " + std::to_string(response.value().status));
    }
    pending_.fetch_sub(1);
    if (completion) completion(delivered);
  });
  return true;
}

void BoundedSender::cancelAll() {
  generation_.fetch_add(1);
  cancel_.store(true);
  // Posted behind the stale jobs, so the flag stays set until they are through; clearing it at
  // once could let the running request miss it.
  queue_->post([this] { cancel_.store(false); });
}

void BoundedSender::drain() { queue_->drain(); }

}  // namespace lw
