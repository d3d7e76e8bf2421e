#pragma once
// The settings pages' values fixed when the program is built (CMake cache variables): the build
// number, the feedback board and the folder the licence texts are installed in. The website and the
// launcher store come with the release notes' addresses (WhatsNewAddresses::fromBuild).

#include <string>

namespace lw::build {

std::string buildNumber();       // LARCHWISE_BUILD_NUMBER, "1" by default
std::string feedbackURL();       // LARCHWISE_FEEDBACK_URL; empty: not configured
std::string licensesFolder();    // <datadir>/larchwise/licenses of the install prefix
std::string privacyPolicyURL();  // LARCHWISE_PRIVACY_POLICY_URL; empty: the policy links are left out

}  // namespace lw::build
