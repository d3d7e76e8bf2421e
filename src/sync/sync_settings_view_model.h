#pragma once
// What the sync settings page shows and does, without Qt: the sync switch, the account check over
// a container of the page's own, the engine's status and last sync, Sync Now, the reset, and the
// sync server's address and password. The page builds it each time it comes on screen.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/date.h"
#include "base/observers.h"
#include "base/result.h"
#include "platform/cloud/sync_server_settings.h"

namespace lw {

class SyncPassphrase;

class AnalyticsService;
class SyncEngine;
class Settings;
class SyncContainer;
class SyncContainerFactory;
class SyncLogBuffer;

class SyncSettingsViewModel {
 public:
  enum class DotColor { orange, red, green, blue, gray };

  static constexpr const char* kCrashedText =
      "Sync was disabled because the previous attempt crashed. Press Retry to try again.";
  static constexpr const char* kNotConfiguredText = "Sync is unavailable because no sync server is set up.";
  static constexpr const char* kCannotInspectText =
      "Sync is unavailable because the sync server settings cannot be read. Check them and try again.";
  static constexpr const char* kContainerFailedText =
      "Unable to initialize sync. Please restart the app and try again.";
  static constexpr const char* kLoginRefusedText =
      "The sync server turned the login down: check the user, database and password in Sync Server Settings";
  static constexpr const char* kServerBusyText = "The sync server is busy; it is asked again on the next visit";

  struct Dependencies {
    Settings& settings;
    SyncEngine& engine;
    SyncLogBuffer& log;
    SyncContainerFactory& containerFactory;  // makes the page's own container for the account check
    AnalyticsService& analytics;
    std::filesystem::path configFolder;  // where "sync_password" goes
    // "5 min ago" for a past date, relative to now.
    std::function<std::string(Date)> relativeText;
    SyncPassphrase* passphrase = nullptr;  // what opens the sync key the server holds sealed
  };

  explicit SyncSettingsViewModel(Dependencies deps);
  ~SyncSettingsViewModel();
  SyncSettingsViewModel(const SyncSettingsViewModel&) = delete;
  SyncSettingsViewModel& operator=(const SyncSettingsViewModel&) = delete;

  // After every change of what the page shows (the engine's changes included).
  [[nodiscard]] Subscription observeChanges(std::function<void()> callback) {
    return changed_.add(std::move(callback));
  }

  // ---- what the page shows ----
  bool syncEnabled() const;
  const std::optional<bool>& accountAvailable() const { return accountAvailable_; }
  // When set, the page shows only the unavailable notice with this text.
  const std::optional<std::string>& initError() const { return initError_; }
  bool noticeOffersRetry() const;
  bool noticeOffersServerSettings() const { return notConfigured_; }
  std::string accountText() const;
  // Why the account is not available, when the check learned it ("The server's certificate is not
  // trusted …"); none while checking or when it is available.
  const std::optional<std::string>& accountProblem() const { return accountProblem_; }
  bool accountOffersServerSettings() const { return accountAvailable_ != true; }
  // Sync can always be switched off; on only with the account available.
  bool switchEnabled() const { return accountAvailable_ == true || syncEnabled(); }
  std::string statusLabel() const;
  DotColor statusColor() const;
  // "Last synced … ago", "Not synced yet" or nothing.
  std::string lastSyncedLine() const;
  bool showsSyncNow() const { return syncEnabled(); }

  // ---- what the page does ----
  void handleAppear();
  // The user moved the switch.
  void setSyncEnabled(bool on);
  void syncNow();
  void retry();
  // After both confirmations.
  void resetSyncData();

  SyncServerSettings serverSettings() const;
  // A password is kept in its file.
  bool hasStoredPassword() const;
  // Stores the address in the user defaults and the password (when given) only in its own file,
  // then checks the account again. An empty password removes the stored one. A sync passphrase
  // (when given) is kept in memory only and the next cycle uses it; one too short is refused and
  // nothing is saved.
  Result<void> saveServerSettings(const SyncServerSettings& server, const std::optional<std::string>& password,
                                  const std::optional<std::string>& syncPassphrase = std::nullopt);

 private:
  bool runPrechecks();
  void checkAccount();
  void changed() { changed_.notify(); }

  Dependencies deps_;
  std::optional<bool> accountAvailable_;
  std::optional<std::string> initError_;
  std::optional<std::string> accountProblem_;
  bool notConfigured_ = false;
  std::shared_ptr<SyncContainer> container_;  // the page's own, alive while its answer is awaited
  Subscription engineChanges_;
  ObserverList<> changed_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
