/*
 * Stores sync records in PostgreSQL tables and turns the server's notifications into wake-ups. A
 * request is queued on the session, which connects if needed, checks the schema, runs the
 * statements and posts the answer to the main executor. Failures inside a request travel as
 * exceptions up to one place that rolls back and makes an error of them. Records are sealed with
 * the user's key before they are written and opened after they are read. A listener with its own
 * queue and connection waits for pushes and shares only the backend pid, the dependencies and a
 * hook with the session.
 */
#include "platform/cloud/postgres/postgres_sync_container.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <mutex>
#include <set>
#include <stdexcept>

#include "base/base64.h"
#include "base/clock.h"
#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "base/serial_queue.h"
#include "base/settings.h"
#include "platform/cloud/change_token.h"
#include "platform/cloud/postgres/postgres_schema.h"
#include "platform/cloud/sync_key_file.h"
#include "platform/cloud/sync_key_wrap.h"
#include "platform/cloud/sync_passphrase.h"
#include "platform/cloud/sync_password_file.h"
#include "platform/cloud/sync_record_cipher.h"

namespace lw {

using Code = SyncDatabaseError::Code;
using json::Json;

// ---- pure parts ----

bool isLoopbackSyncHost(std::string_view host) {
  return host == "127.0.0.1" || host == "::1" || host == "localhost" || (!host.empty() && host.front() == '/');
}

// A value that is not set is left out, so that libpq applies its own default. The order of the
// pairs is fixed because Session::connect compares the whole list with the one last used to see
// whether the settings changed.
pg::Parameters syncConnectionParameters(const SyncServerSettings& server, const std::optional<std::string>& password) {
  pg::Parameters out;
  out.emplace_back("host", server.host);
  if (server.port > 0) out.emplace_back("port", std::to_string(server.port));
  if (!server.database.empty()) out.emplace_back("dbname", server.database);
  if (!server.user.empty()) out.emplace_back("user", server.user);
  if (password) out.emplace_back("password", *password);
  out.emplace_back("application_name", "larchwise");
  // A server that stops answering is noticed: no request and no idle link waits for it forever.
  out.emplace_back("connect_timeout", "10");
  out.emplace_back("keepalives", "1");
  out.emplace_back("keepalives_idle", "30");
  out.emplace_back("keepalives_interval", "10");
  out.emplace_back("keepalives_count", "3");
  // In milliseconds, unlike the keepalive values above, which are in seconds: sent data may stay
  // unacknowledged for 30 s.
  out.emplace_back("tcp_user_timeout", "30000");
  // Limits kept by the server itself, in milliseconds: 30 s for a statement and 60 s for a
  // transaction left idle. The second one frees the zone locks of a computer that vanished in the
  // middle of a request.
  out.emplace_back("options", "-c statement_timeout=30000 -c idle_in_transaction_session_timeout=60000");
  // Anything that leaves this computer is encrypted and talks only to the certified server.
  if (!isLoopbackSyncHost(server.host)) {
    // verify-full checks the certificate's chain and also that it was issued for this host name.
    // For a loopback host sslmode stays unset and libpq's default applies.
    out.emplace_back("sslmode", "verify-full");
    // Without a named file libpq takes ~/.postgresql/root.crt.
    if (!server.caCertificate.empty()) out.emplace_back("sslrootcert", server.caCertificate);
  }
  return out;
}

// Sorts SQLSTATEs by what the user can do: failed logins, a server that is starting or has no free
// connection, a full disk. An unlisted state, and an empty one, gives `other`.
SyncDatabaseError::Code syncErrorCodeForSqlState(std::string_view sqlState) {
  if (sqlState == "28P01" || sqlState == "28000") return Code::notAuthenticated;
  if (sqlState == "57P03" || sqlState == "53300") return Code::accountTemporarilyUnavailable;
  if (sqlState == "53100") return Code::quotaExceeded;
  return Code::other;
}

// An unconfigured server comes out of Session::connect as `refused`, so it too is answered with
// noAccount.
SyncAccountStatus syncAccountStatusFor(const pg::ConnectFailure& failure) {
  switch (failure.kind) {
    case pg::ConnectFailure::Kind::refused:
      return SyncAccountStatus::noAccount;
    case pg::ConnectFailure::Kind::busy:
      return SyncAccountStatus::temporarilyUnavailable;
    case pg::ConnectFailure::Kind::unreachable:
    case pg::ConnectFailure::Kind::certificate:
    case pg::ConnectFailure::Kind::other:
      return SyncAccountStatus::couldNotDetermine;
  }
  // Reached only if `kind` holds a value outside the enumerators. The switch has no default, so a
  // compiler can point out an enumerator added later.
  return SyncAccountStatus::couldNotDetermine;
}

// The SQLSTATE is appended only when the server sent one, for example "The sync server is busy
// (SQLSTATE 53300)". An unreachable server gives its reason in words instead.
SyncDatabaseError syncConnectError(const pg::ConnectFailure& failure) {
  // Said the same way for every request: users read these on the sync page and in the status.
  std::string state = failure.sqlState.empty() ? "" : " (SQLSTATE " + failure.sqlState + ")";
  switch (failure.kind) {
    case pg::ConnectFailure::Kind::unreachable:
      return {Code::networkUnavailable,
              "The sync server cannot be reached" + (failure.reason.empty() ? std::string() : ": " + failure.reason)};
    case pg::ConnectFailure::Kind::refused:
      // `rfind("28", 0) == 0` tests for a prefix: "28P01" gives notAuthenticated, while "3D000"
      // (no such database) gives `other`. A refusal without a state counts as notAuthenticated;
      // that includes the unconfigured server reported by Session::connect.
      return {failure.sqlState.rfind("28", 0) == 0 || failure.sqlState.empty() ? Code::notAuthenticated : Code::other,
              "The sync server refused the login" + state};
    case pg::ConnectFailure::Kind::busy:
      return {Code::accountTemporarilyUnavailable, "The sync server is busy" + state};
    case pg::ConnectFailure::Kind::certificate:
      return {Code::other, kUntrustedCertificateText};
    case pg::ConnectFailure::Kind::other:
      break;
  }
  return {syncErrorCodeForSqlState(failure.sqlState), "The sync server connection failed" + state};
}

// The argument is the value of PGSSLROOTCERT. Unset and empty are treated alike; "/etc/ca.crt"
// gives "Blank: /etc/ca.crt (PGSSLROOTCERT)".
std::string blankCaCertificateMeaning(const std::optional<std::string>& rootCertificateVariable) {
  // libpq's own default: PGSSLROOTCERT, else the user's ~/.postgresql/root.crt. Since version 16
  // it also takes "system" for the system's certificates.
  std::string text = rootCertificateVariable && !rootCertificateVariable->empty()
                         ? "Blank: " + *rootCertificateVariable + " (PGSSLROOTCERT)"
                         : std::string("Blank: ~/.postgresql/root.crt");
  if (pg::libraryVersion() >= 160000) text += "; \"system\": the system's certificates";
  return text;
}

namespace {

// A statement failed: the request stops with this error.
struct StatementFailed {
  // The struct does not derive from std::exception, so Session::perform needs its own handler for
  // it, and a handler for std::exception does not swallow it.
  SyncDatabaseError error;
};

// The loop variable is unsigned because a negative char would give a negative index. The byte 0xAB
// becomes digits[10] and digits[11], "ab".
std::string hexOf(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Takes hex with or without PostgreSQL's "\x" prefix, in either case of letters. "\x4a" gives 4 *
// 16 + 10 = 74, the byte "J". An odd length or a foreign character gives nullopt; empty text gives
// an empty string.
std::optional<std::string> bytesOfHex(std::string_view text) {
  if (text.rfind("\\x", 0) == 0) text.remove_prefix(2);
  if (text.size() % 2 != 0) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = nibble(text[i]);
    int lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

// Typed fields as {"key": [kind, value]}: "s" text, "d" date (seconds since 2001), "i" 64-bit
// integer (as text, exact), "b" bytes (base64).
std::string fieldsText(const SyncRecord& record) {
  // The kinds must match those readFields accepts. An integer travels as text because a JSON
  // number read as a double loses exactness above 2^53: 42 becomes ["i", "42"]. Records saved by
  // modifyRecordsNow have had their text fields moved out before, so they write no "s" entries.
  Json out = Json::object();
  for (const auto& [key, value] : record.fields()) {
    if (const auto* text = std::get_if<std::string>(&value))
      out[key] = Json::array({"s", *text});
    else if (const auto* date = std::get_if<Date>(&value))
      out[key] = Json::array({"d", date->referenceSeconds()});
    else if (const auto* number = std::get_if<std::int64_t>(&value))
      out[key] = Json::array({"i", std::to_string(*number)});
    else if (const auto* bytes = std::get_if<SyncBytes>(&value))
      out[key] = Json::array({"b", base64::encode(bytes->bytes)});
  }
  return out.dump();
}

// A row whose field cannot be read as its kind says is damaged: it throws DamagedRow.
struct DamagedRow : std::runtime_error {
  // The message is fixed text; `field` carries the key, which fetchNow names in the error for that
  // record.
  explicit DamagedRow(const std::string& name) : std::runtime_error("damaged field"), field(name) {}
  std::string field;
};

// Dates between 1970 and 3000; anything else is damage (and would win every conflict).
constexpr double kEarliestSyncDate = -978307200.0;
// Both bounds count seconds from the start of 2001: 364,877 days of 86,400 s lead to the start of
// 3000, and 11,323 days back lead to 1970.
constexpr double kLatestSyncDate = 31525372800.0;

// The inverse of fieldsText, but strict: a wrong shape, an unknown kind or a value that does not
// fit its kind throws. Fields set before the damaged one stay in `record`, which recordFromRow
// then drops as the exception passes through it.
void readFields(const std::string& text, SyncRecord& record) {
  Json fields = json::parse(text);
  if (!fields.is_object()) throw DamagedRow{"fields"};
  for (const auto& [key, value] : fields.items()) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_string()) throw DamagedRow{key};
    std::string kind = value[0].get<std::string>();
    if (kind == "s" && value[1].is_string()) {
      record.setField(key, value[1].get<std::string>());
    } else if (kind == "d" && value[1].is_number()) {
      double seconds = value[1].get<double>();
      // Written as a negated range so that NaN, for which both comparisons are false, is refused
      // too.
      if (!(seconds >= kEarliestSyncDate && seconds <= kLatestSyncDate)) throw DamagedRow{key};
      record.setField(key, Date::fromReferenceSeconds(seconds));
    } else if (kind == "i" && value[1].is_string()) {
      const std::string& digits = value[1].get_ref<const std::string&>();
      std::int64_t number = 0;
      auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
      // The whole text must be one number in range: "12x" stops before the end, while "" and
      // "9223372036854775808" give an error code.
      if (error != std::errc() || end != digits.data() + digits.size()) throw DamagedRow{key};
      record.setField(key, number);
    } else if (kind == "b" && value[1].is_string()) {
      auto bytes = base64::decode(value[1].get<std::string>());
      if (!bytes) throw DamagedRow{key};
      record.setField(key, SyncBytes{*bytes});
    } else {
      throw DamagedRow{key};
    }
  }
}

// Encrypted values are raw bytes, which a JSON string cannot carry as they are, hence base64. A
// record without such values gives "{}", the column's default.
std::string sealedText(const SyncRecord& sealed) {
  Json out = Json::object();
  for (const auto& [key, value] : sealed.encryptedValues()) out[key] = base64::encode(value);
  return out.dump();
}

// Only undoes the base64. The values stay sealed until the caller passes the record to the
// cipher's openRecord.
void readSealed(const std::string& text, SyncRecord& record) {
  Json values = json::parse(text);
  if (!values.is_object()) throw DamagedRow{"sealed values"};
  for (const auto& [key, value] : values.items()) {
    auto bytes = value.is_string() ? base64::decode(value.get<std::string>()) : std::nullopt;
    if (!bytes) throw DamagedRow{key};
    record.setEncryptedValue(key, *bytes);
  }
}

// Goes to both writeChangeToken and readChangeToken, so that tokens handed out earlier are still
// recognised; changing it affects the tokens computers already hold.
constexpr std::string_view kTokenPrefix = "pg1:";

// Text fields (workspace name, device name, content hash, version) travel sealed like the payload:
// the server keeps only ids, times and numbers in the clear.
constexpr std::string_view kSealedFieldPrefix = "field.";

// Moves each text field into the encrypted values under a prefixed key: "name" becomes
// "field.name". The texts are collected first because changing the fields while iterating over
// them would disturb the loop. Dates, integers and bytes stay where they are.
SyncRecord withTextFieldsSealed(SyncRecord record) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& [key, value] : record.fields())
    if (const auto* text = std::get_if<std::string>(&value)) texts.emplace_back(key, *text);
  for (auto& [key, text] : texts) {
    record.setField(key, std::nullopt);
    record.setEncryptedValue(std::string(kSealedFieldPrefix) + key, std::move(text));
  }
  return record;
}

