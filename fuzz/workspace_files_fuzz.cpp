// The workspace file, the former file and this machine's overlays: whatever decodes must be written
// and read back without a loss the decoder would notice.

#include <map>
#include <vector>

#include "base/json.h"
#include "fuzz_support.h"
#include "model/browser_profile.h"
#include "model/device_overlay.h"
#include "model/syncable_profile.h"

namespace {

template <class T>
void roundTrip(std::string_view text) {
  T value;
  try {
    value = lw::json::decodeText<T>(text);
  } catch (const lw::json::DecodingError&) {
    return;
  }
  lw::json::Json written = lw::json::encode(value);
  lw::json::requireStorable(written);
  (void)lw::json::decodeText<T>(lw::json::dumpCompact(written));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = lw::fuzz::textOf(data, size);
  roundTrip<std::vector<lw::SyncableProfile>>(text);
  roundTrip<std::vector<lw::BrowserProfile>>(text);
  roundTrip<std::map<lw::Uuid, lw::DeviceOverlay>>(text);
  return 0;
}
