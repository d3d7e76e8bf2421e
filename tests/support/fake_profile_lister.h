#pragma once
// The editor's profile lister answering from a table, counting its calls.

#include <map>
#include <vector>

#include "launch/simple_profile_detector.h"

namespace lw::testing {

struct FakeProfileLister final : SimpleProfileDetector {
  std::map<BrowserType, std::vector<SimpleDetectedProfile>> profiles;
  mutable int calls = 0;
  std::vector<SimpleDetectedProfile> detectProfiles(BrowserType type) const override {
    ++calls;
    auto it = profiles.find(type);
    return it == profiles.end() ? std::vector<SimpleDetectedProfile>{} : it->second;
  }
};

}  // namespace lw::testing