// Undoes withTextFieldsSealed and so expects a record that is already opened. Keys without the
// prefix are the record's own encrypted values and stay. The entries are copied first, since the
// second loop erases from the map the first one walks.
SyncRecord withTextFieldsShown(SyncRecord record) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& [key, value] : record.encryptedValues())
    if (key.rfind(kSealedFieldPrefix, 0) == 0) texts.emplace_back(key, value);
  for (auto& [key, text] : texts) {
    record.encryptedValues().erase(key);
    record.setField(key.substr(kSealedFieldPrefix.size()), std::move(text));
  }
  return record;
}

// With nullopt, syncConnectionParameters leaves the password keyword out.
std::optional<std::string> readPassword(const std::filesystem::path& configFolder) {
  auto password = SyncPasswordFile::read(configFolder);
  // A refused file is logged by the reader; libpq's own password file may still serve.
  if (!password) return std::nullopt;
  return password.value();
}

}  // namespace

// ---- the request connection ----

namespace {

// A pipe whose read end turns readable once fired: it ends any wait of the session's connection.
class SessionInterrupt {
 public:
  // Without a pipe both ends are -1: readEnd then gives the value that Connection::open takes for
  // "no interrupt", fire does nothing, and a wait ends by its time limit.
  SessionInterrupt() {
    if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~SessionInterrupt() {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  SessionInterrupt(const SessionInterrupt&) = delete;
  SessionInterrupt& operator=(const SessionInterrupt&) = delete;

  int readEnd() const { return fds_[0]; }
  // Nothing here reads the byte back, so the read end stays readable and also ends waits that
  // begin after the call.
  void fire() {
    if (fds_[1] < 0) return;
    char byte = 1;
    (void)!::write(fds_[1], &byte, 1);
  }

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace

// Owns the request connection and the key. Work runs on queue_ one piece at a time, so the
// connection, the cipher and the schema flag need no lock as long as they are touched only there.
// What other threads reach is atomic or, for the hook, under hookMutex_.
class PostgresSyncContainer::Session {
 public:
  explicit Session(PostgresSyncDependencies deps) : deps_(deps), queue_(kQueueLabel, deps.clock) {}

  // Quitting never waits for the server: the statement under way is given up at once.
  ~Session() {
    // The flag comes before the byte: once the running statement is given up, tasks still in the
    // queue find stopping_ set in connect() and open no new connection.
    stopping_ = true;
    interrupt_.fire();
  }

  // Runs `work` on the queue and answers on the main executor.
  // With `connectFirst` false the work connects itself.
  template <class T>
  void run(std::string operation, SyncCompletion<T> completion, std::function<SyncResult<T>(Session&)> work,
           bool connectFirst = true) {
    // The task uses `this` without owning it. That holds because queue_ is the last member and so
    // is destroyed, and stopped, before the state the task uses.
    queue_.post([this, operation = std::move(operation), completion = std::move(completion), work = std::move(work),
                 connectFirst]() mutable {
      SyncResult<T> result = perform<T>(operation, work, connectFirst);
      // Takes the completion and the result but not the session, so the answer can be delivered
      // after the session is gone. Errors take the same way as results.
      deps_.mainExecutor.post([completion = std::move(completion), result = std::move(result)]() mutable {
        completion(std::move(result));
      });
    });
  }

  // Written on the session's queue and read on the listener's, hence atomic. 0 means there is no
  // connection.
  std::atomic<int>& ownBackendPid() { return ownBackendPid_; }

  // The listener's wake-up: it listens on a subscription's channel once one is saved.
  void setSubscriptionsSavedHook(std::function<void()> hook) {
    // The hook is also called under this lock. When the listener clears the hook in its
    // destructor, it therefore waits for a call under way, and no call can reach it afterwards.
    // The hook itself must not call these two methods, since the mutex is not recursive.
    std::lock_guard lock(hookMutex_);
    subscriptionsSavedHook_ = std::move(hook);
  }
  void subscriptionsSaved() {
    std::lock_guard lock(hookMutex_);
    if (subscriptionsSavedHook_) subscriptionsSavedHook_();
  }

  // ---- on the queue ----

  std::optional<pg::ConnectFailure> connect() {
    // Makes sure there is a usable connection for the current settings; nullopt means success.
    // Settings and password file are read again at each call, and an open connection is kept only
    // if it is not broken and the parameters are equal. A statement that failed is not repeated
    // here; only the next request gets the new connection.
    if (stopping_) return pg::ConnectFailure{pg::ConnectFailure::Kind::unreachable, {}};
    auto server = SyncServerSettings::read(deps_.settings);
    // Settings removed while connected also end the old connection. `refused` makes accountStatus
    // answer noAccount.
    if (!server.configured()) {
      dropConnection();
      return pg::ConnectFailure{pg::ConnectFailure::Kind::refused, {}};
    }
    auto parameters = syncConnectionParameters(server, readPassword(deps_.configFolder));
    // Changed settings take effect at the next request.
    if (connection_ && !connection_->isBroken() && parameters == usedParameters_) return std::nullopt;
    dropConnection();
    if (parameters != usedParameters_) cipher_.reset();  // perhaps another user: another key
    // Stored before the attempt. If opening fails, connection_ is null, so the next call tries
    // again although the parameters are equal, and the cipher is kept for the same user.
    usedParameters_ = parameters;
    auto opened = pg::Connection::open(parameters, interrupt_.readEnd());
    if (auto* failure = std::get_if<pg::ConnectFailure>(&opened)) return *failure;
    connection_ = std::move(std::get<0>(opened));
    connection_->setTimeLimit(deps_.requestTimeLimit);
    connection_->setInterrupt(interrupt_.readEnd());
    ownBackendPid_ = connection_->backendPid();
    // A new connection may reach another database, so the version is checked once for each
    // connection.
    schemaReady_ = false;
    return std::nullopt;
  }

  void dropConnection() {
    connection_.reset();
    // The server can give an old pid to another backend. Left in place, it would make the listener
    // drop that backend's notifications as our own.
    ownBackendPid_ = 0;
  }

  // Needs a connection from connect(). A failure throws, which matters beyond the error itself:
  // statementError may have dropped connection_, and the exception leaves the request before
  // another statement could use it.
  pg::QueryResult exec(const std::string& operation, std::string_view sql,
                       const std::vector<std::optional<std::string>>& parameters = {}) {
    pg::QueryResult result = connection_->exec(sql, parameters);
    if (!result.ok()) throw StatementFailed{statementError(result, operation)};
    return result;
  }

  // Like exec, but a refused statement is answered, not thrown (a lost connection still throws).
  pg::QueryResult attempt(const std::string& operation, std::string_view sql,
                          const std::vector<std::optional<std::string>>& parameters = {}) {
    // For statements whose refusal concerns one item only. The caller must then go back to a
    // savepoint, because PostgreSQL refuses further statements in a transaction after an error.
    pg::QueryResult result = connection_->exec(sql, parameters);
    if (!result.ok() && connection_->isBroken()) throw StatementFailed{statementError(result, operation)};
    return result;
  }

  // gaveUp is asked first, because a connection that was given up counts as broken too and a
  // timeout would otherwise read as a lost link. In both cases the connection is dropped, so a
  // rollback after this does nothing and the next request connects anew.
  SyncDatabaseError statementError(const pg::QueryResult& result, const std::string& operation) {
    if (connection_->gaveUp()) {
      dropConnection();
      return {Code::networkFailure, "The sync server did not answer in time (" + operation + ")"};
    }
    if (connection_->isBroken()) {
      dropConnection();
      return {Code::networkFailure, "The connection to the sync server was lost (" + operation + ")"};
    }
    std::string state = result.sqlState();
    return {syncErrorCodeForSqlState(state),
            "The sync server refused " + operation + (state.empty() ? std::string() : " (SQLSTATE " + state + ")")};
  }

  // May be called without an open transaction: PostgreSQL then only warns. The result is ignored
  // because the caller already has an error to report.
  void rollback() {
    if (connection_ && !connection_->isBroken()) (void)connection_->exec("ROLLBACK");
  }

  // Connects, then brings the schema up to date when it is behind and the role may.
  std::optional<SyncDatabaseError> ready(const std::string& operation) {
    // Two ways of failing: a connection that cannot be made is returned, while prepareSchema
    // throws StatementFailed, which perform catches.
    if (auto failure = connect()) return syncConnectError(*failure);
    if (!schemaReady_) prepareSchema(operation);
    return std::nullopt;
  }

  // to_regclass gives NULL for a missing table instead of an error, so an empty database can be
  // asked as well. No table and an empty table both count as version 0; "t" is the text form of
  // true.
  int schemaVersion(const std::string& operation) {
    auto exists = exec(operation, "SELECT to_regclass('larchwise.schema_version') IS NOT NULL");
    if (exists.text(0, 0) != "t") return 0;
    auto version = exec(operation, "SELECT max(version) FROM larchwise.schema_version");
    return version.isNull(0, 0) ? 0 : std::stoi(version.text(0, 0));
  }

  // Checks the version first without a lock, so that the usual case costs two queries. A database
  // behind this version is changed only by a superuser; other accounts get the text that names the
  // setup script.
  void prepareSchema(const std::string& operation) {
    int version = schemaVersion(operation);
    if (version < kSchemaVersion) {
      // Row-level security binds no one who owns the tables: an ordinary account never makes them.
      auto super = exec(operation, "SELECT rolsuper FROM pg_roles WHERE rolname = current_user");
      if (super.rows() == 0 || super.text(0, 0) != "t")
        throw StatementFailed{{Code::other, notPreparedText(deps_.serverSetupScript)}};
      exec(operation, "BEGIN");
      try {
        // One migration at a time, whoever else connects now.
        exec(operation, "SELECT pg_advisory_xact_lock(7355608001)");
        // Read again under the lock. If another computer prepared the database while this one
        // waited, at PostgreSQL's default isolation level this query sees its commit, and the
        // script, which would fail on the existing tables, is skipped.
        version = schemaVersion(operation);
        if (version < 1) {
          // execScript because the schema is many statements in one text without parameters.
          auto made = connection_->execScript(pg::kSchemaVersion1);
          if (!made.ok()) {
            // 42501 is PostgreSQL's state for missing privileges.
            if (made.sqlState() == "42501")
              throw StatementFailed{{Code::other,
                                     "The sync server's database is not prepared, and this account may not prepare "
                                     "it (SQLSTATE 42501)"}};
            throw StatementFailed{statementError(made, "preparing the database")};
          }
          log::event("\U0001F5C4\uFE0F", "Sync", "Sync server database prepared (schema version 1)");
        }
        // Also releases the advisory lock, which lasts as long as its transaction, so the next
        // waiting computer sees the finished schema.
        exec(operation, "COMMIT");
      } catch (const StatementFailed&) {
        rollback();
        throw;
      }
      version = kSchemaVersion;
    }
    if (version > kSchemaVersion)
      throw StatementFailed{{Code::other, "The sync server's database is newer than this version of larchwise"}};
    // Set only when the versions agree. After an error it stays false, so the next request checks
    // again and notices a database prepared in the meantime.
    schemaReady_ = true;
  }

  // The user's key. The server holds it only sealed with the passphrase; a computer that has the
  // key file needs no passphrase, one that has none opens the server's with it. A wrong passphrase
  // is an error, never a new key that would split the data; an unsealed key on the server is never
  // taken, since anyone who can write the database could have put it there.
  const SyncRecordCipher& cipher(const std::string& operation) {
    // Must run on the queue with the schema ready. The server's row (none, unsealed, sealed) and
    // this computer's key file decide the case. A file key is used in each case where there is
    // one; without it a sealed row is opened with the passphrase, an unsealed row is an error, and
    // no row at all leads to a new key. The cipher is then kept until the connection parameters
    // change.
    if (cipher_) return *cipher_;
    auto file = SyncKeyFile::load(deps_.dataFolder);
    // Two levels: an empty `file` means the key file was refused, while an empty file.value()
    // means there is no key here yet.
    if (!file) throw StatementFailed{{Code::other, "The sync key file of this computer is refused"}};
    std::optional<std::string> passphrase = deps_.passphrase ? deps_.passphrase->get() : std::nullopt;
    auto readRow = [&]() -> std::optional<std::string> {
      auto row = exec(operation, "SELECT encode(key, 'hex') FROM larchwise.sync_keys WHERE owner = current_user");
      if (row.rows() == 0) return std::nullopt;
      return bytesOfHex(row.text(0, 0));
    };
    // With `replace` the account's row is overwritten. Without it an existing row stays, which
    // lets two computers create a key at the same moment without one undoing the other.
    auto writeRow = [&](const std::string& stored, bool replace) {
      exec(operation,
           replace ? "INSERT INTO larchwise.sync_keys (key) VALUES (decode($1, 'hex')) "
                     "ON CONFLICT (owner) DO UPDATE SET key = EXCLUDED.key"
                   : "INSERT INTO larchwise.sync_keys (key) VALUES (decode($1, 'hex')) ON CONFLICT (owner) DO NOTHING",
           {hexOf(stored)});
    };
    // Called only where a passphrase is needed, so that a computer with a key file and a sealed
    // row works without one. The reference points to the local `passphrase` and is valid during
    // this call.
    auto needPassphrase = [&]() -> const std::string& {
      if (!passphrase) throw StatementFailed{{Code::other, kPassphraseNeededText}};
      if (!SyncKeyWrap::isLongEnough(*passphrase))
        throw StatementFailed{{Code::other, SyncKeyWrap::kShortPassphraseText}};
      return *passphrase;
    };
    auto keep = [&](const std::string& key) {
      if (auto stored = SyncKeyFile::store(deps_.dataFolder, key); !stored)
        throw StatementFailed{{Code::other, "The sync key could not be saved on this computer"}};
    };
    // A copy sealed at a lower cost than today's is sealed again while the passphrase is at hand.
    auto weaker = [&](const std::string& stored) {
      // Compares the product of the three cost values. With n = 16384, r = 8, p = 1 the stored
      // copy has 131072; against a target of n = 32768 with the same r and p, 262144, it is
      // weaker. A copy whose cost cannot be read is left as it is.
      auto cost = SyncKeyWrap::costOf(stored);
      const auto& target = deps_.keyCost;
      return cost && cost->n * cost->r * cost->p < target.n * target.r * target.p;
    };
    auto sealAgain = [&](const std::string& key, const std::string& typed) {
      writeRow(SyncKeyWrap::wrap(key, typed, deps_.keyCost), true);
      log::event("🔑", "Sync", "The sync server's copy of the sync key was sealed again at today's cost");
    };

    // From here on one branch runs for each combination of row and key file.
    std::optional<std::string> row = readRow();
    bool sealed = row && SyncKeyWrap::isWrapped(*row);
    std::string key;
    if (row && !sealed) {
      if (!file.value()) throw StatementFailed{{Code::other, kUnsealedKeyText}};
      // This computer's own key replaces it, sealed.
      log::event("⚠️", "Sync", "The sync server held an unsealed sync key for this account; it was refused");
      key = *file.value();
      // Replaces the row before the key is used. Without a usable passphrase needPassphrase
      // throws, and the request fails with the unsealed row unchanged.
      writeRow(SyncKeyWrap::wrap(key, needPassphrase(), deps_.keyCost), true);
    } else if (file.value()) {
      key = *file.value();
      if (!sealed) {
        // This computer has a key but the account has none on the server: a sealed copy is put
        // there for the user's other computers, which takes the passphrase.
        writeRow(SyncKeyWrap::wrap(key, needPassphrase(), deps_.keyCost), true);
      } else if (passphrase && SyncKeyWrap::isLongEnough(*passphrase) && weaker(*row)) {
        // Sealing again is an extra, so a missing, short or wrong passphrase is no error here. The
        // copy is replaced only if it opens to the same key as the file's; a different key on the
        // server is not overwritten.
        if (auto opened = SyncKeyWrap::unwrap(*row, *passphrase); opened && *opened == key) sealAgain(key, *passphrase);
      }
    } else if (sealed) {
      const std::string& typed = needPassphrase();
      auto opened = SyncKeyWrap::unwrap(*row, typed);
      if (!opened) throw StatementFailed{{Code::other, kWrongPassphraseText}};
      key = *opened;
      // Saved here before the server's copy is touched, so an error while sealing again does not
      // cost this computer the key.
      keep(key);
      if (weaker(*row)) sealAgain(key, typed);
    } else {
      const std::string& typed = needPassphrase();
      std::string fresh(SyncRecordCipher::kKeySize, '\0');
      if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), static_cast<int>(fresh.size())) != 1)
        throw StatementFailed{{Code::other, "No random bytes for a sync key"}};
      // Written without `replace`: if another computer stored its key since readRow, this insert
      // does nothing and the fresh key is discarded.
      writeRow(SyncKeyWrap::wrap(fresh, typed, deps_.keyCost), false);
      // Another computer may have won the race: its key is the account's.
      row = readRow();
      // Opens what the server really holds instead of using `fresh`, so both computers of a race
      // end with the same key. If the other one used a different passphrase, this fails and
      // nothing is saved here.
      auto opened = row ? SyncKeyWrap::unwrap(*row, typed) : std::nullopt;
      if (!opened) throw StatementFailed{{Code::other, kWrongPassphraseText}};
      key = *opened;
      keep(key);
    }
    // Reached only when each step before it succeeded. An exception leaves cipher_ empty, and the
    // next request goes through the cases again.
    cipher_.emplace(key);
    return *cipher_;
  }

