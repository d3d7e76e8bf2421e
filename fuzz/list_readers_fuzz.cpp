// The element-by-element list reader against the whole-text decoder: for every input both accept
// the same value or both refuse it with the same error. Raw JSON elements reach every split the
// reader makes; the workspace types add what their decoders refuse.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json_lists.h"
#include "fuzz_support.h"
#include "model/browser_profile.h"
#include "model/device_overlay.h"
#include "model/syncable_profile.h"

namespace {

template <class T>
struct Decoded {
  std::optional<T> value;
  std::string error;
};

template <class T, class Decode>
Decoded<T> attempt(Decode decode) {
  try {
    return {decode(), {}};
  } catch (const lw::json::DecodingError& e) {
    return {std::nullopt, e.what()};
  }
}

template <class T, class Streamed>
void compare(std::string_view text, Streamed streamed) {
  auto whole = attempt<T>([&] { return lw::json::decodeText<T>(text); });
  auto parts = attempt<T>([&] { return streamed(text); });
  if (whole.value.has_value() != parts.value.has_value() || whole.value != parts.value || whole.error != parts.error)
    std::abort();
}

template <class T>
void compareList(std::string_view text) {
  compare<std::vector<T>>(text, [](std::string_view t) { return lw::json::decodeListText<T>(t); });
}

template <class V>
void compareMap(std::string_view text) {
  compare<std::map<lw::Uuid, V>>(text, [](std::string_view t) { return lw::json::decodeUuidMapText<V>(t); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = lw::fuzz::textOf(data, size);
  compareList<lw::json::Json>(text);
  compareMap<lw::json::Json>(text);
  compareList<lw::SyncableProfile>(text);
  compareList<lw::BrowserProfile>(text);
  compareMap<lw::DeviceOverlay>(text);
  return 0;
}
