/*
 * Turns a failed save into the reason and sentence shown to the user; a nonzero error code takes
 * the system's text, otherwise the error's own message is used.
 */
#include "store/save_result.h"

#include <cstring>

namespace lw {

SaveResult SaveResult::failed(std::filesystem::path folder, const Error& error) {
  return failed(std::move(folder), error.code != 0 ? std::string(std::strerror(error.code)) : error.message);
}

std::string SaveResult::message() const {
  if (reachedDisk_) return {};
  if (folder_.empty()) return "Could not save: " + reason_ + ".";
  return "Could not write to " + folder_.string() + ": " + reason_ + ".";
}

}  // namespace lw
