#pragma once
// A fresh database on the private PostgreSQL cluster that scripts/test starts (its address is in
// LARCHWISE_TEST_PG), with login roles of its own; both are dropped again at the end.

#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/postgres/pg_connection.h"
#include "platform/cloud/sync_server_settings.h"

namespace lw::testing {

class PgTestDatabase {
 public:
  PgTestDatabase();
  ~PgTestDatabase();
  PgTestDatabase(const PgTestDatabase&) = delete;
  PgTestDatabase& operator=(const PgTestDatabase&) = delete;

  // False when no cluster was given (the test should skip).
  bool available() const { return available_; }

  // A new login role (no superuser: row-level security applies to it).
  std::string createRole(const std::string& stem);
  // The server settings that reach this database as `user`.
  SyncServerSettings serverFor(const std::string& user) const;
  const std::string& superuser() const { return superuser_; }
  // A connection to this database as `user`.
  std::unique_ptr<pg::Connection> connect(const std::string& user) const;
  // A statement on this database as the superuser; fails the test when it fails.
  pg::QueryResult exec(const std::string& sql, const std::vector<std::optional<std::string>>& parameters = {});

 private:
  std::unique_ptr<pg::Connection> connectTo(const std::string& database, const std::string& user) const;

  bool available_ = false;
  std::string host_;
  std::string port_;
  std::string superuser_;
  std::string database_;
  std::vector<std::string> roles_;
  std::unique_ptr<pg::Connection> admin_;  // on this database
};

}  // namespace lw::testing
