/*
 * Maps pause reasons and status kinds to the short text users read; a paused status takes its text
 * from its reason.
 */
#include "sync/sync_status.h"

namespace lw {

std::string_view label(PauseReason reason) {
  switch (reason) {
    case PauseReason::noAccount:
      return "Sign in to the sync server";
    case PauseReason::userDisabled:
      return "Paused";
    case PauseReason::quotaExceeded:
      return "Sync server storage full";
    case PauseReason::unsafeLocalState:
      return "Paused \u2013 workspace data error";
  }
  return "Paused";
}

std::string SyncStatus::label() const {
  switch (kind_) {
    case Kind::paused:
      // Qualified because plain "label" would find the member function here. A missing reason
      // reads as "Paused".
      return std::string(lw::label(reason_.value_or(PauseReason::userDisabled)));
    case Kind::error:
      return "Error: " + text_;
    case Kind::disabled:
      return "Off";
    case Kind::idle:
      return "Up to date";
    case Kind::syncing:
      return "Syncing\u2026";
    case Kind::offline:
      return "Offline";
    case Kind::waiting:
      // A count of 1 gives "1 change waiting"; 0 or 3 give "changes".
      return "Not synced yet: " + std::to_string(count_) + (count_ == 1 ? " change" : " changes") + " waiting";
  }
  return "Off";
}

}  // namespace lw
