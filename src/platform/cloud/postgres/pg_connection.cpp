/*
 * Wraps libpq's non-blocking calls so that a connect or a query can end on a time limit or an
 * interrupt descriptor instead of blocking the thread. Connection::open drives the handshake step
 * by step and turns a failure into a ConnectFailure through classify. exec and execScript send a
 * command and share awaitResult, which polls through waitFor and collects the results. Once such a
 * wait fails, giveUp marks the connection as unusable for good, so callers need isBroken to know
 * when to open a new one.
 */
#include "platform/cloud/postgres/pg_connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace lw::pg {

namespace {

// One step of the handshake may wait this long for the server before it counts as unreachable.
constexpr int kConnectStepTimeoutMs = 10000;

bool isStateChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z'); }

// Order matters: a SQLSTATE comes from the server and decides first, so a refusal whose text
// merely mentions SSL is not taken for a certificate problem.
ConnectFailure classify(pg_conn* connection) {
  std::string message = PQerrorMessage(connection);
  std::string state = sqlStateInMessage(message);
  if (!state.empty()) {
    // The server is there but starting, stopping or out of connection slots, so the same login may
    // work later.
    if (state == "57P03" || state == "53300") return {ConnectFailure::Kind::busy, state};
    // Authentication, authorisation and a missing database or role: the login is refused.
    if (state.rfind("28", 0) == 0 || state == "3D000" || state == "42501")
      return {ConnectFailure::Kind::refused, state};
    return {ConnectFailure::Kind::other, state};
  }
  // The server asked for a password and none was given; libpq stops by itself here, so there is no
  // SQLSTATE.
  if (PQconnectionNeedsPassword(connection)) return {ConnectFailure::Kind::refused, {}};
  if (message.find("certificate") != std::string::npos || message.find("SSL") != std::string::npos)
    return {ConnectFailure::Kind::certificate, {}, {}};
  // Only fixed words leave here: libpq's text may quote the address.
  struct Cause {
    const char* marker;
    const char* reason;
  } causes[] = {{"could not translate host name", "the host name is unknown"},
                {"Connection refused", "the connection was refused"},
                {"No such file or directory", "no server listens there"},
                {"timeout expired", "it did not answer in time"},
                {"Network is unreachable", "the network is unreachable"},
                {"No route to host", "there is no route to the host"}};
  for (const auto& cause : causes)
    if (message.find(cause.marker) != std::string::npos) return {ConnectFailure::Kind::unreachable, {}, cause.reason};
  return {ConnectFailure::Kind::unreachable, {}, {}};
}

}  // namespace

int libraryVersion() { return PQlibVersion(); }

std::string sqlStateInMessage(std::string_view message) {
  // Verbose messages read "SEVERITY:  SQLSTATE: text"; the severity word may be translated.
  for (std::size_t at = message.find(":  "); at != std::string_view::npos; at = message.find(":  ", at + 1)) {
    std::size_t start = at + 3;
    // Needs five state characters and a colon: in "FATAL:  28P01: text" the match is at 5, start
    // is 8 and the closing colon is at 13.
    if (start + 6 > message.size()) break;
    bool all = true;
    for (std::size_t i = 0; i < 5; ++i) all = all && isStateChar(message[start + i]);
    if (all && message[start + 5] == ':') return std::string(message.substr(start, 5));
  }
  return {};
}

// ---- results ----

void QueryResult::Free::operator()(pg_result* result) const { PQclear(result); }

QueryResult::QueryResult(pg_result* result) : result_(result) {}

bool QueryResult::ok() const {
  if (!result_) return false;
  auto status = PQresultStatus(result_.get());
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::string QueryResult::sqlState() const {
  if (!result_) return {};
  const char* state = PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE);
  return state ? state : "";
}

int QueryResult::rows() const { return result_ ? PQntuples(result_.get()) : 0; }

bool QueryResult::isNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }

