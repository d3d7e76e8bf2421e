/*
 * Moves the sync server settings between the struct and the settings store. An absent string reads
 * as empty, a port outside 0 to 65535 reads as 0, and writing a default removes its key.
 */
#include "platform/cloud/sync_server_settings.h"

#include "base/settings.h"

namespace lw {

SyncServerSettings SyncServerSettings::read(const Settings& settings) {
  SyncServerSettings out;
  out.host = settings.string(kHostKey).value_or("");
  out.port = settings.integer(kPortKey);
  if (out.port < 0 || out.port > 65535) out.port = 0;  // no port: the default one
  out.database = settings.string(kDatabaseKey).value_or("");
  out.user = settings.string(kUserKey).value_or("");
  out.caCertificate = settings.string(kCaCertificateKey).value_or("");
  return out;
}

void SyncServerSettings::write(Settings& settings) const {
  // Removing the key of an empty value keeps absent and empty the same, which is how read sees
  // them.
  auto put = [&](const char* key, const std::string& value) {
    if (value.empty())
      settings.remove(key);
    else
      settings.setString(key, value);
  };
  put(kHostKey, host);
  if (port > 0)
    settings.setInteger(kPortKey, port);
  else
    settings.remove(kPortKey);
  put(kDatabaseKey, database);
  put(kUserKey, user);
  put(kCaCertificateKey, caCertificate);
}

}  // namespace lw
