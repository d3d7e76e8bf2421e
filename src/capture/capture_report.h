#pragma once
// What a capture tells the user besides the workspace: warnings about what it could not read, an
// informational note, and a failure that stops the workspace from being saved. The capture fills
// one on its own thread; the store's properties are set from it on the main thread.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace lw {

struct CaptureReport {
  std::vector<std::string> environmentWarnings;
  std::optional<std::string> informationalMessage;
  std::optional<std::string> failureMessage;

  void addWarningOnce(const std::string& warning) {
    if (std::find(environmentWarnings.begin(), environmentWarnings.end(), warning) == environmentWarnings.end())
      environmentWarnings.push_back(warning);
  }
  // A line of the informational note, after any earlier one; a line already there is not repeated.
  void addNote(const std::string& line) {
    if (!informationalMessage) {
      informationalMessage = line;
    } else if (("\n" + *informationalMessage + "\n").find("\n" + line + "\n") == std::string::npos) {
      *informationalMessage += "\n" + line;
    }
  }
  bool operator==(const CaptureReport&) const = default;
};

// Recorded once per capture when a browser's tabs or a folder window could not be read.
inline constexpr const char* kUnreadableTabsOrFoldersWarning =
    "Some browser tabs or file manager folders could not be read. Review the captured workspace before using it.";

}  // namespace lw
