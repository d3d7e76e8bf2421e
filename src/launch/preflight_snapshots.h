#pragma once
// The windows of the workspace's running applications, read once at the start of a launch before
// anything changes them, and handed back later when a live read of an application's windows comes
// back empty, as long as they still belong to the same launch and process and still answer.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/process_id.h"
#include "platform/windows/window_system.h"

namespace lw {

class BrowserLauncher;
struct BrowserProfile;
namespace platform {
class DisplaySource;
class RunningApplications;
}  // namespace platform

class PreflightSnapshots {
 public:
  struct Dependencies {
    BrowserLauncher& launcher;
    platform::WindowSystem& windows;
    platform::RunningApplications& apps;
    platform::DisplaySource& displays;
    std::function<std::optional<std::string>(const std::string& path)> bundleIdentifierAtPath;
  };

  explicit PreflightSnapshots(Dependencies deps) : deps_(std::move(deps)) {}

  // Fills the launcher's `preflightWindows`: per running application of the workspace, its real
  // windows largest first (all its windows when none is real).
  void capturePreflightSnapshot(const BrowserProfile& profile, std::int64_t generation);
  // The cached windows of the application, or nothing when the entry is missing, of another launch
  // (kept) or another process (dropped), or a cached window no longer answers (dropped).
  std::vector<platform::WindowNumber> validatePreflightEntry(const std::string& bundleIdentifier, pid_t pid,
                                                             std::int64_t generation);

 private:
  Dependencies deps_;
};

}  // namespace lw
