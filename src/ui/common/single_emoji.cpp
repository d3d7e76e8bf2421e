#include "ui/common/single_emoji.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "model/graphemes.h"

namespace lw {

namespace {

bool isRegionalIndicator(UChar32 scalar) { return scalar >= 0x1F1E6 && scalar <= 0x1F1FF; }

}  // namespace

bool isSingleEmoji(std::string_view iconText) {
  if (iconText.empty()) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(iconText.data());
  const auto length = static_cast<int32_t>(iconText.size());
  UChar32 first = -1;
  int regionalIndicators = 0;
  int scalars = 0;
  for (int32_t offset = 0; offset < length;) {
    UChar32 scalar = 0;
    U8_NEXT(bytes, offset, length, scalar);
    if (scalar < 0) return false;  // malformed text is never drawn as an emoji
    if (scalars++ == 0) first = scalar;
    if (isRegionalIndicator(scalar)) ++regionalIndicators;
  }
  if (!u_hasBinaryProperty(first, UCHAR_EMOJI)) return false;
  // A lone regional indicator is a boxed letter, not a flag.
  if (isRegionalIndicator(first)) return scalars == 2 && regionalIndicators == 2;
  return graphemeCount(iconText) == 1;
}

}  // namespace lw
