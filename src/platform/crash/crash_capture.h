#pragma once
// Capture of fatal signals into a small report file, sent (or discarded) at the next start.
// The Linux backend is an async-signal-safe handler (linux/signal_crash_capture.h).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw::platform {

class CrashCapture {
 public:
  virtual ~CrashCapture() = default;
  // Writes reports of fatal signals into `directory` (created 0700) from now on. False when the
  // handler could not be installed.
  virtual bool install(const std::filesystem::path& directory) = 0;
  virtual void uninstall() = 0;
  virtual bool isInstalled() const = 0;
  // The tags a report carries, replacing the earlier ones. Called outside the handler.
  virtual void setTags(const std::map<std::string, std::string>& tags) = 0;
};

// One report as the handler wrote it.
struct CrashFileReport {
  int signal = 0;
  std::string signalName;
  int code = 0;
  std::uint64_t address = 0;
  std::int64_t pid = 0;
  std::int64_t unixTime = 0;
  std::map<std::string, std::string> tags;
  std::vector<std::uint64_t> frames;
};

// Report files carry this prefix and the ".crash" extension.
inline constexpr std::string_view kCrashFilePrefix = "crash-";
inline constexpr std::string_view kCrashFileExtension = ".crash";

// Tags as the handler writes them: one "tag <key>=<value>" line each; line breaks and "=" in keys
// become blanks, and the whole block is cut at `limit` bytes on a line boundary.
std::string formatCrashTags(const std::map<std::string, std::string>& tags, std::size_t limit);
std::optional<CrashFileReport> parseCrashFile(std::string_view text);
// The report files in `directory`, oldest name first.
std::vector<std::filesystem::path> pendingCrashFiles(const std::filesystem::path& directory);

// The backend of this platform; null where there is none.
std::unique_ptr<CrashCapture> makeSignalCrashCapture();

}  // namespace lw::platform
