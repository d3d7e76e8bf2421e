// What the companion sends the host: length-prefixed frames, handled by a relay that is ready and
// has a fresh request pending, so answers reach the copy and the write of the response.

#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "host/framing.h"
#include "host/host_relay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lwhost;
  static const std::string kId = "0F8B5D2A-3C4E-4A6B-9D8E-7F1A2B3C4D5E";
  auto paths = BridgePaths::forBrowser(lw::fuzz::scratchFolder(), 4711);
  if (!prepareBridgeFolder(paths.root)) return 0;
  HostRelay relay(
      paths, "SESSION", 4712, 4711, [] { return 1000.0; }, [](const nlohmann::json&) { return true; });
  relay.handleMessage({{"type", "hello"}, {"version", kProtocolVersion}});
  writeJsonFile(paths.request, {{"id", kId}, {"session", "SESSION"}, {"created", 1000.0}});
  relay.heartbeatTick();

  std::size_t offset = 0;
  ReadFn read = [&](char* buf, std::size_t n) -> long {
    std::size_t take = std::min(n, size - offset);
    std::copy(data + offset, data + offset + take, buf);
    offset += take;
    return static_cast<long>(take);
  };
  while (auto body = readMessage(read)) {
    auto message = parseObject(*body);
    if (!message) break;
    relay.handleMessage(*message);
    relay.heartbeatTick();
  }
  relay.finish();
  return 0;
}
