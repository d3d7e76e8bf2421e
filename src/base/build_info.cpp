/*
 * Hands out the version text that the build supplies as LARCHWISE_APP_VERSION.
 */
#include "base/build_info.h"

namespace lw::build {

const std::string& appVersion() {
  static const std::string version = LARCHWISE_APP_VERSION;
  return version;
}

}  // namespace lw::build
