#pragma once
// The older, small reader of one window's Desktops that the capture uses; it keeps the
// connection it got at creation for its whole life.

#include <optional>
#include <vector>

#include "spaces/spaces_service.h"

namespace lw {

class SpacesManager {
 public:
  // A quiet manager (verbose false) does not even announce itself.
  explicit SpacesManager(SpacesService& service, bool verbose = true);

  ConnectionID connection() const { return connection_; }
  bool verboseLogging = true;

  std::optional<std::vector<SpaceID>> spacesForWindow(WindowNumber window);

 private:
  SpacesService& service_;
  const ConnectionID connection_;
};

}  // namespace lw
