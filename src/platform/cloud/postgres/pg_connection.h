#pragma once
// A thin owner of one libpq connection. Values always travel as parameters, never inside the SQL
// text, and connection keywords are passed as separate keyword/value arrays, so no value can add a
// keyword or a statement. Errors keep only the SQLSTATE: libpq's texts can quote the server's
// DETAIL, the connection string or parameter values.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct pg_conn;
struct pg_result;

namespace lw::pg {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// Why a connection could not be made.
struct ConnectFailure {
  enum class Kind {
    unreachable,  // no answer: host, socket or network
    refused,      // the server turned the login down (password, role, database, access rules)
    busy,         // the server is starting or has no free connection slot
    certificate,  // the server's certificate could not be verified
    other,
  };
  Kind kind = Kind::other;
  std::string sqlState;  // empty when the server sent none
  // Why an unreachable server was not reached, in fixed words ("the host name is unknown", …);
  // empty when that is not known.
  std::string reason;
};

class QueryResult {
 public:
  QueryResult() = default;
  explicit QueryResult(pg_result* result);
  QueryResult(QueryResult&&) noexcept = default;
  QueryResult& operator=(QueryResult&&) noexcept = default;

  bool ok() const;
  // The server's SQLSTATE of a failed statement; empty when there is none.
  std::string sqlState() const;
  int rows() const;
  bool isNull(int row, int column) const;
  std::string text(int row, int column) const;
  // Rows a statement without result rows touched.
  long affectedRows() const;

 private:
  struct Free {
    void operator()(pg_result* result) const;
  };
  std::unique_ptr<pg_result, Free> result_;
};

class Connection {
 public:
  // Opens a connection with the keyword/value pairs (no connection-string expansion). A readable
  // `interruptFd` ends the handshake at once, as unreachable.
  static std::variant<std::unique_ptr<Connection>, ConnectFailure> open(const Parameters& parameters,
                                                                        int interruptFd = -1);

  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // One statement with text parameters (none = SQL NULL); results in text form.
  QueryResult exec(std::string_view sql, const std::vector<std::optional<std::string>>& parameters = {});
  // Statements without parameters, possibly several, for fixed schema text only.
  QueryResult execScript(std::string_view sql);

  // Each statement waits at most this long for the server; past it, or once `interruptFd` is
  // readable, the statement fails and the connection is given up (it counts as broken).
  void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
  void setInterrupt(int interruptFd) { interruptFd_ = interruptFd; }
  // The last statement was given up: the server did not answer in time, or the wait was interrupted.
  bool gaveUp() const { return gaveUp_; }

  // The link to the server broke (for example during the last statement).
  bool isBroken() const;
  int backendPid() const;
  int socket() const;
  std::string escapeIdentifier(std::string_view name) const;

  // Reads what arrived on the socket; false when the connection broke.
  bool consumeInput();
  // The next notification received, as (sender's backend pid, payload).
  std::optional<std::pair<int, std::string>> nextNotification();

 private:
  explicit Connection(pg_conn* connection) : connection_(connection) {}
  // Waits for the statement just sent; the last result, or the first failed one.
  QueryResult awaitResult();
  // False when the deadline passed or the interrupt fired first.
  bool waitFor(short events, std::chrono::steady_clock::time_point deadline) const;
  QueryResult giveUp();

  pg_conn* connection_;
  std::chrono::milliseconds timeLimit_{std::chrono::seconds(30)};
  int interruptFd_ = -1;
  bool gaveUp_ = false;
};

// libpq's version in use, as PQlibVersion gives it (150018 for 15.18).
int libraryVersion();

// The SQLSTATE in a verbose libpq message ("FATAL:  28P01:  ..."); empty when there is none.
std::string sqlStateInMessage(std::string_view message);

}  // namespace lw::pg
