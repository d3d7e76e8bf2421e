#pragma once
// Records the workspaces whose browser was asked to come to the front.

#include <string>
#include <vector>

#include "launch/browser_activation.h"
#include "model/browser_profile.h"

namespace lw::testing {

class RecordingBrowserActivation final : public BrowserActivation {
 public:
  void activateBrowser(const BrowserProfile& profile) override { activated.push_back(profile.name); }
  std::vector<std::string> activated;
};

}  // namespace lw::testing