  pg::Connection& connection() { return *connection_; }
  const PostgresSyncDependencies& deps() const { return deps_; }

 private:
  template <class T>
  SyncResult<T> perform(const std::string& operation, std::function<SyncResult<T>(Session&)>& work, bool connectFirst) {
    // The one place where a request's exceptions become errors. The second handler takes what
    // parsing throws, such as std::stoi on text that is no number or a DamagedRow. Both roll back
    // first, so that the next request does not begin inside an aborted transaction.
    try {
      if (connectFirst)
        if (auto error = ready(operation)) return *error;
      return work(*this);
    } catch (const StatementFailed& failed) {
      rollback();
      return failed.error;
    } catch (const std::exception&) {
      rollback();
      return SyncDatabaseError(Code::other, "The sync server sent data this computer cannot read (" + operation + ")");
    }
  }

  PostgresSyncDependencies deps_;
  std::unique_ptr<pg::Connection> connection_;
  // What connection_ was last opened with, or tried with; cipher_ belongs to the same parameters.
  pg::Parameters usedParameters_;
  std::atomic<int> ownBackendPid_{0};
  bool schemaReady_ = false;
  std::optional<SyncRecordCipher> cipher_;
  std::atomic<bool> stopping_{false};
  std::mutex hookMutex_;
  std::function<void()> subscriptionsSavedHook_;
  SessionInterrupt interrupt_;  // closed after the queue has stopped
  SerialQueue queue_;           // last: it stops before the rest goes
};

// ---- the database ----

namespace {

// Holds no state but the shared session. Each method moves its arguments into the queued work,
// since that runs after the method has returned.
class PostgresSyncDatabase final : public SyncDatabase {
 public:
  using Session = PostgresSyncContainer::Session;

