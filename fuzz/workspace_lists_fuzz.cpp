// The workspace files as the store reads them, element by element: whatever decodes must be written
// and read back without a loss the decoder would notice.

#include <map>
#include <vector>

#include "base/json_lists.h"
#include "fuzz_support.h"
#include "model/browser_profile.h"
#include "model/device_overlay.h"
#include "model/syncable_profile.h"

namespace {

template <class T, class Decode>
void roundTrip(std::string_view text, Decode decode) {
  T value;
  try {
    value = decode(text);
  } catch (const lw::json::DecodingError&) {
    return;
  }
  lw::json::Json written = lw::json::encode(value);
  lw::json::requireStorable(written);
  (void)decode(lw::json::dumpCompact(written));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = lw::fuzz::textOf(data, size);
  roundTrip<std::vector<lw::SyncableProfile>>(
      text, [](std::string_view t) { return lw::json::decodeListText<lw::SyncableProfile>(t); });
  roundTrip<std::vector<lw::BrowserProfile>>(
      text, [](std::string_view t) { return lw::json::decodeListText<lw::BrowserProfile>(t); });
  roundTrip<std::map<lw::Uuid, lw::DeviceOverlay>>(
      text, [](std::string_view t) { return lw::json::decodeUuidMapText<lw::DeviceOverlay>(t); });
  return 0;
}
