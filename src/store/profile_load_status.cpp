/*
 * Builds the errors of a failed load and compares errors and load statuses. Each factory passes
 * its case, file, backup and cause to the one private constructor, which has describe() compose
 * the user's text at once; errorDescription() and what() then just hand out the stored string. The
 * too-large case goes the same way but replaces that text afterwards. The wording depends on
 * whether a backup path is present, so a factory must be given one only for a copy that exists.
 */
#include "store/profile_load_status.h"

namespace lw {

namespace {
std::string describe(ProfileLoadError::Case c, const std::filesystem::path& url, bool hasBackup) {
  const std::string name = url.filename().string();
  if (c == ProfileLoadError::Case::fileUnreadable)
    return "Larchwise could not read your workspace file (" + name + ").";
  if (hasBackup) {
    return "Larchwise could not decode your workspace data (" + name +
           "). A timestamped backup was saved in the same folder.";
  }
  return "Larchwise could not decode your workspace data (" + name +
         "). No backup copy could be saved; the file was left as it is.";
}
}  // namespace

// description_ is declared last, so the members that describe() reads are already set; the
// parameters have been moved from by then.
ProfileLoadError::ProfileLoadError(Case c, std::filesystem::path url, std::optional<std::filesystem::path> backup,
                                   Error underlying)
    : case_(c),
      url_(std::move(url)),
      backupURL_(std::move(backup)),
      underlying_(std::move(underlying)),
      description_(describe(case_, url_, backupURL_.has_value())) {}

ProfileLoadError ProfileLoadError::decodeFailedWithExistingData(std::filesystem::path originalURL,
                                                                std::optional<std::filesystem::path> backupURL,
                                                                Error underlying) {
  return ProfileLoadError(Case::decodeFailedWithExistingData, std::move(originalURL), std::move(backupURL),
                          std::move(underlying));
}

ProfileLoadError ProfileLoadError::tooLarge(std::filesystem::path originalURL,
                                            std::optional<std::filesystem::path> backupURL, std::uint64_t bytes,
                                            std::uint64_t limitBytes) {
  // Rounds up, so a file just over the limit never shows the limit's own size: 67108865 bytes, one
  // more than 64 MB, gives 65, while exactly 64 MB gives 64.
  auto megabytes = [](std::uint64_t n) { return std::to_string((n + (1u << 20) - 1) >> 20); };
  // Taken before originalURL is moved into the error below.
  const std::string name = originalURL.filename().string();
  const std::string size = megabytes(bytes) + " MB; the limit is " + megabytes(limitBytes) + " MB";
  ProfileLoadError error(Case::decodeFailedWithExistingData, std::move(originalURL), std::move(backupURL),
                         Error{name + " is too large (" + size + ")"});
  // Replaces the text from describe(), which would speak of decoding; the kind stays
  // decodeFailedWithExistingData, so code that switches on it treats both alike.
  error.description_ = "Larchwise could not load your workspace data (" + name + "): too large (" + size + "). " +
                       (error.backupURL_ ? "A timestamped backup was saved in the same folder."
                                         : "No backup copy could be saved; the file was left as it is.");
  return error;
}

ProfileLoadError ProfileLoadError::fileUnreadable(std::filesystem::path url, Error underlying) {
  return ProfileLoadError(Case::fileUnreadable, std::move(url), std::nullopt, std::move(underlying));
}

std::string ProfileLoadError::errorDescription() const { return description_; }

// The description is not compared.
bool ProfileLoadError::operator==(const ProfileLoadError& other) const {
  return case_ == other.case_ && url_ == other.url_ && backupURL_ == other.backupURL_ &&
         underlying_.message == other.underlying_.message && underlying_.code == other.underlying_.code;
}

Error fileReadCorruptFileError() {
  return Error{"The file couldn't be opened because it isn't in the correct format.", 259};
}

// Two `never` values are equal whatever their time and reason hold.
bool ProfileLoadStatus::operator==(const ProfileLoadStatus& other) const {
  if (case_ != other.case_) return false;
  if (case_ == Case::never) return true;
  return at_ == other.at_ && reason_ == other.reason_;
}

}  // namespace lw