  explicit PostgresSyncDatabase(std::shared_ptr<Session> session) : session_(std::move(session)) {}

  void modifyRecords(std::vector<SyncRecord> toSave, std::vector<SyncRecordID> toDelete,
                     SyncCompletion<SyncModifyRecordsResult> completion) override {
    session_->run<SyncModifyRecordsResult>(
        "modifyRecords", std::move(completion),
        [toSave = std::move(toSave), toDelete = std::move(toDelete)](
            Session& s) -> SyncResult<SyncModifyRecordsResult> { return modifyRecordsNow(s, toSave, toDelete); });
  }

  void modifyRecordZones(std::vector<SyncRecordZoneID> toSave, std::vector<SyncRecordZoneID> toDelete,
                         SyncCompletion<SyncModifyZonesResult> completion) override {
    session_->run<SyncModifyZonesResult>(
        "modifyRecordZones", std::move(completion),
        [toSave = std::move(toSave), toDelete = std::move(toDelete)](Session& s) -> SyncResult<SyncModifyZonesResult> {
          const std::string op = "modifyRecordZones";
          SyncModifyZonesResult result;
          // No transaction surrounds these statements: an error ends the request, while zones
          // handled before it stay saved or deleted. Repeating the request is possible because an
          // existing zone counts as saved.
          for (const auto& zone : toSave) {
            // An existing zone is kept as it is: saving it again is a success.
            s.exec(op, "INSERT INTO larchwise.zones (zone_name) VALUES ($1) ON CONFLICT (owner, zone_name) DO NOTHING",
                   {zone.zoneName});
            result.saveResults.insert_or_assign(zone, SyncNothing{});
          }
          for (const auto& zone : toDelete) {
            // The foreign key removes the zone's records with it, and the trigger on zones
            // notifies the subscribers. No affected row means there was no such zone, which is an
            // error for this item only.
            auto gone = s.exec(op, "DELETE FROM larchwise.zones WHERE owner = current_user AND zone_name = $1",
                               {zone.zoneName});
            if (gone.affectedRows() == 0)
              result.deleteResults.insert_or_assign(zone, SyncDatabaseError(Code::zoneNotFound, "Zone does not exist"));
            else
              result.deleteResults.insert_or_assign(zone, SyncNothing{});
          }
          return result;
        });
  }

