#pragma once
// The note the environment-section migration leaves for the main window.

#include <string>
#include <vector>

#include "base/uuid.h"

namespace lw {

struct EnvVarMigrationBanner {
  Uuid id;
  std::vector<std::string> displayedProfileNames;  // at most three, in workspace order
  int totalAffected = 0;

  std::string message() const;
  bool operator==(const EnvVarMigrationBanner&) const = default;
};

}  // namespace lw
