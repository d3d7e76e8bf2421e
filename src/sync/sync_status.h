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
  enum class Kind { paused, error, disabled, idle, syncing, offline };

  static SyncStatus paused(PauseReason reason) { return SyncStatus(Kind::paused, reason, {}); }
  static SyncStatus error(std::string text) { return SyncStatus(Kind::error, std::nullopt, std::move(text)); }
  static SyncStatus disabled() { return SyncStatus(Kind::disabled, std::nullopt, {}); }
  static SyncStatus idle() { return SyncStatus(Kind::idle, std::nullopt, {}); }
  static SyncStatus syncing() { return SyncStatus(Kind::syncing, std::nullopt, {}); }
  static SyncStatus offline() { return SyncStatus(Kind::offline, std::nullopt, {}); }

  Kind kind() const { return kind_; }
  // The reason of a paused status.
  std::optional<PauseReason> pauseReason() const { return reason_; }
  // The text of an error status; empty otherwise.
  const std::string& errorText() const { return text_; }

  std::string label() const;

  // Paused values compare by reason, errors by text, the rest by kind.
  bool operator==(const SyncStatus&) const = default;

 private:
  SyncStatus(Kind kind, std::optional<PauseReason> reason, std::string text)
      : kind_(kind), reason_(reason), text_(std::move(text)) {}

  Kind kind_;
  std::optional<PauseReason> reason_;
  std::string text_;
};

}  // namespace lw
