#pragma once
// The update checker over our signed feed: the feed and its ".sig" fetched on the queue
// "app.larchwise.updates" over the one HTTP client, the signature checked before a byte is parsed,
// the highest newer version offered. It only finds out: the package manager installs. Results and
// every report reach the delegate and the user on the main executor.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "base/serial_queue.h"
#include "platform/updates/update_backend.h"

namespace lw {

class Clock;
class Executor;
class Settings;

class AppcastUpdateBackend final : public UpdateBackend {
 public:
  static constexpr const char* kQueueLabel = "app.larchwise.updates";
  static constexpr const char* kLastUpdateCheckDateKey = "LastUpdateCheckDate";
  static constexpr double kCheckInterval = 86400;
  static constexpr const char* kErrorDomain = "app.larchwise.updates";
  enum ErrorCode : int { noUpdate = 1, unreachable = 2, badSignature = 3, invalidFeed = 4 };

  struct Limits {
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds total{30000};  // the feed and its signature together
  };

  struct Dependencies {
    Settings& settings;
    Clock& clock;
    Executor& main;
    std::string feedURL;         // https (http only to the loopback address)
    std::string rawPublicKey;    // 32 bytes
    std::string runningVersion;  // dotted numbers
    UpdateUserDriver* ui = nullptr;
    Limits limits{};
  };

  explicit AppcastUpdateBackend(Dependencies deps);
  // Aborts a fetch that is under way.
  ~AppcastUpdateBackend() override;

  void start(UpdateBackendDelegate& delegate) override;
  std::optional<std::string> feedURL() const override { return deps_.feedURL; }
  bool automaticallyChecksForUpdates() const override { return automatic_; }
  void setAutomaticallyChecksForUpdates(bool on) override;
  // False while a found update's offer is open.
  bool canCheckForUpdates() const override { return !offerOpen_; }
  std::optional<Date> lastUpdateCheckDate() const override { return lastCheck_; }
  double updateCheckInterval() const override { return kCheckInterval; }
  void checkForUpdatesInBackground() override { startCheck(false); }
  void checkForUpdates() override { startCheck(true); }

 private:
  struct Outcome;
  void startCheck(bool userInitiated);
  void scheduleNextCheck();
  Outcome fetch() const;
  void deliver(Outcome outcome, bool userInitiated);

  Dependencies deps_;
  UpdateBackendDelegate* delegate_ = nullptr;
  bool automatic_ = false;
  std::optional<Date> lastCheck_;
  bool inFlight_ = false;
  bool userAskedDuringCheck_ = false;
  bool offerOpen_ = false;
  std::uint64_t offerGeneration_ = 0;
  std::uint64_t scheduleGeneration_ = 0;
  std::atomic<bool> cancel_{false};
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // Last: joined first, while what a running fetch reads still exists.
  SerialQueue queue_;
};

// Where this build looks for updates: the CMake cache variables LARCHWISE_UPDATE_FEED_URL and
// LARCHWISE_UPDATE_PUBLIC_KEY (base64 of a raw Ed25519 key). Both empty by default.
struct UpdateFeedSettings {
  std::string feedURL;
  std::string publicKeyBase64;
  static UpdateFeedSettings fromBuild();
};

// The appcast backend when the feed is an allowed address and the key a valid one; otherwise
// `UnconfiguredUpdateBackend`, with a log line saying why (nothing is ever contacted then).
std::unique_ptr<UpdateBackend> makeUpdateBackend(const UpdateFeedSettings& feed, Settings& settings, Clock& clock,
                                                 Executor& main, std::string runningVersion, UpdateUserDriver* ui);

}  // namespace lw
