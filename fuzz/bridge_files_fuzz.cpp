// The Firefox bridge files as each side reads them: the heartbeat and the answer in the
// application, any of the folder's files in the host.

#include "base/json.h"
#include "capture/firefox_capture_bridge.h"
#include "fuzz_support.h"
#include "host/bridge_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = lw::fuzz::textOf(data, size);
  using Bridge = lw::FirefoxCaptureBridge;
  try {
    (void)lw::json::decodeText<Bridge::Connection>(text);
  } catch (const lw::json::DecodingError&) {
  }
  try {
    auto snapshot = Bridge::Snapshot::fromJson(lw::json::parse(text), "");
    if (snapshot.windows)
      for (const auto& window : *snapshot.windows)
        for (const auto& url : window) (void)lw::isWebTabUrl(url);
  } catch (const lw::json::DecodingError&) {
  }
  auto path = lw::fuzz::scratchFolder() / "request.json";
  if (lw::files::writeAtomically(path, text)) (void)lwhost::readJsonObject(path);
  return 0;
}
