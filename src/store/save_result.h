#pragma once
// Whether a store operation's change reached the disk and, when it did not, where and why: the
// views that started the change tell the user, naming the folder and the reason.

#include <filesystem>
#include <string>

#include "base/result.h"

namespace lw {

class SaveResult {
 public:
  static SaveResult saved() { return SaveResult(); }
  // `reason` in the system's words ("Read-only file system", "No space left on device").
  static SaveResult failed(std::filesystem::path folder, std::string reason) {
    SaveResult r;
    r.reachedDisk_ = false;
    r.folder_ = std::move(folder);
    r.reason_ = std::move(reason);
    return r;
  }
  // The reason of a file error: the system's text for its errno when it has one.
  static SaveResult failed(std::filesystem::path folder, const Error& error);

  bool reachedDisk() const { return reachedDisk_; }
  explicit operator bool() const { return reachedDisk_; }
  // The folder that could not be written; empty when the change was refused before any write.
  const std::filesystem::path& folder() const { return folder_; }
  const std::string& reason() const { return reason_; }
  // What the user is told: "Could not write to <folder>: <reason>.", or "Could not save: <reason>."
  // for a change refused before any write.
  std::string message() const;

 private:
  SaveResult() = default;
  bool reachedDisk_ = true;
  std::filesystem::path folder_;
  std::string reason_;
};

}  // namespace lw
