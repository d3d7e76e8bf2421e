#pragma once
// The application's resources folder: <prefix>/share/larchwise/resources beside an installed
// program, else the source tree's resources/ (a program run from its build folder).

#include <filesystem>

namespace lw {

std::filesystem::path applicationResourcesFolder();
// The sync server's setup script: <prefix>/share/larchwise/sync-server-setup beside an installed
// program, else the source tree's scripts/sync-server-setup.
std::filesystem::path syncServerSetupScript();

}  // namespace lw
