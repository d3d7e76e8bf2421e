/*
 * Returns values compiled in through macros, each as a fresh string; an empty build number becomes
 * "1", while the others pass through unchanged.
 */
#include "ui/settings/settings_build_settings.h"

namespace lw::build {

std::string buildNumber() {
  std::string value = LARCHWISE_BUILD_NUMBER;
  return value.empty() ? "1" : value;
}
std::string feedbackURL() { return LARCHWISE_FEEDBACK_URL; }
std::string licensesFolder() { return LARCHWISE_LICENSES_FOLDER; }
std::string privacyPolicyURL() { return LARCHWISE_PRIVACY_POLICY_URL; }

}  // namespace lw::build
