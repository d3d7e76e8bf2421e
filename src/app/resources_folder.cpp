/*
 * Finds bundled items by climbing two levels from the executable (/opt/x/bin/app gives /opt/x),
 * else uses a path fixed at build time.
 */
#include "app/resources_folder.h"

#include <system_error>

#include "base/files.h"

namespace lw {

std::filesystem::path applicationResourcesFolder() {
  if (auto exe = files::currentExecutable()) {
    const auto installed = exe->parent_path().parent_path() / "share" / "larchwise" / "resources";
    std::error_code ec;
    // With the error_code a failed check reads as false and falls through instead of throwing.
    if (std::filesystem::is_directory(installed, ec)) return installed;
  }
  return LARCHWISE_SOURCE_RESOURCES;
}

std::filesystem::path syncServerSetupScript() {
  if (auto exe = files::currentExecutable()) {
    const auto installed = exe->parent_path().parent_path() / "share" / "larchwise" / "sync-server-setup";
    std::error_code ec;
    if (std::filesystem::is_regular_file(installed, ec)) return installed;
  }
  return std::filesystem::path(LARCHWISE_SOURCE_SCRIPTS) / "sync-server-setup";
}

}  // namespace lw
