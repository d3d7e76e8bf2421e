#pragma once
// The sync server on PostgreSQL. Each user is a database role; row-level security keeps every
// role to its own zones, records, subscriptions and key, so one database serves many users.
// Requests run one at a time on the queue "app.larchwise.sync.db" over one connection and answer
// on the main executor. Pushes arrive over a second connection that LISTENs on the role's channel.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/postgres/pg_connection.h"
#include "platform/cloud/sync_database.h"
#include "platform/cloud/sync_key_wrap.h"
#include "platform/cloud/sync_server_settings.h"

namespace lw {

class Clock;
class Executor;
class Settings;
class SyncPassphrase;

struct PostgresSyncDependencies {
  Settings& settings;  // the server's address (read at each connection)
  Clock& clock;
  Executor& mainExecutor;
  std::filesystem::path configFolder;  // holds "sync_password"
  std::filesystem::path dataFolder;    // holds "sync_key"
  // How long one statement may wait for the server before the request counts as offline.
  std::chrono::milliseconds requestTimeLimit = std::chrono::seconds(30);
  // What the user typed to open the sync key the server holds sealed; may be absent.
  const SyncPassphrase* passphrase = nullptr;
  // What a new or weaker sealed copy of the key is sealed with.
  SyncKeyWrap::Cost keyCost = SyncKeyWrap::kCost;
  // The administrator's script that prepares a database, as installed with the package.
  std::filesystem::path serverSetupScript = "/usr/share/larchwise/sync-server-setup";
};

// ---- pure parts, tested on their own ----

// 127.0.0.1, ::1, "localhost" and socket folders (absolute paths) never leave this computer.
bool isLoopbackSyncHost(std::string_view host);
// libpq's keywords and values for the settings; every other host is reached with TLS and a
// verified certificate.
pg::Parameters syncConnectionParameters(const SyncServerSettings& server, const std::optional<std::string>& password);
SyncDatabaseError::Code syncErrorCodeForSqlState(std::string_view sqlState);
SyncAccountStatus syncAccountStatusFor(const pg::ConnectFailure& failure);
SyncDatabaseError syncConnectError(const pg::ConnectFailure& failure);
inline constexpr const char* kUntrustedCertificateText =
    "The server's certificate is not trusted \u2014 choose the CA certificate in Sync Server Settings";
// What a blank CA certificate file means on the libpq in use, for the settings' placeholder;
// `rootCertificateVariable` is the environment's PGSSLROOTCERT.
std::string blankCaCertificateMeaning(const std::optional<std::string>& rootCertificateVariable);

class PostgresSyncContainer final : public SyncContainer {
 public:
  static constexpr const char* kQueueLabel = "app.larchwise.sync.db";
  static constexpr const char* kListenQueueLabel = "app.larchwise.sync.listen";
  static constexpr int kSchemaVersion = 1;
  static constexpr double kTombstoneLifetime = 90 * 86400.0;
  static constexpr double kPruneInterval = 86400.0;
  static constexpr const char* kPassphraseNeededText =
      "Sync needs the sync passphrase on this computer: type it in Sync Server Settings";
  static constexpr const char* kWrongPassphraseText = "The sync passphrase does not open this account's sync key";
  static constexpr const char* kUnsealedKeyText =
      "The sync server holds a sync key for this account that is not sealed with a passphrase. larchwise never "
      "stores one, so it is refused: the server's administrator removes it";
  // Names the script the administrator runs, as installed.
  static std::string notPreparedText(const std::filesystem::path& setupScript);

  explicit PostgresSyncContainer(PostgresSyncDependencies deps);
  ~PostgresSyncContainer() override;
  PostgresSyncContainer(const PostgresSyncContainer&) = delete;
  PostgresSyncContainer& operator=(const PostgresSyncContainer&) = delete;

  // Connects and prepares the schema (when the role may); the status says whether the login works.
  void accountStatus(SyncCompletion<SyncAccountStatus> completion) override;
  std::shared_ptr<SyncDatabase> privateDatabase() override;
  // The first call starts listening.
  ObserverList<const SyncNotificationUserInfo&>& remoteNotifications() override;

  class Session;
  class Listener;

 private:
  std::shared_ptr<Session> session_;
  std::shared_ptr<SyncDatabase> database_;
  std::shared_ptr<ObserverList<const SyncNotificationUserInfo&>> notifications_;
  std::unique_ptr<Listener> listener_;
};

class PostgresSyncContainerFactory final : public SyncContainerFactory {
 public:
  explicit PostgresSyncContainerFactory(PostgresSyncDependencies deps) : deps_(deps) {}

  // Configured once the settings name a host.
  Preflight preflight() override;
  std::shared_ptr<SyncContainer> makeContainer(const std::string& containerIdentifier) override;

 private:
  PostgresSyncDependencies deps_;
};

}  // namespace lw
