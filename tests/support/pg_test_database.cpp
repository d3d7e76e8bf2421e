/*
 * Creates a randomly named database through a short-lived connection to "postgres", then keeps a
 * superuser connection on the new database for the test's statements and roles. The destructor
 * connects to "postgres" again to drop what was made. Setup that fails leaves available() false,
 * and createRole and exec need it true, since they use the kept connection unchecked.
 */
#include "support/pg_test_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <sstream>

#include "base/uuid.h"

namespace lw::testing {

namespace {

std::string uniqueSuffix() {
  std::string id = Uuid::random().lowerStr();
  std::string out;
  for (char c : id)
    if (c != '-') out.push_back(c);
  return out.substr(0, 12);
}

}  // namespace

PgTestDatabase::PgTestDatabase() {
  const char* address = std::getenv("LARCHWISE_TEST_PG");
  // database_ is still empty here, so the destructor has nothing to drop.
  if (address == nullptr || *address == '\0') return;
  std::istringstream words(address);
  std::string word;
  while (words >> word) {
    auto equals = word.find('=');
    // The address is read as words of the form key=value, such as "host=/tmp port=5433"; words
    // without "=" and other keys are ignored.
    if (equals == std::string::npos) continue;
    std::string key = word.substr(0, equals);
    std::string value = word.substr(equals + 1);
    if (key == "host") host_ = value;
    if (key == "port") port_ = value;
    if (key == "user") superuser_ = value;
  }
  auto server = connectTo("postgres", superuser_);
  if (!server) {
    ADD_FAILURE() << "cannot reach the test cluster";
    return;
  }
  // Set before the statement runs, so the destructor tries the drop even if creation fails; IF
  // EXISTS covers that case.
  database_ = "lw_test_" + uniqueSuffix();
  // Names made here from hex digits only; quoted all the same.
  auto made = server->exec("CREATE DATABASE " + server->escapeIdentifier(database_));
  if (!made.ok()) {
    ADD_FAILURE() << "cannot create a test database: " << made.sqlState();
    return;
  }
  admin_ = connectTo(database_, superuser_);
  available_ = admin_ != nullptr;
}

PgTestDatabase::~PgTestDatabase() {
  // Closed first, so the rig's own connection is gone before the drop. FORCE ends sessions a test
  // may have left open.
  admin_.reset();
  if (database_.empty()) return;
  if (auto server = connectTo("postgres", superuser_)) {
    (void)server->exec("DROP DATABASE IF EXISTS " + server->escapeIdentifier(database_) + " WITH (FORCE)");
    // Roles go after the database, because PostgreSQL refuses to drop a role that still owns
    // objects or holds privileges there.
    for (const auto& role : roles_) (void)server->exec("DROP ROLE IF EXISTS " + server->escapeIdentifier(role));
  }
}

std::string PgTestDatabase::createRole(const std::string& stem) {
  std::string role = stem + "_" + uniqueSuffix();
  auto made = admin_->exec("CREATE ROLE " + admin_->escapeIdentifier(role) + " LOGIN");
  EXPECT_TRUE(made.ok()) << made.sqlState();
  // Remembered even if creation failed, which the destructor's IF EXISTS tolerates.
  roles_.push_back(role);
  return role;
}

SyncServerSettings PgTestDatabase::serverFor(const std::string& user) const {
  SyncServerSettings server;
  server.host = host_;
  server.port = port_.empty() ? 0 : std::stoll(port_);
  server.database = database_;
  server.user = user;
  return server;
}

std::unique_ptr<pg::Connection> PgTestDatabase::connect(const std::string& user) const {
  return connectTo(database_, user);
}

pg::QueryResult PgTestDatabase::exec(const std::string& sql,
                                     const std::vector<std::optional<std::string>>& parameters) {
  auto result = admin_->exec(sql, parameters);
  EXPECT_TRUE(result.ok()) << sql << ": " << result.sqlState();
  return result;
}

std::unique_ptr<pg::Connection> PgTestDatabase::connectTo(const std::string& database, const std::string& user) const {
  pg::Parameters parameters{{"host", host_}, {"dbname", database}, {"user", user}};
  if (!port_.empty()) parameters.emplace_back("port", port_);
  auto opened = pg::Connection::open(parameters);
  // Index 0 holds the opened connection; any other outcome becomes null, which callers must check.
  if (auto* connection = std::get_if<0>(&opened)) return std::move(*connection);
  return nullptr;
}

}  // namespace lw::testing
