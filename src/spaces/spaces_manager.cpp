/*
 * Asks the service for one window's Desktops and passes the answer on unchanged, writing log lines
 * only while verboseLogging is on. The connection number is fetched once, in the constructor, and
 * lookups do not use it.
 */
#include "spaces/spaces_manager.h"

#include <string>

#include "base/log.h"

namespace lw {

namespace {
void spacesLine(const std::string& message) { log::event("\U0001F30C", "SpacesManager", message); }
}  // namespace

SpacesManager::SpacesManager(SpacesService& service, bool verbose)
    : verboseLogging(verbose), service_(service), connection_(service.mainConnectionID()) {
  if (verboseLogging) spacesLine("\u2705 SpacesManager initialized with connection ID: " + std::to_string(connection_));
}

std::optional<std::vector<SpaceID>> SpacesManager::spacesForWindow(WindowNumber window) {
  auto spaces = service_.spacesForWindow(window);
  // Absent means the lookup gave no answer, while a window on no Desktop gives an empty list,
  // logged as "[]"; the two must stay distinct.
  if (!spaces) {
    if (verboseLogging) spacesLine("\u274C SLSCopySpacesForWindows returned NULL for window " + std::to_string(window));
    return std::nullopt;
  }
  if (verboseLogging) {
    std::string list = "[";
    for (std::size_t i = 0; i < spaces->size(); ++i) {
      if (i > 0) list += ", ";
      list += std::to_string((*spaces)[i]);
    }
    list += "]";
    spacesLine("\U0001F4CB Window " + std::to_string(window) + " is on spaces: " + list);
  }
  return spaces;
}

}  // namespace lw
