#pragma once
// One synced workspace as one "Profile" record and back, and the content hash by which the engine
// tells whether a workspace changed since it was last synced. The payload travels only as the
// encrypted value "encryptedPayload": workspaces carry credentials, so it is never a plain field.
// What a version claims (its number, the edit time and computer) travels sealed beside it as the
// encrypted value "version", bound to the record's name and the payload's digest: the server can
// neither change it nor pair it with another payload.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/date.h"
#include "model/syncable_profile.h"
#include "platform/cloud/sync_record.h"

namespace lw {

class Clock;

// What one version of a record claims. Numbers count the versions of one record; a record from before
// versions were sealed is number 0 and carries only its plain time and device.
struct SyncRecordVersion {
  std::int64_t number = 0;
  std::int64_t base = 0;  // the number the edit was made on (a concurrent winner's base is older)
  Date editedAt;
  std::string device;

  bool operator==(const SyncRecordVersion&) const = default;
};

class SyncRecordConverter {
 public:
  static constexpr std::string_view kRecordType = "Profile";
  static constexpr std::size_t kMaxPayloadBytes = 900000;
  static constexpr std::int64_t kSchemaVersion = 3;

  class ConverterError : public std::runtime_error {
   public:
    enum class Case { payloadTooLarge, schemaTooNew, missingPayload, foreignVersion };

    static ConverterError payloadTooLarge(std::int64_t size);
    static ConverterError schemaTooNew(std::int64_t version);
    static ConverterError missingPayload();
    // The sealed version names another record or another payload, or cannot be read.
    static ConverterError foreignVersion(const std::string& why);

    Case kind() const { return case_; }
    // The payload size or the schema version; 0 for missingPayload.
    std::int64_t value() const { return value_; }
    std::string localizedDescription() const { return what(); }

   private:
    ConverterError(Case c, std::int64_t value, const std::string& description)
        : std::runtime_error(description), case_(c), value_(value) {}
    Case case_;
    std::int64_t value_;
  };

  struct Converted {
    SyncRecord record;
    std::string payloadHash;
  };

  struct Read {
    SyncableProfile profile;
    Date modifiedAt;  // the sealed edit time; a record without a sealed version, its plain one
    std::string payloadHash;
    SyncRecordVersion version;
    bool sealedVersion = false;
  };

  static constexpr const char* kVersionKey = "version";

  // A new record (no change tag) named by the workspace id, "modifiedAt" the clock's now.
  // Throws ConverterError::payloadTooLarge past kMaxPayloadBytes.
  static Converted toRecord(const SyncableProfile& profile, const SyncRecordZoneID& zoneID,
                            const std::string& deviceName, const std::string& appVersion, const Clock& clock);
  // Seals what the version claims into the record, with the payload's digest, and sets the plain
  // "modifiedAt" and "deviceName" to the same (others read those).
  static void setVersion(SyncRecord& record, const SyncRecordVersion& version);
  // Throws ConverterError or the JSON decoder's error. A sealed version decides the time, the device,
  // the content hash and the schema version.
  static Read fromRecord(const SyncRecord& record, const Clock& clock);
  // Equal to the "payloadHash" that toRecord writes for the same workspace.
  static std::string contentHash(const SyncableProfile& profile);
  // Two lower-case hexadecimal digits per byte.
  static std::string sha256Hex(const std::array<std::uint8_t, 32>& digest);
};

// This machine's name for records' "deviceName": the host name, or "Computer" when it has none.
std::string localHostName();
// The same rule over a given host name (none = the system call failed); invalid UTF-8 becomes U+FFFD.
std::string localHostName(const std::optional<std::string>& rawHostName);

}  // namespace lw
