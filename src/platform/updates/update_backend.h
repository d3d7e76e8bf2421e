#pragma once
// The software-update service as the update controller uses it: an appcast feed, its automatic
// checks and schedule, a background check and a check with its own windows, and the reports it
// makes while checking. Reports may arrive on any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"

namespace lw {

struct AppcastItem {
  std::string displayVersionString;
  std::string versionString;
  std::optional<std::string> title;
  std::optional<Date> date;
  std::optional<std::string> minimumSystemVersion;
  std::optional<std::string> downloadPage;
  std::optional<std::string> releaseNotes;
};

struct UpdateError {
  std::string description;
  std::string domain;
  std::int64_t code = 0;
};

class UpdateBackendDelegate {
 public:
  virtual ~UpdateBackendDelegate() = default;
  virtual void didFinishLoadingAppcast(const std::vector<AppcastItem>& items) = 0;
  // The service is choosing among the items; it keeps its own choice.
  virtual void evaluatingBestValidUpdate(const std::vector<AppcastItem>& items) = 0;
  virtual void didNotFindUpdate(const UpdateError& error) = 0;
  virtual void didFindValidUpdate(const AppcastItem& item) = 0;
  virtual void didAbort(const UpdateError& error) = 0;
  // The offer of a found update was closed (installed, skipped or dismissed).
  virtual void didCloseOffer() = 0;
};

// What the user sees of a check: the offer of a found update after any check, and the other
// outcomes of a check the user asked for. Called on the main thread.
class UpdateUserDriver {
 public:
  virtual ~UpdateUserDriver() = default;
  // `closed` runs once, on the main thread, when the offer goes away, whatever closed it.
  virtual void showUpdateFound(const AppcastItem& item, std::function<void()> closed) = 0;
  virtual void showUpToDate() = 0;
  virtual void showCheckFailed(const std::string& reason) = 0;
};

class UpdateBackend {
 public:
  virtual ~UpdateBackend() = default;
  virtual void start(UpdateBackendDelegate& delegate) = 0;
  virtual std::optional<std::string> feedURL() const = 0;
  virtual bool automaticallyChecksForUpdates() const = 0;
  virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
  virtual bool canCheckForUpdates() const = 0;
  virtual std::optional<Date> lastUpdateCheckDate() const = 0;
  virtual double updateCheckInterval() const = 0;  // seconds
  virtual void checkForUpdatesInBackground() = 0;
  // A check that shows the service's own windows.
  virtual void checkForUpdates() = 0;
};

// No feed is configured: a check is never possible and nothing is contacted.
class UnconfiguredUpdateBackend final : public UpdateBackend {
 public:
  void start(UpdateBackendDelegate&) override {}
  std::optional<std::string> feedURL() const override { return std::nullopt; }
  bool automaticallyChecksForUpdates() const override { return automatic_; }
  void setAutomaticallyChecksForUpdates(bool on) override { automatic_ = on; }
  bool canCheckForUpdates() const override { return false; }
  std::optional<Date> lastUpdateCheckDate() const override { return std::nullopt; }
  double updateCheckInterval() const override { return 86400; }
  void checkForUpdatesInBackground() override {}
  void checkForUpdates() override {}

 private:
  bool automatic_ = false;
};

// Dotted versions compared part by part as numbers ("2.10" > "2.9", "1.2" == "1.2.0"); a part
// that is not a number compares by its text.
int compareVersions(std::string_view a, std::string_view b);
// Dotted decimal numbers only ("1.2.10"); an update feed's version must be one ("1.x" is not).
bool isNumericVersion(std::string_view text);
inline bool isNewerVersion(std::string_view candidate, std::string_view current) {
  return compareVersions(candidate, current) > 0;
}

}  // namespace lw
