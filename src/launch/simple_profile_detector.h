#pragma once
// The editor's light browser-profile lister: a browser's profiles on this machine, at once,
// never failing (empty when nothing is found).

#include <vector>

#include "capture/browser_profile_detector.h"
#include "model/browser_type.h"

namespace lw {

using SimpleDetectedProfile = DetectedProfile;

class SimpleProfileDetector {
 public:
  virtual ~SimpleProfileDetector() = default;
  virtual std::vector<SimpleDetectedProfile> detectProfiles(BrowserType type) const = 0;
};

// The editor's menus offer only what a launch can open, so the lister asks the launch's own
// detector and reads no profile file of its own.
class DetectorProfileLister final : public SimpleProfileDetector {
 public:
  explicit DetectorProfileLister(const BrowserProfileDetector& detector) : detector_(detector) {}
  std::vector<SimpleDetectedProfile> detectProfiles(BrowserType type) const override;

 private:
  const BrowserProfileDetector& detector_;
};

}  // namespace lw
