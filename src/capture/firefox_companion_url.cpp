/*
 * Hands out two build-time settings: the companion's install address and whether its package is
 * signed.
 */
#include <string>

#include "capture/firefox_setup_sheet_model.h"

namespace lw {

const std::string& firefoxCompanionURL() {
  static const std::string url = LARCHWISE_FIREFOX_COMPANION_URL;
  return url;
}

bool firefoxCompanionIsSigned() { return LARCHWISE_FIREFOX_COMPANION_SIGNED; }

}  // namespace lw