  void modifySubscriptions(std::vector<SyncSubscription> toSave, std::vector<std::string> toDelete,
                           SyncCompletion<SyncModifySubscriptionsResult> completion) override {
    session_->run<SyncModifySubscriptionsResult>(
        "modifySubscriptions", std::move(completion),
        [toSave = std::move(toSave),
         toDelete = std::move(toDelete)](Session& s) -> SyncResult<SyncModifySubscriptionsResult> {
          const std::string op = "modifySubscriptions";
          SyncModifySubscriptionsResult result;
          for (const auto& subscription : toSave) {
            // Channel and ping come from the key, so computers with the same key agree on them
            // without exchanging them. The prefix has 10 characters and at most 40 follow, which
            // stays under PostgreSQL's limit of 63 bytes for a channel name.
            const SyncRecordCipher& cipher = s.cipher(op);
            s.exec(
                op,
                "INSERT INTO larchwise.subscriptions (subscription_id, zone_name, channel, ping) "
                "VALUES ($1, $2, $3, $4) ON CONFLICT (owner, subscription_id) DO UPDATE SET "
                "zone_name = EXCLUDED.zone_name, channel = EXCLUDED.channel, ping = EXCLUDED.ping",
                {subscription.subscriptionID, subscription.zoneID.zoneName,
                 "larchwise_" + cipher.derive("push channel").substr(0, 40), cipher.derive("push ping").substr(0, 32)});
            result.saveResults.insert_or_assign(subscription.subscriptionID, SyncNothing{});
          }
          // After the inserts, which commit one by one, so the listener finds the row when it
          // looks for the channel.
          if (!toSave.empty()) s.subscriptionsSaved();
          for (const auto& id : toDelete) {
            auto gone = s.exec(
                op, "DELETE FROM larchwise.subscriptions WHERE owner = current_user AND subscription_id = $1", {id});
            if (gone.affectedRows() == 0)
              result.deleteResults.insert_or_assign(id, SyncDatabaseError(Code::unknownItem, "Subscription not found"));
            else
              result.deleteResults.insert_or_assign(id, SyncNothing{});
          }
          return result;
        });
  }

  void fetchZoneChanges(const SyncRecordZoneID& zoneID, std::optional<std::string> token,
                        SyncCompletion<SyncZoneChanges> completion) override {
    session_->run<SyncZoneChanges>("fetchZoneChanges", std::move(completion),
                                   [zoneID, token = std::move(token)](Session& s) -> SyncResult<SyncZoneChanges> {
                                     return fetchNow(s, zoneID, token);
                                   });
  }

 private:
  // Needs an open transaction, which holds the row locks until it ends. On a missing zone the
  // caller rolls back, which also frees the zones locked before it.
  static std::optional<SyncDatabaseError> lockZones(Session& s, const std::string& op,
                                                    const std::set<std::string>& zones) {
    // Sorted, so two requests never wait on each other's zones.
    for (const auto& zone : zones) {
      auto row =
          s.exec(op, "SELECT 1 FROM larchwise.zones WHERE owner = current_user AND zone_name = $1 FOR UPDATE", {zone});
      if (row.rows() == 0) return SyncDatabaseError(Code::zoneNotFound, "Zone does not exist");
    }
    return std::nullopt;
  }

  // The zone's next change number. The zone row is locked by the transaction, so numbers commit
  // in the order they are given: a reader never sees a higher number before a lower one.
  static std::string nextChangeNumber(Session& s, const std::string& op, const std::string& zone) {
    // RETURNING gives the value after the update: a counter at 41 answers "42". It stays text and
    // is cast back to bigint by the statement that uses it. Going back to a savepoint also takes
    // the increment back.
    auto row = s.exec(op,
                      "UPDATE larchwise.zones SET change_counter = change_counter + 1 "
                      "WHERE owner = current_user AND zone_name = $1 RETURNING change_counter",
                      {zone});
    return row.text(0, 0);
  }

  static SyncRecord recordFromRow(const pg::QueryResult& row, int index, const SyncRecordID& id, int typeColumn,
                                  int tagColumn, int fieldsColumn, int sealedColumn) {
    // The column numbers are arguments because the two callers select in different orders. The
    // record comes back still sealed, and DamagedRow passes through to the caller.
    SyncRecord record(row.text(index, typeColumn), id);
    record.setChangeTag(row.text(index, tagColumn));
    readFields(row.text(index, fieldsColumn), record);
    readSealed(row.text(index, sealedColumn), record);
    return record;
  }

