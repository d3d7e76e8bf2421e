#pragma once
// Where the sync server is: host, port, database and user in the user defaults. The password is
// never among them (see SyncPasswordFile).

#include <cstdint>
#include <string>

namespace lw {

class Settings;

struct SyncServerSettings {
  static constexpr const char* kHostKey = "syncServer.host";
  static constexpr const char* kPortKey = "syncServer.port";
  static constexpr const char* kDatabaseKey = "syncServer.database";
  static constexpr const char* kUserKey = "syncServer.user";
  static constexpr const char* kCaCertificateKey = "syncServer.caCertificate";

  std::string host;       // a name, an address or a socket folder
  std::int64_t port = 0;  // 0: the default port
  std::string database;   // empty: the user's name
  std::string user;       // empty: the login name
  // A file of CA certificates that vouch for the server; empty: the system's own.
  std::string caCertificate;

  static SyncServerSettings read(const Settings& settings);
  void write(Settings& settings) const;
  // A sync server is set up when it has a host.
  bool configured() const { return !host.empty(); }
};

}  // namespace lw
