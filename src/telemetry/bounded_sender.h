#pragma once
// Posts requests one after another on a worker thread of its own. The queue is bounded: what does
// not fit is dropped and counted in the log, so a slow or dead service never blocks the caller.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "base/http.h"
#include "base/serial_queue.h"

namespace lw {

class BoundedSender {
 public:
  // Told the outcome on the worker thread: true when the service answered 2xx.
  using Completion = std::function<void(bool delivered)>;

  BoundedSender(std::string label, std::string logTag, Clock& clock, std::size_t capacity);
  // Aborts the request in flight and drops the queued ones.
  ~BoundedSender();

  // False when the queue was full (the request is dropped).
  bool enqueue(http::Request request, Completion completion = {});
  // Drops everything queued and aborts the request in flight; later requests go out again.
  void cancelAll();
  // Waits until everything queued so far has been tried (for tests and orderly shutdown).
  void drain();
  std::size_t droppedCount() const { return dropped_.load(); }

 private:
  std::string logTag_;
  std::size_t capacity_;
  std::atomic<std::size_t> pending_{0};
  std::atomic<std::size_t> dropped_{0};
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<bool> cancel_{false};
  std::unique_ptr<SerialQueue> queue_;
};

}  // namespace lw
