#pragma once
// The outcome of the store's load at creation and the error of a failed load, with the texts the
// recovery screen shows.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "base/date.h"
#include "base/result.h"

namespace lw {

class ProfileLoadError : public std::exception {
 public:
  enum class Case { decodeFailedWithExistingData, fileUnreadable };

  // A file that was read but is empty or does not decode. `backupURL` is absent when no copy of
  // the file could be made: the screen must never point at a backup that does not exist.
  static ProfileLoadError decodeFailedWithExistingData(std::filesystem::path originalURL,
                                                       std::optional<std::filesystem::path> backupURL,
                                                       Error underlying);
  // A file that could not be read at all; no copy is made.
  static ProfileLoadError fileUnreadable(std::filesystem::path url, Error underlying);
  // A file larger than the store reads, kept with a copy like one that does not decode; the
  // description names its size and the limit, in MB rounded up.
  static ProfileLoadError tooLarge(std::filesystem::path originalURL, std::optional<std::filesystem::path> backupURL,
                                   std::uint64_t bytes, std::uint64_t limitBytes);

  Case kind() const { return case_; }
  // The file that failed (the case's first URL).
  const std::filesystem::path& url() const { return url_; }
  const std::optional<std::filesystem::path>& backupURL() const { return backupURL_; }
  const Error& underlying() const { return underlying_; }

  std::string errorDescription() const;
  const char* what() const noexcept override { return description_.c_str(); }

  bool operator==(const ProfileLoadError& other) const;

 private:
  ProfileLoadError(Case c, std::filesystem::path url, std::optional<std::filesystem::path> backup, Error underlying);

  Case case_;
  std::filesystem::path url_;
  std::optional<std::filesystem::path> backupURL_;
  Error underlying_;
  std::string description_;
};

// The error the platform gives for a file that is empty where data was expected.
Error fileReadCorruptFileError();

class ProfileLoadStatus {
 public:
  enum class Case { success, failed, never };

  static ProfileLoadStatus success(Date at) { return ProfileLoadStatus(Case::success, at, {}); }
  static ProfileLoadStatus failed(Date at, std::string reason) {
    return ProfileLoadStatus(Case::failed, at, std::move(reason));
  }
  static ProfileLoadStatus never() { return ProfileLoadStatus(Case::never, {}, {}); }

  Case kind() const { return case_; }
  bool isSuccess() const { return case_ == Case::success; }
  bool isFailed() const { return case_ == Case::failed; }
  // The time of success or failure; meaningless for `never`.
  Date at() const { return at_; }
  // The failure's description; empty otherwise.
  const std::string& reason() const { return reason_; }

  bool operator==(const ProfileLoadStatus& other) const;

 private:
  ProfileLoadStatus(Case c, Date at, std::string reason) : case_(c), at_(at), reason_(std::move(reason)) {}

  Case case_;
  Date at_;
  std::string reason_;
};

}  // namespace lw
