/*
 * Converts the start-up choice to and from its settings text; text that is neither a keyword nor a
 * UUID becomes none, so reading always yields an action.
 */
#include "store/startup_workspace_action.h"

namespace lw {

StartupWorkspaceAction StartupWorkspaceAction::fromStoredValue(std::string_view text) {
  if (text == "last") return lastUsed();
  if (text == "none") return none();
  if (auto id = Uuid::parse(text)) return specific(*id);
  return none();
}

std::string StartupWorkspaceAction::storedValue() const {
  switch (case_) {
    case Case::specific:
      return id_.str();
    case Case::lastUsed:
      return "last";
    case Case::none:
      break;
  }
  return "none";
}

}  // namespace lw
