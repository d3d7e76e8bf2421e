// How the sync server is reached: connection keywords, the password file and error mapping.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/files.h"
#include "platform/cloud/postgres/postgres_sync_container.h"
#include "platform/cloud/sync_password_file.h"

namespace lw {
namespace {

using Code = SyncDatabaseError::Code;

// Returns nullopt when the keyword is absent. The loop goes on after a match instead of returning
// at once, so a keyword that appears a second time is reported as a test failure.
std::optional<std::string> valueOf(const pg::Parameters& parameters, const std::string& keyword) {
  std::optional<std::string> found;
  for (const auto& [key, value] : parameters)
    if (key == keyword) {
      EXPECT_FALSE(found) << keyword << " given twice";
      found = value;
    }
  return found;
}

// Each host goes through syncConnectionParameters, and the table says whether the result may do
// without sslmode. A socket directory counts as loopback; a name that merely begins with localhost
// does not.
TEST(SyncConnectionParameters, OnlyLoopbackGoesWithoutAVerifiedCertificate) {
  struct Case {
    std::string host;
    bool loopback;
  } cases[] = {
      {"127.0.0.1", true},
      {"::1", true},
      {"localhost", true},
      {"/run/postgresql", true},
      {"db.example", false},
      {"10.0.0.7", false},
      {"localhost.example", false},
      // A value never becomes a keyword of its own.
      {"db.example sslmode=disable", false},
      {"localhost sslmode=disable", false},
  };
  for (const auto& c : cases) {
    SyncServerSettings server{c.host, 5433, "sync", "alice"};
    auto parameters = syncConnectionParameters(server, std::string("secret"));
    // The host must come back unchanged: "db.example sslmode=disable" stays one value of host, and
    // the sslmode checked next is still verify-full.
    EXPECT_EQ(valueOf(parameters, "host"), c.host);
    // For a loopback host the keyword has to be missing altogether; an empty value would not equal
    // nullopt.
    EXPECT_EQ(valueOf(parameters, "sslmode"), c.loopback ? std::nullopt : std::optional<std::string>("verify-full"))
        << c.host;
    EXPECT_EQ(valueOf(parameters, "port"), "5433");
    EXPECT_EQ(valueOf(parameters, "dbname"), "sync");
    EXPECT_EQ(valueOf(parameters, "user"), "alice");
    EXPECT_EQ(valueOf(parameters, "password"), "secret");
  }
  // A named CA file vouches for a remote server; a loopback one needs none.
  SyncServerSettings withCa{"db.example", 0, "", "", "/etc/larchwise/ca.pem"};
  EXPECT_EQ(valueOf(syncConnectionParameters(withCa, std::nullopt), "sslrootcert"), "/etc/larchwise/ca.pem");
  // The CA path stays set and only the host changes, so it is the host that makes sslrootcert
  // disappear.
  withCa.host = "/run/postgresql";
  EXPECT_FALSE(valueOf(syncConnectionParameters(withCa, std::nullopt), "sslrootcert"));
  // No request waits for a silent server forever.
  auto bounded = syncConnectionParameters(withCa, std::nullopt);
  // The settings still point at the socket directory here, so these bounds are expected for a
  // local server too.
  EXPECT_EQ(valueOf(bounded, "keepalives"), "1");
  EXPECT_TRUE(valueOf(bounded, "tcp_user_timeout"));
  // A missing options keyword becomes an empty text in which the search finds nothing, so it fails
  // the check instead of reading an empty optional.
  EXPECT_NE(valueOf(bounded, "options").value_or("").find("statement_timeout="), std::string::npos);
  // Without a password libpq's own password file may answer.
  auto bare = syncConnectionParameters(SyncServerSettings{"db.example", 0, "", ""}, std::nullopt);
  // Unset values are left out of the list rather than sent empty: nullopt for the password, 0 for
  // the port and an empty string for the user.
  EXPECT_FALSE(valueOf(bare, "password"));
  EXPECT_FALSE(valueOf(bare, "port"));
  EXPECT_FALSE(valueOf(bare, "user"));
}

// The first table maps a bare SQLSTATE to a code. The second maps a whole connection failure to
// both an error code and an account status, which have to agree on the cause.
TEST(SyncErrorMapping, SqlStatesAndConnectionFailuresMapToCodes) {
  struct Case {
    const char* state;
    Code code;
  } states[] = {{"28P01", Code::notAuthenticated},
                {"28000", Code::notAuthenticated},
                {"57P03", Code::accountTemporarilyUnavailable},
                {"53300", Code::accountTemporarilyUnavailable},
                {"53100", Code::quotaExceeded},
                {"23505", Code::other},
                {"", Code::other}};
  // An empty state is valid input and gives other, the same as a state that has no mapping of its
  // own, such as 23505.
  for (const auto& c : states) EXPECT_EQ(syncErrorCodeForSqlState(c.state), c.code) << c.state;

  using Kind = pg::ConnectFailure::Kind;
  // The kind counts as well as the state: a refusal without a state is still notAuthenticated,
  // although the empty state alone maps to other.
  struct Failure {
    pg::ConnectFailure failure;
    Code code;
    SyncAccountStatus status;
  } failures[] = {
      {{Kind::unreachable, ""}, Code::networkUnavailable, SyncAccountStatus::couldNotDetermine},
      {{Kind::refused, "28P01"}, Code::notAuthenticated, SyncAccountStatus::noAccount},
      {{Kind::refused, ""}, Code::notAuthenticated, SyncAccountStatus::noAccount},
      {{Kind::busy, "57P03"}, Code::accountTemporarilyUnavailable, SyncAccountStatus::temporarilyUnavailable},
      {{Kind::busy, "53300"}, Code::accountTemporarilyUnavailable, SyncAccountStatus::temporarilyUnavailable},
      {{Kind::certificate, ""}, Code::other, SyncAccountStatus::couldNotDetermine},
  };
  for (const auto& c : failures) {
    SyncDatabaseError error = syncConnectError(c.failure);
    EXPECT_EQ(error.code(), c.code) << c.failure.sqlState;
    EXPECT_EQ(syncAccountStatusFor(c.failure), c.status) << c.failure.sqlState;
  }
  // 57P03 and 53300 share one code, so the state in the text is what tells them apart.
  EXPECT_NE(syncConnectError({Kind::busy, "53300"}).localizedDescription().find("53300"), std::string::npos);
  EXPECT_EQ(syncConnectError({Kind::certificate, ""}).localizedDescription(), kUntrustedCertificateText);
}

// The state is the five characters between the severity and the message text, as in "FATAL:
// 28P01: password...", which gives 28P01. A message without one gives an empty string, so the word
// after FATAL is not mistaken for a state.
TEST(SyncErrorMapping, TheStateIsReadFromAVerboseMessageOnly) {
  EXPECT_EQ(pg::sqlStateInMessage("FATAL:  28P01: password authentication failed for user \"a\"\n"), "28P01");
  EXPECT_EQ(pg::sqlStateInMessage("connection to server failed: FATAL:  57P03: the database system is starting up"),
            "57P03");
  EXPECT_EQ(pg::sqlStateInMessage("could not connect to server: No such file or directory"), "");
  EXPECT_EQ(pg::sqlStateInMessage("FATAL:  password authentication failed"), "");
}

// Reading has three outcomes: a result without a value when there is no file, a result with the
// password, and an error when the file's mode lets others read it.
TEST(SyncPasswordFileTest, OnlyAPrivateFileIsRead) {
  files::TemporaryDirectory dir;
  auto path = dir.path() / SyncPasswordFile::kFileName;
  auto none = SyncPasswordFile::read(dir.path());
  ASSERT_TRUE(none);
  EXPECT_FALSE(none.value());

  ASSERT_TRUE(SyncPasswordFile::write(dir.path(), "s3cret"));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // st_mode also holds the file type, so the mask leaves just the permission bits for the
  // comparison.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(SyncPasswordFile::read(dir.path()).value(), "s3cret");

  { std::ofstream(path) << "typed\n"; }
  // Rewriting the file in place keeps its 0600 mode, so it is still accepted, and the line end
  // that an editor adds is not part of the password.
  EXPECT_EQ(SyncPasswordFile::read(dir.path()).value(), "typed");
  // Only the mode changes here, so the refusal that follows can't come from the content.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  EXPECT_FALSE(SyncPasswordFile::read(dir.path()));

  // Writing again leaves a private file whatever was there.
  ASSERT_TRUE(SyncPasswordFile::write(dir.path(), "again"));
  EXPECT_EQ(SyncPasswordFile::read(dir.path()).value(), "again");
  // An empty password means none is kept: the file is removed rather than left empty.
  ASSERT_TRUE(SyncPasswordFile::write(dir.path(), ""));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace lw
