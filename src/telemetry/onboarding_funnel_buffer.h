#pragma once
// Onboarding events that happen before the user opted in wait in one JSON file and are replayed on
// opt-in. The file lives in the application's own data folder.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/date.h"
#include "store/store_services.h"

namespace lw {

class OnboardingFunnelBuffer {
 public:
  struct Entry {
    std::string event;  // the event's raw value
    Date occurredAt;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::int64_t> ints;
    std::map<std::string, bool> bools;

    // "occurred_at" (ISO 8601, UTC), "schema_version" 1, then strings, ints and bools, each
    // replacing an earlier value under the same key.
    AnalyticsProperties analyticsProperties() const;
    bool operator==(const Entry&) const = default;
  };

  explicit OnboardingFunnelBuffer(std::filesystem::path fileURL) : fileURL_(std::move(fileURL)) {}
  // <dataHome>/Larchwise/onboarding_funnel_buffer.json
  static std::filesystem::path defaultFile(const std::filesystem::path& dataHome);

  const std::filesystem::path& fileURL() const { return fileURL_; }
  // A missing or undecodable file reads as an empty list.
  std::vector<Entry> load() const;
  // Creates the folder when missing and writes atomically; failures are ignored.
  void save(const std::vector<Entry>& entries) const;
  // Deletes the file; failures (also a missing file) are ignored.
  void clear() const;

 private:
  std::filesystem::path fileURL_;
};

}  // namespace lw
