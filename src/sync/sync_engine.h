#pragma once
// SyncEngine keeps the synced half of every workspace in step between the user's machines
// through one record zone on the sync server. It uploads what changed here, applies what changed
// elsewhere, resolves conflicts by the later edit and maps the server's errors to a status. An edit
// made here stays owed to the server from the moment it is made (also while sync is off) until the
// server accepts it: every cycle sends what is owed before it fetches, and a fetched version never
// silently replaces an unsent edit. The version that loses a conflict is logged, kept in a file of
// the data folder and named in a notice, on the computer where it was made too.
//
// The server is not trusted with what a version claims: the number, edit time and computer are
// sealed with it (SyncRecordConverter). A version older than one seen here is refused and named, the
// sealed edit time decides conflicts, and one in the future is taken as now. A new server or
// account is read first; only what is newer there by the edit times goes up.
//
// Everything runs on the main executor, as continuations of the database's completions; nothing
// blocks. One operation (a cycle, an upload or a flush of deletions) runs at a time: triggers that
// arrive meanwhile are queued and merged, so an older fetch can never be applied after a newer one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/observers.h"
#include "platform/cloud/sync_database.h"
#include "store/store_services.h"
#include "sync/sync_record_converter.h"
#include "sync/sync_state.h"
#include "sync/sync_status.h"
#include "telemetry/analytics_event.h"

namespace lw {

class Clock;
class CrashReporter;
class Executor;
class Settings;
class SyncLogBuffer;

// An error that reaches the engine's error mapping: the server's, or the engine's own.
struct SyncEngineFailure {
  std::optional<SyncDatabaseError> database;  // none for the engine's own errors
  std::string localizedDescription;
  std::string fullText;

  static SyncEngineFailure from(const SyncDatabaseError& error);
  static SyncEngineFailure containerUnavailable();
};

// "2024-05-01 09:30:00 +0000"; the distant past reads "0001-01-01 00:00:00 +0000".
std::string syncDateText(std::optional<Date> date);

class SyncEngine final : public SyncEngineService {
 public:
  static constexpr const char* kEnabledKey = "CloudKitSyncEnabled";
  static constexpr const char* kContainerIdentifier = "iCloud.com.quenbydastrel.larchwise";
  static constexpr const char* kZoneName = "ProfilesZone";
  static constexpr const char* kSubscriptionID = "ProfilesZoneSubscription";
  static constexpr double kPollingInterval = 300;
  static constexpr double kErrorReportCooldown = 1800;
  static constexpr const char* kUnavailableText = "Sync server unavailable on this system";
  // The notices: the workspace's name, then where the other version is kept.
  static constexpr const char* kTwoEditsNotice = "'%s' was changed on two computers; the other version is kept in %s";
  static constexpr const char* kDeletedNotice =
      "'%s' was deleted on another computer after it was changed here; the changed version is kept in %s";
  // Versions that lost a conflict, one file each, in the data folder.
  static constexpr const char* kConflictFolder = "sync_conflicts";
  // The secret that keys the content hashes of the state file, in the data folder.
  static constexpr const char* kStateKeyFile = "sync_state_key";
  // How far an edit time may lie ahead of this computer's clock before it counts as now.
  static constexpr double kFutureAllowance = 300;

  // A source of events (wake, activation): registers a callback, which runs on the main thread.
  using EventSource = std::function<Subscription(std::function<void()>)>;

  struct Dependencies {
    Settings& settings;
    Clock& clock;
    Executor& mainExecutor;
    SyncProfileStore& profileStore;
    SyncContainerFactory& containerFactory;
    SyncLogBuffer& log;
    AnalyticsService& analytics;
    // True when analytics is configured and the device name was not seen before (it is then kept).
    std::function<bool(const std::string& deviceName)> rememberDeviceName;
    CrashReporter& crashReporter;
    std::filesystem::path dataFolder;
    std::string appVersion;
    EventSource wakeEvents;        // may be empty
    EventSource activationEvents;  // may be empty
  };

  // Creates the data folder and loads the state file; touches no server.
  explicit SyncEngine(Dependencies deps);
  ~SyncEngine() override;
  SyncEngine(const SyncEngine&) = delete;
  SyncEngine& operator=(const SyncEngine&) = delete;

  // ---- published ----
  const SyncStatus& status() const { return status_; }
  const std::optional<Date>& lastSyncedAt() const { return lastSyncedAt_; }
  // Lines telling the user what sync did to a workspace ("'Falcon' was changed on two computers; the
  // other version is kept in …"), oldest first, until dismissed.
  const std::vector<std::string>& notices() const { return notices_; }
  void dismissNotices();
  // After every assignment of status or lastSyncedAt, and every change of the notices.
  [[nodiscard]] Subscription observeChanges(std::function<void()> callback) {
    return changed_.add(std::move(callback));
  }

  // ---- entry points (main thread) ----
  void start();
  void stop();
  void performSync();
  void requestSync(const std::vector<BrowserProfile>& profiles) override;
  void recordLocalDeletion(const Uuid& id) override;
  void handleRemoteNotification(const SyncNotificationUserInfo& userInfo);
  void resetSyncData();

  bool isStarted() const { return isStarted_; }
  const SyncState& state() const { return state_; }
  const std::filesystem::path& stateURL() const { return stateURL_; }
  const SyncRecordZoneID& zoneID() const { return zoneID_; }

  // ---- used inside the engine; public for tests ----
  bool shouldReportError(SyncErrorType type);

