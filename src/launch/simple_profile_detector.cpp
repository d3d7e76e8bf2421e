#include "launch/simple_profile_detector.h"

namespace lw {

std::vector<SimpleDetectedProfile> DetectorProfileLister::detectProfiles(BrowserType type) const {
  if (type == BrowserType::none) return {};  // "No Browser Selected" has no profiles
  return detector_.detectProfiles(type);
}

}  // namespace lw
