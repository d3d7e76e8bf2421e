#pragma once
// What the sync engine is doing, or why it is not syncing, and the short text users read for it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace lw {

enum class PauseReason { noAccount, userDisabled, quotaExceeded, unsafeLocalState };

std::string_view label(PauseReason reason);

class SyncStatus {
 public:
  enum class Kind { paused, error, disabled, idle, syncing, offline, waiting };

  static SyncStatus paused(PauseReason reason) { return SyncStatus(Kind::paused, reason, {}); }
  static SyncStatus error(std::string text) { return SyncStatus(Kind::error, std::nullopt, std::move(text)); }
  static SyncStatus disabled() { return SyncStatus(Kind::disabled, std::nullopt, {}); }
  static SyncStatus idle() { return SyncStatus(Kind::idle, std::nullopt, {}); }
  static SyncStatus syncing() { return SyncStatus(Kind::syncing, std::nullopt, {}); }
  static SyncStatus offline() { return SyncStatus(Kind::offline, std::nullopt, {}); }
  // Reachable, but changes made here are still to go up (they go at the next cycle).
  static SyncStatus waiting(int changes) { return SyncStatus(Kind::waiting, std::nullopt, {}, changes); }

  Kind kind() const { return kind_; }
  // The reason of a paused status.
  std::optional<PauseReason> pauseReason() const { return reason_; }
  // The text of an error status; empty otherwise.
  const std::string& errorText() const { return text_; }
  // The changes still to go up of a waiting status; 0 otherwise.
  int waitingChanges() const { return count_; }

  std::string label() const;

  // Paused values compare by reason, errors by text, waiting by count, the rest by kind.
  bool operator==(const SyncStatus&) const = default;

 private:
  SyncStatus(Kind kind, std::optional<PauseReason> reason, std::string text, int count = 0)
      : kind_(kind), reason_(reason), text_(std::move(text)), count_(count) {}

  Kind kind_;
  std::optional<PauseReason> reason_;
  std::string text_;
  int count_ = 0;
};

}  // namespace lw
