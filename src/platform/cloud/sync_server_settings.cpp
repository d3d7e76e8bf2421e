#include "platform/cloud/sync_server_settings.h"

#include "base/settings.h"

namespace lw {

SyncServerSettings SyncServerSettings::read(const Settings& settings) {
  SyncServerSettings out;
  out.host = settings.string(kHostKey).value_or("");
  out.port = settings.integer(kPortKey);
  out.database = settings.string(kDatabaseKey).value_or("");
  out.user = settings.string(kUserKey).value_or("");
  return out;
}

void SyncServerSettings::write(Settings& settings) const {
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
}

}  // namespace lw
