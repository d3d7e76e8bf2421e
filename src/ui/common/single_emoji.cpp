#include "ui/common/single_emoji.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace lw {

bool isSingleEmoji(std::string_view iconText) {
  if (iconText.empty() || iconText.size() > 4) return false;  // one scalar is at most four bytes
  const auto* bytes = reinterpret_cast<const uint8_t*>(iconText.data());
  const auto length = static_cast<int32_t>(iconText.size());
  int32_t offset = 0;
  UChar32 scalar = 0;
  U8_NEXT(bytes, offset, length, scalar);
  if (scalar < 0 || offset != length) return false;  // malformed, or more than one scalar
  return u_hasBinaryProperty(scalar, UCHAR_EMOJI);
}

}  // namespace lw
