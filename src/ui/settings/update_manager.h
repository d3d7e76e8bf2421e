#pragma once
// The application's one software-update controller over an `UpdateBackend`: one silent check a
// session (only while automatic checks are on), the check the user asks for, a forced check for
// testing, the automatic-check switch, and the backend's reports turned into the state the settings
// show. Every report is logged. Qt-free; state changes on the main executor.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/date.h"
#include "base/observers.h"
#include "platform/updates/update_backend.h"

namespace lw {

class Clock;
class Executor;
class Settings;

class UpdateManager final : public UpdateBackendDelegate {
 public:
  static constexpr const char* kLastUpdateCheckDateKey = "LastUpdateCheckDate";

  struct Dependencies {
    Settings& settings;
    Clock& clock;
    Executor& mainExecutor;
    UpdateBackend& backend;
    std::string appVersion;  // the running short version
    std::string buildNumber;
    std::string appIdentity;
    std::string osVersion;
    std::optional<std::string> feedURLSetting;  // the feed address of the build settings
  };

  // Starts the backend with the user's automatic-check choice ("automaticallyChecksForUpdates",
  // absent = off) and logs the feed in use. Main thread.
  explicit UpdateManager(Dependencies deps);
  ~UpdateManager() override;

  bool canCheckForUpdates() const { return canCheckForUpdates_; }
  std::optional<Date> lastUpdateCheckDate() const { return lastUpdateCheckDate_; }
  bool automaticUpdatesEnabled() const { return automaticUpdatesEnabled_; }
  bool updateInProgress() const { return updateInProgress_; }
  const std::string& lastUpdateCheckResult() const { return lastUpdateCheckResult_; }
  bool updateAvailable() const { return updateAvailable_; }
  bool updateCheckInProgress() const { return updateCheckInProgress_; }
  bool hasCheckedThisSession() const { return hasCheckedThisSession_; }
  // Whether the user's check (the menu command, the General page's button) may start now.
  bool canStartUserCheck() const { return canCheckForUpdates_ && !updateInProgress_; }
  [[nodiscard]] Subscription observeChanges(std::function<void()> callback) {
    return changed_.add(std::move(callback));
  }

  // The shell's launch and activation.
  void applicationWillFinishLaunching();
  void applicationDidBecomeActive();

  void checkForUpdates();
  void forceCheckForUpdates();
  void checkForUpdatesSilently();
  // Flips the switch; callers flip only when the asked value differs.
  void setAutomaticUpdatesEnabled();
  void recordUpdateCheckDate();

  std::string updateIntervalDescription() const;
  std::string lastCheckDescription() const;

  // UpdateBackendDelegate: logs where called, changes state on the main executor.
  void didFinishLoadingAppcast(const std::vector<AppcastItem>& items) override;
  void evaluatingBestValidUpdate(const std::vector<AppcastItem>& items) override;
  void didNotFindUpdate(const UpdateError& error) override;
  void didFindValidUpdate(const AppcastItem& item) override;
  void didAbort(const UpdateError& error) override;
  void didCloseOffer() override;

  static std::string intervalDescription(double seconds);

 private:
  void configureUpdater();
  void onMain(std::function<void()> change);
  void logVersion() const;
  void changed() { changed_.notify(); }

  Dependencies deps_;
  bool canCheckForUpdates_ = true;
  std::optional<Date> lastUpdateCheckDate_;
  bool automaticUpdatesEnabled_ = false;
  bool updateInProgress_ = false;
  std::string lastUpdateCheckResult_;
  bool updateAvailable_ = false;
  bool updateCheckInProgress_ = false;
  bool hasCheckedThisSession_ = false;
  ObserverList<> changed_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