// SQL NULL also comes out as an empty string; isNull tells the two apart.
std::string QueryResult::text(int row, int column) const {
  return std::string(PQgetvalue(result_.get(), row, column),
                     static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
}

long QueryResult::affectedRows() const {
  if (!result_) return 0;
  // PQcmdTuples gives an empty string for commands that count no rows, which strtol turns into 0.
  return std::strtol(PQcmdTuples(result_.get()), nullptr, 10);
}

// ---- connection ----

std::variant<std::unique_ptr<Connection>, ConnectFailure> Connection::open(const Parameters& parameters,
                                                                           int interruptFd) {
  std::vector<const char*> keywords;
  std::vector<const char*> values;
  for (const auto& [keyword, value] : parameters) {
    keywords.push_back(keyword.c_str());
    values.push_back(value.c_str());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);

  pg_conn* raw = PQconnectStartParams(keywords.data(), values.data(), 0);
  if (raw == nullptr) return ConnectFailure{ConnectFailure::Kind::other, {}};
  // From here the object owns raw, so each return on failure below finishes it; classify builds
  // its answer before that happens.
  std::unique_ptr<Connection> connection(new Connection(raw));
  // Verbose messages carry the SQLSTATE of a refused login.
  PQsetErrorVerbosity(raw, PQERRORS_VERBOSE);
  if (PQstatus(raw) == CONNECTION_BAD) return classify(raw);

  // libpq wants the first wait to be for writing, as if PQconnectPoll had just asked for it.
  PostgresPollingStatusType step = PGRES_POLLING_WRITING;
  while (step != PGRES_POLLING_OK) {
    if (step == PGRES_POLLING_FAILED) return classify(raw);
    // The socket is asked for anew each round, since libpq may switch to another one while it
    // tries further addresses.
    pollfd waits[2] = {{PQsocket(raw), static_cast<short>(step == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0},
                       {interruptFd, POLLIN, 0}};
    int ready = ::poll(waits, interruptFd >= 0 ? 2 : 1, kConnectStepTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (interruptFd >= 0 && waits[1].revents != 0))
      return ConnectFailure{ConnectFailure::Kind::unreachable, {}, "the request was cancelled"};
    if (ready == 0) return ConnectFailure{ConnectFailure::Kind::unreachable, {}, "it did not answer in time"};
    step = PQconnectPoll(raw);
  }
  PQsetErrorVerbosity(raw, PQERRORS_DEFAULT);
  return connection;
}

Connection::~Connection() { PQfinish(connection_); }

QueryResult Connection::exec(std::string_view sql, const std::vector<std::optional<std::string>>& parameters) {
  if (gaveUp_) return QueryResult(nullptr);
  std::vector<const char*> values;
  values.reserve(parameters.size());
  // A missing value goes out as SQL NULL. The pointers borrow from parameters, which outlives the
  // send.
  for (const auto& value : parameters) values.push_back(value ? value->c_str() : nullptr);
  std::string text(sql);
  if (PQsendQueryParams(connection_, text.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                        nullptr, 0) != 1)
    return QueryResult(nullptr);
  return awaitResult();
}

QueryResult Connection::execScript(std::string_view sql) {
  if (gaveUp_) return QueryResult(nullptr);
  std::string text(sql);
  if (PQsendQuery(connection_, text.c_str()) != 1) return QueryResult(nullptr);
  return awaitResult();
}

bool Connection::waitFor(short events, std::chrono::steady_clock::time_point deadline) const {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Recomputed each round so signals cannot stretch the limit; less than one millisecond rounds
    // down to 0 and counts as expired.
    if (left.count() <= 0) return false;
    pollfd waits[2] = {{PQsocket(connection_), events, 0}, {interruptFd_, POLLIN, 0}};
    int ready = ::poll(waits, interruptFd_ >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (interruptFd_ >= 0 && waits[1].revents != 0) return false;
    if (ready > 0) return true;
  }
}

// Only sets the flag: the socket closes in the destructor. Until then exec and execScript return
// an empty result without sending, as a late answer to the old command could still arrive.
QueryResult Connection::giveUp() {
  // The server may still be working on it; closing our end is the one cancel that cannot block.
  gaveUp_ = true;
  return QueryResult(nullptr);
}

QueryResult Connection::awaitResult() {
  auto deadline = std::chrono::steady_clock::now() + timeLimit_;
  for (;;) {
    int flushed = PQflush(connection_);
    if (flushed == 0) break;
    if (flushed < 0) return QueryResult(PQgetResult(connection_));
    // Also waits for input: a server blocked on sending its own output stops reading, and both
    // sides would wait for each other if we only wrote.
    if (!waitFor(POLLIN | POLLOUT, deadline)) return giveUp();
    if (PQconsumeInput(connection_) != 1) break;
  }
  pg_result* kept = nullptr;
  for (;;) {
    bool lost = false;
    while (PQisBusy(connection_) != 0 && !lost) {
      if (!waitFor(POLLIN, deadline)) {
        if (kept != nullptr) PQclear(kept);
        return giveUp();
      }
      lost = PQconsumeInput(connection_) != 1;
    }
    pg_result* next = PQgetResult(connection_);
    // Null ends the command; libpq accepts no new one before it has been seen.
    if (next == nullptr) break;
    // Like a plain exec: the last result, unless one failed before it.
    if (kept == nullptr || PQresultStatus(kept) != PGRES_FATAL_ERROR) {
      // With a success followed by an error, the success is freed and the error kept; whatever
      // follows the error is freed.
      if (kept != nullptr) PQclear(kept);
      kept = next;
    } else {
      PQclear(next);
    }
    if (lost && PQstatus(connection_) != CONNECTION_OK) break;
  }
  return QueryResult(kept);
}

bool Connection::isBroken() const { return gaveUp_ || PQstatus(connection_) != CONNECTION_OK; }

int Connection::backendPid() const { return PQbackendPID(connection_); }

int Connection::socket() const { return PQsocket(connection_); }

// The result includes the surrounding double quotes; empty means libpq could not escape the name.
std::string Connection::escapeIdentifier(std::string_view name) const {
  char* escaped = PQescapeIdentifier(connection_, name.data(), name.size());
  if (escaped == nullptr) return {};
  std::string out = escaped;
  PQfreemem(escaped);
  return out;
}

bool Connection::consumeInput() { return PQconsumeInput(connection_) == 1 && !isBroken(); }

// Hands out one notification a call, from input already read: call consumeInput first, then repeat
// until nullopt. The number is the sender's backend process, so comparing it with backendPid shows
// our own.
std::optional<std::pair<int, std::string>> Connection::nextNotification() {
  PGnotify* notification = PQnotifies(connection_);
  if (notification == nullptr) return std::nullopt;
  std::pair<int, std::string> out{notification->be_pid, notification->extra ? notification->extra : ""};
  PQfreemem(notification);
  return out;
}

}  // namespace lw::pg