 private:
  enum class Applied { changed, unchanged, skipped, failed, refused };
  struct UploadEntry {
    SyncRecord record;
    Uuid id;
    std::string hash;  // keyed
    SyncRecordVersion version;
  };
  struct UploadOutcome {
    std::optional<SyncEngineFailure> requestFailure;
    std::set<SyncRecordID> accepted;
    std::map<SyncRecordID, std::string> acceptedTags;
    std::map<SyncRecordID, SyncDatabaseError> failures;  // still pending afterwards
    std::map<SyncRecordID, SyncRecordVersion> sent;      // what each record's last attempt claimed
    std::set<SyncRecordID> deletedOnServer;              // saved over a deletion: the next fetch decides
  };
  using Done = std::function<void()>;
  using FailureDone = std::function<void(std::optional<SyncEngineFailure>)>;
  // `unreachable`: the request itself failed (a cycle then stops before its fetch).
  using UploadDone = std::function<void(bool unreachable)>;

  bool enabled() const;
  void setStatus(SyncStatus status);
  void logInfo(std::string message);
  void logWarning(std::string message);
  void logError(std::string message);
  void saveState();
  void markSynced();
  bool isLocalDataSafe();
  bool zoneSeen() const;
  // Brings the owed edits in line with the workspaces; the records of those to send.
  std::vector<UploadEntry> notePendingEdits(const std::vector<BrowserProfile>& profiles);
  int waitingChanges() const;
  void setSettledStatus();
  // A new server or account: what it holds is read before anything goes up to it.
  void adoptAccount();
  // Writes the losing version of a conflict to a file, logs where it is and tells the user.
  void keepLosingVersion(const Uuid& id, const std::string& name, const std::string& payload,
                         const std::string& keptSide, const std::string& notice = kTwoEditsNotice);
  void addNotice(std::string line);
  // The content hash as the state keeps it: keyed with this computer's secret.
  std::string keyed(const std::string& contentHash);
  void keyStoredHashes();
  std::string workspaceName(const Uuid& id, const std::string& fallback) const;
  // A remote edit time past now and the allowance counts as now (logged).
  Date believableTime(Date claimed, const std::string& name);
  // False, after logging and naming it, for a version older than one seen here.
  bool acceptVersion(const Uuid& id, const SyncRecordVersion& version, const std::string& name);
  void refuse(const std::string& key, const std::string& name, const std::string& why);
  void noteSeen(const Uuid& id, const SyncRecordVersion& version, bool mine);
  std::int64_t nextNumber(const Uuid& id) const;
  // The status after a cycle or upload: what was refused or skipped, else waiting or idle.
  std::string problemsText() const;

  std::shared_ptr<SyncContainer> makeContainer();
  // The database, or none after setting the error status and stopping (logged).
  std::shared_ptr<SyncDatabase> database();
  void runStartSequence();
  void registerObservers();
  void startPollingTimer();
  void schedulePoll(std::uint64_t generation);

  // One operation at a time.
  void pump();
  void runCycle(Done done);
  void runFlushOnly(Done done);
  void ensureZoneAndSubscription(FailureDone done);
  void flushPendingDeletes(Done done);
  void fetchRemoteChanges(std::function<void(std::optional<SyncEngineFailure>, int changed, int deleted)> done);
  Applied applyRemoteRecord(const SyncRecord& record);
  // True when the workspace has an unsent edit that is later than the remote version (the remote
  // one is then kept in a file and the edit goes up); a remote version that wins keeps the edit.
  bool localEditWins(const Uuid& id, const SyncRecord& remote, const SyncRecordConverter::Read& read);
  // A deletion the store could not write sets *incomplete: it comes again with the next fetch.
  void applyRemoteDeletion(const SyncRecordID& id, std::optional<Date> deletedAt, int* deleted, bool* incomplete);
  void noteRemoteDevice(const std::string& deviceName);
  void uploadChanges(std::vector<BrowserProfile> profiles, UploadDone done);
  void uploadRecords(std::vector<SyncRecord> records, int attempt, std::shared_ptr<UploadOutcome> outcome,
                     std::function<void(std::shared_ptr<UploadOutcome>)> done);
  // The record to send again, or none; a failure that leaves the record pending goes to *failed.
  std::optional<SyncRecord> resolveConflict(const SyncRecordID& id, const SyncDatabaseError& error,
                                            const std::vector<SyncRecord>& attemptRecords, UploadOutcome& outcome,
                                            bool* failed);
  void handleError(const SyncEngineFailure& failure);
  void track(const std::string& event, AnalyticsProperties properties);

  // Wraps a continuation so it does nothing once the engine is gone.
  template <class F>
  auto guarded(F f);
  void post(Done task);

  Dependencies deps_;
  SyncStatus status_ = SyncStatus::disabled();
  std::optional<Date> lastSyncedAt_;
  SyncRecordZoneID zoneID_{kZoneName};
  std::shared_ptr<SyncContainer> container_;
  std::shared_ptr<SyncDatabase> database_;
  std::map<SyncErrorType, Date> lastErrorReportAt_;
  SyncState state_;
  std::filesystem::path stateURL_;
  bool isStarted_ = false;
  bool zoneReady_ = false;  // zone and subscription set up in this run
  std::uint64_t timerGeneration_ = 0;
  std::vector<Subscription> observers_;
  Subscription pushes_;

  std::vector<std::string> skippedRecords_;     // by the last fetch
  std::optional<std::string> unsavedChange_;    // why the last fetch's changes could not all be kept
  std::map<std::string, std::string> refused_;  // record name → why, until a newer version comes
  std::set<std::string> onServer_;              // records the fetch of a new server found there
  std::vector<std::string> notices_;
  std::optional<std::string> hashKey_;
  std::uint64_t accountGeneration_ = 0;  // moves on when the server or account changes
  bool busy_ = false;
  bool cycleRequested_ = false;
  std::vector<Done> afterCycle_;
  bool flushRequested_ = false;
  std::optional<std::vector<BrowserProfile>> uploadRequested_;

  ObserverList<> changed_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
