#pragma once
// The application's resources folder: <prefix>/share/larchwise/resources beside an installed
// program, else the source tree's resources/ (a program run from its build folder).

#include <filesystem>

namespace lw {

std::filesystem::path applicationResourcesFolder();

}  // namespace lw
