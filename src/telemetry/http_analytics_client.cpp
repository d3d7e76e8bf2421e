/*
 * Turns an event into a JSON body and hands it to a BoundedSender, whose worker posts it. setUp
 * must come first, since sendEvent returns early while endpoint_ is empty or the user is opted
 * out. mutex_ guards the configuration, endpoint, id and opt-out flag, and is released before the
 * sender is called.
 */
#include "telemetry/http_analytics_client.h"

#include "base/clock.h"
#include "base/json.h"
#include "base/log.h"
#include "base/uuid.h"

namespace lw {
namespace {

json::Json toJson(const AnalyticsProperties& properties) {
  json::Json out = json::Json::object();
  for (const auto& [key, value] : properties) std::visit([&out, &name = key](const auto& v) { out[name] = v; }, value);
  return out;
}

// Trailing slashes go first, so "host" and "host//" both become "host/capture/".
std::string joinEndpoint(std::string host, const char* path) {
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host + path;
}

}  // namespace

HttpAnalyticsClient::HttpAnalyticsClient(Clock& clock, Options options)
    : clock_(clock),
      options_(std::move(options)),
      distinctId_(Uuid::random().str()),
      sender_("app.larchwise.analytics", "ANALYTICS", clock, options_.queueCapacity) {}

void HttpAnalyticsClient::setUp(const AnalyticsClientConfiguration& configuration) {
  std::lock_guard lock(mutex_);
  configuration_ = configuration;
  endpoint_ = joinEndpoint(configuration.host, "/capture/");
  if (!http::isAllowedUrl(endpoint_)) {
    log::event("⚠️", "ANALYTICS", "analytics host refused: only https, or http to 127.0.0.1");
    endpoint_.clear();
  }
}

void HttpAnalyticsClient::sendEvent(const std::string& name, const AnalyticsProperties& properties) {
  http::Request request;
  {
    std::lock_guard lock(mutex_);
    if (endpoint_.empty() || optedOut_) return;
    AnalyticsProperties outgoing = options_.deviceProperties;
    for (const auto& [key, value] : properties) outgoing[key] = value;
    // Written after the caller's properties, so they cannot replace it.
    outgoing["$lib"] = std::string("larchwise");
    // The hook comes last and sees the merged properties. It runs with mutex_ held, so calling
    // back into this client from it would deadlock.
    if (configuration_.beforeSend) configuration_.beforeSend(outgoing);
    json::Json body = json::Json::object();
    body["api_key"] = configuration_.projectKey;
    body["event"] = name;
    body["distinct_id"] = distinctId_;
    body["timestamp"] = clock_.now().iso8601();
    body["properties"] = toJson(outgoing);
    request.url = endpoint_;
    request.headers = {"Content-Type: application/json"};
    request.body = json::dumpCompact(body);
    request.timeout = options_.timeout;
  }
  sender_.enqueue(std::move(request));
}

void HttpAnalyticsClient::optIn() {
  std::lock_guard lock(mutex_);
  optedOut_ = false;
}

void HttpAnalyticsClient::optOut() {
  {
    std::lock_guard lock(mutex_);
    // Set before the queue is cleared; the other way round, an event arriving in between would
    // still be sent.
    optedOut_ = true;
  }
  sender_.cancelAll();
}

void HttpAnalyticsClient::reset() {
  {
    std::lock_guard lock(mutex_);
    // Queued events carry the old id in their body, so they are dropped below along with it.
    distinctId_ = Uuid::random().str();
  }
  sender_.cancelAll();
}

}  // namespace lw
