/*
 * Looks a property key up in the fixed list by linear scan; matching is exact and case-sensitive.
 */
#include "ui/settings/privacy_texts.h"

#include <algorithm>
#include <iterator>

namespace lw::privacy {

bool isCollectedPropertyKey(std::string_view key) {
  return std::find(std::begin(kCollectedPropertyKeys), std::end(kCollectedPropertyKeys), key) !=
         std::end(kCollectedPropertyKeys);
}

}  // namespace lw::privacy
