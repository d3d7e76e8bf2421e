/*
 * Passes capture requests from the application's request file to the extension, and the answers
 * back into the response file. Nothing happens on the file side until a "hello" with the right
 * protocol version sets ready_. From then on each tick refreshes the marker and looks for a
 * request, and pending_ links the forwarded request to the answer that handleMessage() accepts.
 * Messages and files that do not fit are ignored without a reply.
 */
#include "host/host_relay.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>

namespace lwhost {

namespace {
// The pointer refers to the string inside object, so it is valid only while that object lives
// unchanged.
const std::string* stringAt(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}
}  // namespace

HostRelay::HostRelay(BridgePaths paths, std::string session, std::int32_t hostPID, std::int32_t browserPID, NowFn now,
                     SendFn send)
    : paths_(std::move(paths)),
      session_(std::move(session)),
      hostPID_(hostPID),
      browserPID_(browserPID),
      now_(std::move(now)),
      send_(std::move(send)) {}

bool HostRelay::ready() const {
  std::lock_guard lock(mutex_);
  return ready_;
}

std::optional<std::string> HostRelay::pending() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

bool HostRelay::requestIsFresh(const nlohmann::json& request) const {
  auto created = request.find("created");
  if (created == request.end() || !created->is_number()) return false;
  // The distance counts in both directions, so a time stamp too far in the future is refused as
  // well. With now at 100, a request created at 93 is fresh and one created at 92 is not, as 8 is
  // not below the limit.
  return std::fabs(now_() - created->get<double>()) < kRequestFreshnessSeconds;
}

void HostRelay::heartbeatTick() {
  std::lock_guard lock(mutex_);
  if (!ready_) return;

  nlohmann::json marker = {{"session", session_},
                           {"hostPID", hostPID_},
                           {"browserPID", browserPID_},
                           {"updated", now_()},
                           {"version", kProtocolVersion}};
  writeJsonFile(paths_.marker, marker);  // a missed beat is made up by the next one

  auto request = readJsonObject(paths_.request);
  if (!request) return;
  const std::string* session = stringAt(*request, "session");
  // A request left over from another run carries that run's session and stops here.
  if (!session || *session != session_) return;
  const std::string* id = stringAt(*request, "id");
  if (!id || !isUuidText(*id)) return;
  if (!requestIsFresh(*request)) return;
  if (pending_ == *id) return;  // each request goes to the extension once

  // The id stays in pending_ even after the answer, so the same request file found at the next
  // beat is not forwarded again.
  pending_ = *id;
  send_(nlohmann::json{{"type", "capture"}, {"id", *id}});
}

void HostRelay::handleMessage(const nlohmann::json& message) {
  std::lock_guard lock(mutex_);
  const std::string* type = stringAt(message, "type");
  if (!type) return;

  if (*type == "hello") {
    auto version = message.find("version");
    if (version != message.end() && version->is_number_integer() && version->get<std::int64_t>() == kProtocolVersion)
      ready_ = true;
    return;
  }

  if (*type == "capture") {
    const std::string* id = stringAt(message, "id");
    if (!id || !pending_ || *pending_ != *id) return;
    // The application removes its request when it stops waiting; an answer after that is dropped.
    auto request = readJsonObject(paths_.request);
    if (!request) return;
    const std::string* requestID = stringAt(*request, "id");
    if (!requestID || *requestID != *id || !requestIsFresh(*request)) return;
    nlohmann::json answer = message;
    // Set on a copy, replacing any session the extension sent, so that the response carries the id
    // published in the marker.
    answer["session"] = session_;
    writeJsonFile(paths_.response, answer);
  }
}

void HostRelay::finish() {
  std::lock_guard lock(mutex_);
  // The file is read back rather than assumed to be ours: in a folder shared by browser process, a
  // later host may have written its own session there.
  auto marker = readJsonObject(paths_.marker);
  if (!marker) return;
  const std::string* session = stringAt(*marker, "session");
  if (!session || *session != session_) return;
  // With an error code, remove() does not throw when a file is already gone or cannot be deleted.
  std::error_code ec;
  fs::remove(paths_.marker, ec);
  if (!paths_.ownFolder) return;
  fs::remove(paths_.request, ec);
  fs::remove(paths_.response, ec);
  fs::remove(paths_.root, ec);  // only when empty: whatever else is there stays
}

}  // namespace lwhost
