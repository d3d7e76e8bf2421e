#pragma once
// Values fixed when the program is built.

#include <string>

namespace lw::build {

// The application's version ("0.1.0"), from the project's version.
const std::string& appVersion();

}  // namespace lw::build
