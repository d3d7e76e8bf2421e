#pragma once
// The product-analytics client: each event is posted as JSON to "<host>/capture/" from a worker
// thread. Wire format: {"api_key", "event", "distinct_id", "timestamp", "properties"}.

#include <memory>
#include <mutex>
#include <string>

#include "telemetry/analytics_manager.h"
#include "telemetry/bounded_sender.h"

namespace lw {

class HttpAnalyticsClient final : public AnalyticsSDKProtocol {
 public:
  struct Options {
    std::size_t queueCapacity = 256;
    std::chrono::milliseconds timeout{10000};
    // What this client adds to every event before the before-send hook ("$locale", "$os_version", ...).
    AnalyticsProperties deviceProperties;
  };

  HttpAnalyticsClient(Clock& clock, Options options);

  void setUp(const AnalyticsClientConfiguration& configuration) override;
  void sendEvent(const std::string& name, const AnalyticsProperties& properties) override;
  void optIn() override;
  void optOut() override;
  void reset() override;

  void drain() { sender_.drain(); }
  std::size_t droppedCount() const { return sender_.droppedCount(); }

 private:
  Clock& clock_;
  Options options_;
  std::mutex mutex_;
  AnalyticsClientConfiguration configuration_;
  std::string endpoint_;  // empty: not set up, or refused
  std::string distinctId_;
  bool optedOut_ = false;
  BoundedSender sender_;
};

}  // namespace lw
