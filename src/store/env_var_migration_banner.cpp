/*
 * Builds the banner's sentence, listing the stored names and counting the rest: 5 affected with 3
 * names stored ends in "and 2 more."
 */
#include "store/env_var_migration_banner.h"

namespace lw {

std::string EnvVarMigrationBanner::message() const {
  std::string text = "Larchwise reorganized: environment variables now live in the Environment section.";
  if (totalAffected == 0) return text;
  text += " Affected profiles: ";
  for (std::size_t i = 0; i < displayedProfileNames.size(); ++i) {
    if (i > 0) text += ", ";
    text += displayedProfileNames[i];
  }
  // The cast keeps the subtraction signed, so a total below the number of names gives a negative
  // value and adds nothing.
  const int more = totalAffected - static_cast<int>(displayedProfileNames.size());
  if (more >= 1) text += " and " + std::to_string(more) + " more";
  return text + ".";
}

}  // namespace lw