  // Saves and deletes in one transaction, with a savepoint for each item: a conflict or a refused
  // save is recorded as that item's result and the others go on. A missing zone, a lost connection
  // or a failing exec ends the whole request with nothing written.
  static SyncResult<SyncModifyRecordsResult> modifyRecordsNow(Session& s, const std::vector<SyncRecord>& toSave,
                                                              const std::vector<SyncRecordID>& toDelete) {
    const std::string op = "modifyRecords";
    // Before BEGIN, because it may write the key row. That write then commits by itself and is not
    // undone if the records are rolled back.
    const SyncRecordCipher& cipher = s.cipher(op);
    std::set<std::string> zones;
    for (const auto& record : toSave) zones.insert(record.recordID().zoneID.zoneName);
    for (const auto& id : toDelete) zones.insert(id.zoneID.zoneName);

    s.exec(op, "BEGIN");
    if (auto missing = lockZones(s, op, zones)) {
      s.rollback();
      return *missing;
    }
    SyncModifyRecordsResult result;
    for (const auto& record : toSave) {
      const SyncRecordID& id = record.recordID();
      // After a refused statement PostgreSQL accepts nothing more until the transaction goes back
      // to a savepoint. Without one, a single bad record would cost the whole batch.
      s.exec(op, "SAVEPOINT item");
      auto live = s.exec(op,
                         "SELECT record_type, change_tag, fields, sealed_values, tombstone FROM larchwise.records "
                         "WHERE owner = current_user AND zone_name = $1 AND record_name = $2 FOR UPDATE",
                         {id.zoneID.zoneName, id.recordName});
      // A tombstone is still a row, so a missing record and a deleted one are told apart here.
      bool deleted = live.rows() > 0 && live.text(0, 4) == "t";
      // A save over the version it names, whose record was deleted since: the saver learns of it
      // before anything is written over the deletion.
      if (deleted && record.changeTag()) {
        result.saveResults.insert_or_assign(id, SyncDatabaseError(Code::unknownItem, "Record was deleted"));
        s.exec(op, "RELEASE SAVEPOINT item");
        continue;
      }
      // Optimistic locking by change tag. With "a" stored, a record carrying "a" goes on, while
      // "b" is a conflict, and so is no tag at all, since an empty optional differs from any text.
      if (live.rows() > 0 && !deleted && std::optional<std::string>(live.text(0, 1)) != record.changeTag()) {
        // A damaged server row throws here and is not caught per item: perform rolls back and
        // answers with an error for the whole request.
        SyncRecord server = recordFromRow(live, 0, id, 0, 1, 2, 3);
        if (auto opened = cipher.openRecord(server))
          server = withTextFieldsShown(std::move(*opened));
        else
          server.encryptedValues().clear();  // sealed with a key this computer does not hold
        SyncDatabaseError conflict(Code::serverRecordChanged, "Server record changed");
        conflict.withServerRecord(std::move(server));
        result.saveResults.insert_or_assign(id, std::move(conflict));
        s.exec(op, "RELEASE SAVEPOINT item");
        continue;
      }
      // Taken after the conflict checks, so a refused version uses up no number.
      std::string number = nextChangeNumber(s, op, id.zoneID.zoneName);
      // `wire` is read by fieldsText and then moved into sealRecord within one braced list below.
      // That works because the elements of such a list are evaluated from left to right; as plain
      // function arguments they would have no fixed order.
      SyncRecord wire = withTextFieldsSealed(record);
      // Without a tag over a tombstone too: a record its saver knows to be newer than the deletion comes back.
      auto saved = s.attempt(
          op,
          "INSERT INTO larchwise.records (zone_name, record_name, record_type, change_tag, fields, sealed_values, "
          "change_number, tombstone, deleted_at) "
          "VALUES ($1, $2, $3, gen_random_uuid()::text, $4::jsonb, $5::jsonb, $6::bigint, false, NULL) "
          "ON CONFLICT (owner, zone_name, record_name) DO UPDATE SET record_type = EXCLUDED.record_type, "
          "change_tag = EXCLUDED.change_tag, fields = EXCLUDED.fields, sealed_values = EXCLUDED.sealed_values, "
          "change_number = EXCLUDED.change_number, tombstone = false, deleted_at = NULL "
          "RETURNING change_tag",
          {id.zoneID.zoneName, id.recordName, record.recordType(), fieldsText(wire),
           sealedText(cipher.sealRecord(std::move(wire))), number});
      if (!saved.ok()) {
        result.saveResults.insert_or_assign(id, s.statementError(saved, op));
        // Also takes back the counter's increment. The savepoint itself survives this and is
        // hidden by the next one of the same name; COMMIT ends it.
        s.exec(op, "ROLLBACK TO SAVEPOINT item");
        continue;
      }
      s.exec(op, "RELEASE SAVEPOINT item");
      // The caller gets its own unsealed record back with the new tag, which it needs for the next
      // save to pass the check above.
      SyncRecord stored = record;
      stored.setChangeTag(saved.text(0, 0));
      result.saveResults.insert_or_assign(id, std::move(stored));
    }
    // One time for the whole request, taken from this computer's clock.
    const double now = s.deps().clock.now().referenceSeconds();
    for (const auto& id : toDelete) {
      s.exec(op, "SAVEPOINT item");
      std::string number = nextChangeNumber(s, op, id.zoneID.zoneName);
      // The row stays as a tombstone without its contents, and its new change number brings the
      // deletion to other computers. No tag is compared. `AND NOT tombstone` makes a second
      // deletion "not found", so the first deletion time is kept.
      auto gone = s.exec(op,
                         "UPDATE larchwise.records SET tombstone = true, fields = '{}', sealed_values = '{}', "
                         "change_number = $3::bigint, deleted_at = $4::double precision, "
                         "change_tag = gen_random_uuid()::text "
                         "WHERE owner = current_user AND zone_name = $1 AND record_name = $2 AND NOT tombstone",
                         {id.zoneID.zoneName, id.recordName, number, json::Json(now).dump()});
      if (gone.affectedRows() == 0) {
        s.exec(op, "ROLLBACK TO SAVEPOINT item");
        result.deleteResults.insert_or_assign(id, SyncDatabaseError(Code::unknownItem, "Record not found"));
        continue;
      }
      s.exec(op, "RELEASE SAVEPOINT item");
      result.deleteResults.insert_or_assign(id, SyncNothing{});
    }
    // Results are answered only after this succeeds; if it fails, exec throws and they are
    // discarded.
    s.exec(op, "COMMIT");
    return result;
  }

  // Tombstones older than their lifetime go, at most once a day; tokens from before them expire.
  static void pruneIfDue(Session& s, const std::string& op, const std::string& zone) {
    // A transaction of its own, because the fetch that follows is read-only. FOR UPDATE makes a
    // second computer wait and then see the new last_pruned_at, so it does not prune again.
    const double now = s.deps().clock.now().referenceSeconds();
    s.exec(op, "BEGIN");
    auto row = s.exec(op,
                      "SELECT last_pruned_at FROM larchwise.zones WHERE owner = current_user AND zone_name = $1 "
                      "FOR UPDATE",
                      {zone});
    // A zone that was never pruned is due at once. A missing zone is not due; fetchNow reports it.
    bool due = row.rows() > 0 &&
               (row.isNull(0, 0) || now - std::stod(row.text(0, 0)) >= PostgresSyncContainer::kPruneInterval);
    if (due) {
      // pruned_through rises to the highest number removed. If it was 3 and tombstones 5 and 9 go,
      // it becomes 9: a token at 7 has missed a deletion and expires, one at 9 is still good. If
      // nothing goes, COALESCE gives 0 and GREATEST keeps 3.
      s.exec(op,
             "WITH gone AS (DELETE FROM larchwise.records WHERE owner = current_user AND zone_name = $1 "
             "AND tombstone AND deleted_at < $2::double precision RETURNING change_number) "
             "UPDATE larchwise.zones SET pruned_through = GREATEST(pruned_through, "
             "COALESCE((SELECT max(change_number) FROM gone), 0)), last_pruned_at = $3::double precision "
             "WHERE owner = current_user AND zone_name = $1",
             {zone, json::Json(now - PostgresSyncContainer::kTombstoneLifetime).dump(), json::Json(now).dump()});
    }
    s.exec(op, "COMMIT");
  }

