#pragma once
// The sync passphrase as the user typed it in this run. Kept in memory only: a computer needs it
// once, to open (or first seal) the sync key; after that the key file serves.

#include <mutex>
#include <optional>
#include <string>

namespace lw {

class SyncPassphrase {
 public:
  // An empty text forgets it.
  void set(std::string passphrase) {
    std::lock_guard lock(mutex_);
    if (passphrase.empty())
      value_.reset();
    else
      value_ = std::move(passphrase);
  }
  std::optional<std::string> get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> value_;
};

}  // namespace lw
