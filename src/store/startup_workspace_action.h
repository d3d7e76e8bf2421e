#pragma once
// What to launch a few seconds after start-up, as the settings store it: a workspace id's
// upper-case text, "none" or "last".

#include <optional>
#include <string>
#include <string_view>

#include "base/uuid.h"

namespace lw {

class StartupWorkspaceAction {
 public:
  enum class Case { specific, none, lastUsed };

  static StartupWorkspaceAction specific(Uuid id) { return StartupWorkspaceAction(Case::specific, id); }
  static StartupWorkspaceAction none() { return StartupWorkspaceAction(Case::none, {}); }
  static StartupWorkspaceAction lastUsed() { return StartupWorkspaceAction(Case::lastUsed, {}); }

  // Exact, case-sensitive: "last", "none", a UUID in either letter case; anything else is none.
  static StartupWorkspaceAction fromStoredValue(std::string_view text);
  std::string storedValue() const;

  Case kind() const { return case_; }
  // The workspace of a `specific` action.
  std::optional<Uuid> workspaceID() const { return case_ == Case::specific ? std::optional<Uuid>(id_) : std::nullopt; }

  bool operator==(const StartupWorkspaceAction& other) const {
    return case_ == other.case_ && (case_ != Case::specific || id_ == other.id_);
  }

 private:
  StartupWorkspaceAction(Case c, Uuid id) : case_(c), id_(id) {}
  Case case_;
  Uuid id_;
};

}  // namespace lw