  static SyncResult<SyncZoneChanges> fetchNow(Session& s, const SyncRecordZoneID& zoneID,
                                              const std::optional<std::string>& token) {
    const std::string op = "fetchZoneChanges";
    // Like the pruning below, this may write, so both come before the read-only transaction.
    const SyncRecordCipher& cipher = s.cipher(op);
    pruneIfDue(s, op, zoneID.zoneName);

    // One snapshot: the counter and the rows agree.
    s.exec(op, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    auto zone = s.exec(op,
                       "SELECT incarnation, change_counter, pruned_through FROM larchwise.zones "
                       "WHERE owner = current_user AND zone_name = $1",
                       {zoneID.zoneName});
    if (zone.rows() == 0) {
      s.rollback();
      return SyncDatabaseError(Code::zoneNotFound, "Zone does not exist");
    }
    std::int64_t incarnation = std::stoll(zone.text(0, 0));
    std::int64_t counter = std::stoll(zone.text(0, 1));
    std::int64_t prunedThrough = std::stoll(zone.text(0, 2));
    std::int64_t since = 0;
    // A token this server cannot read fetches from the start.
    if (auto read = token ? platform::readChangeToken(kTokenPrefix, *token) : std::nullopt) {
      // A zone deleted and created again takes a new incarnation from the sequence, so its old
      // tokens do not fit although the numbers might. Below prunedThrough, a deletion this token
      // has not seen is gone from the table.
      if (read->incarnation != incarnation || read->changeNumber < prunedThrough) {
        s.rollback();
        return SyncDatabaseError(Code::changeTokenExpired, "Change token expired");
      }
      since = read->changeNumber;
    }
    // A record has one row that is updated in place, so several changes since the token come back
    // as one, the latest.
    auto rows = s.exec(op,
                       "SELECT record_name, record_type, change_tag, fields, sealed_values, tombstone, deleted_at "
                       "FROM larchwise.records WHERE owner = current_user AND zone_name = $1 "
                       "AND change_number > $2::bigint ORDER BY change_number",
                       {zoneID.zoneName, std::to_string(since)});
    // The rows are already held by this computer, so the snapshot ends before the slower work of
    // opening them.
    s.exec(op, "COMMIT");

    SyncZoneChanges changes;
    for (int i = 0; i < rows.rows(); ++i) {
      SyncRecordID id{rows.text(i, 0), zoneID};
      if (rows.text(i, 5) == "t") {
        // Also from the start: a computer that holds the workspace (under another address of the
        // server, say) learns that it was deleted.
        changes.deletedRecordIDs.push_back(id);
        if (!rows.isNull(i, 6)) {
          // A time outside the bounds is left out, but the deletion itself is still reported.
          double seconds = std::strtod(rows.text(i, 6).c_str(), nullptr);
          if (seconds >= kEarliestSyncDate && seconds <= kLatestSyncDate)
            changes.deletionTimes.emplace(id, Date::fromReferenceSeconds(seconds));
        }
        continue;
      }
      // Damage is reported for its record alone, and the loop goes on with the others. The handler
      // for DamagedRow stands first because std::exception, its base, would catch it too and lose
      // the field's name.
      std::optional<SyncRecord> read;
      try {
        read = recordFromRow(rows, i, id, 1, 2, 3, 4);
      } catch (const DamagedRow& damage) {
        changes.unreadableRecords.emplace_back(
            id, SyncDatabaseError(Code::other, "Record is damaged on the sync server (field " + damage.field + ")"));
        continue;
      } catch (const std::exception&) {
        changes.unreadableRecords.emplace_back(id,
                                               SyncDatabaseError(Code::other, "Record is damaged on the sync server"));
        continue;
      }
      SyncRecord& sealed = *read;
      if (auto opened = cipher.openRecord(sealed))
        changes.changedRecords.push_back(withTextFieldsShown(std::move(*opened)));
      else
        changes.unreadableRecords.emplace_back(
            id, SyncDatabaseError(Code::other, "Record could not be opened with this computer's sync key"));
    }
    // Uses the counter from the same snapshot as the rows. Read any later, it could cover a change
    // that is not among them, and the next fetch would skip it.
    changes.newToken = platform::writeChangeToken(kTokenPrefix, incarnation, counter);
    return changes;
  }

  std::shared_ptr<Session> session_;
};

}  // namespace

// ---- pushes ----

class PostgresSyncContainer::Listener {
 public:
  static constexpr double kFirstDelay = 1;
  // Seconds between attempts double up to this: 1, 2, 4, 8, 16, 32, then 60.
  static constexpr double kLongestDelay = 60;

  // Works on its own queue and connection, since it waits without a time limit and would hold up
  // requests on the session's. It runs as a chain of posted steps: connectStep until a link
  // stands, then waitStep again and again.
  Listener(std::shared_ptr<Session> session, std::weak_ptr<ObserverList<const SyncNotificationUserInfo&>> notifications)
      : session_(std::move(session)),
        deps_(session_->deps()),
        notifications_(std::move(notifications)),
        queue_(std::make_unique<SerialQueue>(kListenQueueLabel, deps_.clock)),
        worker_(queue_.get()) {
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    // Non-blocking on both ends: waitStep reads until the pipe is empty, where a blocking read
    // would hang, and a full pipe does not hold up the session's queue.
    if (::pipe2(saved_, O_NONBLOCK) != 0) saved_[0] = saved_[1] = -1;
    session_->setSubscriptionsSavedHook([this] { subscriptionSaved(); });
    worker_->post([this] { connectStep(); });
  }

  ~Listener() {
    // Cleared first: once this returns, the session can no longer write to saved_, which is closed
    // below. stopping_ is then set before the byte, so that a step woken from its wait sees it.
    session_->setSubscriptionsSavedHook({});
    stopping_ = true;
    if (wake_[1] >= 0) {
      char byte = 1;
      (void)!::write(wake_[1], &byte, 1);
    }
    queue_.reset();  // joins the worker before the pipes close
    for (int fd : {wake_[0], wake_[1], saved_[0], saved_[1]})
      if (fd >= 0) ::close(fd);
  }

 private:
  void connectStep() {
    if (stopping_) return;
    // A new connection listens on nothing. With the old name still here, listen() would take the
    // channel as already listened on and skip LISTEN.
    channel_.clear();
    ping_.clear();
    auto server = SyncServerSettings::read(deps_.settings);
    std::unique_ptr<pg::Connection> opened;
    if (server.configured()) {
      auto made = pg::Connection::open(syncConnectionParameters(server, readPassword(deps_.configFolder)), wake_[0]);
      if (auto* connection = std::get_if<0>(&made)) opened = std::move(*connection);
    }
    if (opened) {
      // Its statements are bounded like the requests', and quitting gives them up at once.
      opened->setTimeLimit(deps_.requestTimeLimit);
      opened->setInterrupt(wake_[0]);
    }
    // listen() also succeeds when no subscription is saved yet; the link then stands ready for the
    // first one.
    if (opened && listen(*opened)) {
      connection_ = std::move(opened);
      delay_ = kFirstDelay;
      // Whatever changed while the link was down is fetched by one wake-up.
      if (lostOnce_) deliverOneAfterReconnect();
      worker_->post([this] { waitStep(); });
      return;
    }
    retryLater();
  }

  void retryLater() {
    // Also set when the very first attempt fails, so the first connection made after that sends a
    // wake-up as well.
    lostOnce_ = true;
    double delay = delay_;
    delay_ = std::min(delay_ * 2, kLongestDelay);
    worker_->postAfter(Seconds(delay), [this] { connectStep(); });
  }

