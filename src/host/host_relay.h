#pragma once
// The relay's state between the extension (standard input and output) and the application (the
// bridge files). The heartbeat tick and the handling of each message run under one lock, so file
// work and the pending request never interleave between the two threads.

#include <cstdint>
#include <functional>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "host/bridge_files.h"

namespace lwhost {

constexpr int kProtocolVersion = 1;
// A request older than this is neither forwarded nor answered.
constexpr double kRequestFreshnessSeconds = 8.0;

class HostRelay {
 public:
  using NowFn = std::function<double()>;  // seconds since 1970
  using SendFn = std::function<bool(const nlohmann::json&)>;

  HostRelay(BridgePaths paths, std::string session, std::int32_t hostPID, std::int32_t browserPID, NowFn now,
            SendFn send);

  // Once ready: rewrites the heartbeat and forwards a new, fresh request of this session once.
  void heartbeatTick();
  // One parsed message object from the extension.
  void handleMessage(const nlohmann::json& message);
  // Removes the heartbeat file unless a newer run for the same browser has taken it over; a
  // folder of this host's own goes with it.
  void finish();

  const std::string& session() const { return session_; }
  bool ready() const;
  std::optional<std::string> pending() const;

 private:
  bool requestIsFresh(const nlohmann::json& request) const;

  BridgePaths paths_;
  std::string session_;
  std::int32_t hostPID_;
  std::int32_t browserPID_;
  NowFn now_;
  SendFn send_;
  mutable std::mutex mutex_;
  bool ready_ = false;
  std::optional<std::string> pending_;
};

}  // namespace lwhost