  // Listens on the channel the user's subscription names; with none saved yet it listens later,
  // when the session saves one.
  bool listen(pg::Connection& connection) {
    auto row = connection.exec(
        "SELECT channel, ping FROM larchwise.subscriptions WHERE owner = current_user AND channel <> '' "
        "ORDER BY subscription_id LIMIT 1");
    // False makes the caller drop the connection and try again later. One row is enough, because
    // the saved subscriptions take their channel from the same key.
    if (!row.ok()) return false;
    if (row.rows() == 0) return true;
    std::string channel = row.text(0, 0);
    // LISTEN takes no parameter: the channel is ours, of letters, digits and "_", and quoted besides.
    if (!std::all_of(channel.begin(), channel.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }))
      return false;
    if (channel == channel_) return true;
    std::string quoted = connection.escapeIdentifier(channel);
    if (quoted.empty()) return false;
    if (!channel_.empty() && !connection.execScript("UNLISTEN *").ok()) return false;
    if (!connection.execScript("LISTEN " + quoted).ok()) return false;
    // Set only after LISTEN succeeded, so a name here means that this connection is listening on
    // it.
    channel_ = channel;
    ping_ = row.text(0, 1);
    return true;
  }

  // Runs on the session's queue and so leaves the connection and channel_ alone; it only wakes the
  // poll in waitStep.
  void subscriptionSaved() {
    if (saved_[1] < 0) return;
    char byte = 1;
    (void)!::write(saved_[1], &byte, 1);
  }

  void deliverOneAfterReconnect() {
    auto row = connection_->exec(
        "SELECT subscription_id FROM larchwise.subscriptions WHERE owner = current_user ORDER BY subscription_id "
        "LIMIT 1");
    if (row.ok() && row.rows() > 0) deliver(row.text(0, 0));
  }

  // One round: wait for the server, for stopping or for a saved subscription, handle it, and post
  // the next round. Posting instead of looping gives the queue a chance to stop in between.
  void waitStep() {
    if (stopping_) return;
    // A negative descriptor (a pipe that could not be made) is passed over by poll.
    pollfd waits[3] = {{connection_->socket(), POLLIN, 0}, {wake_[0], POLLIN, 0}, {saved_[0], POLLIN, 0}};
    int ready = ::poll(waits, 3, -1);
    if (stopping_) return;
    // A signal (EINTR) is no failure: `ready` stays negative, the blocks below are skipped and the
    // next round polls again.
    if (ready < 0 && errno != EINTR) {
      connection_.reset();
      return retryLater();
    }
    if (ready > 0 && saved_[0] >= 0 && (waits[2].revents & POLLIN) != 0) {
      char drained[64];
      // Emptied completely, so several saves become one wake-up and the poll does not return at
      // once for old bytes.
      while (::read(saved_[0], drained, sizeof drained) > 0) {
      }
      // A subscription was saved: it names the channel, if none is listened on yet (the channel
      // comes from the sync key, so it stays the same once known).
      if (channel_.empty() && !listen(*connection_)) {
        connection_.reset();
        return retryLater();
      }
    }
    // Also after a wake-up: what arrived during its statements waits in the connection.
    if (ready > 0) {
      if (!connection_->consumeInput()) {
        connection_.reset();
        channel_.clear();
        log::event("\u26A0\uFE0F", "Sync", "Lost the sync server's push connection; reconnecting");
        return retryLater();
      }
      while (auto notification = connection_->nextNotification()) {
        // Our own writes need no wake-up.
        if (notification->first == session_->ownBackendPid().load()) continue;
        // Only a ping that carries the secret value counts.
        const std::string& payload = notification->second;
        // Split at the last colon, so a subscription id may contain colons itself: "a:b:<ping>"
        // gives the id "a:b".
        auto colon = payload.rfind(':');
        if (ping_.empty() || colon == std::string::npos || payload.substr(colon + 1) != ping_) continue;
        deliver(payload.substr(0, colon));
      }
    }
    worker_->post([this] { waitStep(); });
  }

  void deliver(const std::string& subscriptionID) {
    // Captures the weak pointer and the id, not the listener, because the container may be gone
    // when the main executor gets to it.
    deps_.mainExecutor.post([weak = notifications_, subscriptionID] {
      if (auto list = weak.lock()) list->notify({{kSyncNotificationSubscriptionKey, subscriptionID}});
    });
  }

  std::shared_ptr<Session> session_;
  PostgresSyncDependencies deps_;
  std::weak_ptr<ObserverList<const SyncNotificationUserInfo&>> notifications_;
  // Used on the worker's queue only, and separate from the session's request connection.
  std::unique_ptr<pg::Connection> connection_;
  std::string channel_;  // listened on; empty until a subscription names one
  std::string ping_;
  double delay_ = kFirstDelay;
  bool lostOnce_ = false;
  std::atomic<bool> stopping_{false};
  int wake_[2] = {-1, -1};   // stops the listener
  int saved_[2] = {-1, -1};  // a subscription was saved
  std::unique_ptr<SerialQueue> queue_;
  // The queue for the tasks' own posts: `queue_` reads null while the destructor joins the last task.
  SerialQueue* worker_;
};

// ---- container and factory ----

std::string PostgresSyncContainer::notPreparedText(const std::filesystem::path& setupScript) {
  return "The sync server's database is not prepared for this version of larchwise: its administrator runs " +
         setupScript.string() + " (installed with larchwise)";
}

PostgresSyncContainer::PostgresSyncContainer(PostgresSyncDependencies deps)
    : session_(std::make_shared<Session>(deps)),
      database_(std::make_shared<PostgresSyncDatabase>(session_)),
      notifications_(std::make_shared<ObserverList<const SyncNotificationUserInfo&>>()) {}

// Defined here, where Session and Listener are complete types, which the smart pointer to the
// listener needs in order to delete it.
PostgresSyncContainer::~PostgresSyncContainer() = default;

// Connects by itself, hence the `false` at the end: through ready() a refused or busy server would
// become an error instead of a status. prepareSchema runs at each call without asking
// schemaReady_, so an unprepared or newer database shows up here as an error.
void PostgresSyncContainer::accountStatus(SyncCompletion<SyncAccountStatus> completion) {
  session_->run<SyncAccountStatus>(
      "accountStatus", std::move(completion),
      [](Session& s) -> SyncResult<SyncAccountStatus> {
        // Not set up, refused or busy are answers here; an unreachable server or a certificate
        // that fails is an error that says why.
        if (auto failure = s.connect()) {
          using Kind = pg::ConnectFailure::Kind;
          if (failure->kind == Kind::unreachable || failure->kind == Kind::certificate)
            return syncConnectError(*failure);
          return syncAccountStatusFor(*failure);
        }
        s.prepareSchema("accountStatus");
        return SyncAccountStatus::available;
      },
      false);
}

std::shared_ptr<SyncDatabase> PostgresSyncContainer::privateDatabase() { return database_; }

// The listener starts with the first caller, so a container nobody observes keeps no second
// connection. listener_ is tested without a lock, so the calls must come from one thread.
ObserverList<const SyncNotificationUserInfo&>& PostgresSyncContainer::remoteNotifications() {
  if (!listener_) listener_ = std::make_unique<Listener>(session_, notifications_);
  return *notifications_;
}

// Looks at the settings only and does not contact the server; whether the login works is answered
// by accountStatus.
SyncContainerFactory::Preflight PostgresSyncContainerFactory::preflight() {
  return SyncServerSettings::read(deps_.settings).configured() ? Preflight::configured : Preflight::notConfigured;
}

// The name is ignored: the server and the account come from the settings.
std::shared_ptr<SyncContainer> PostgresSyncContainerFactory::makeContainer(const std::string&) {
  return std::make_shared<PostgresSyncContainer>(deps_);
}

}  // namespace lw
