/*
 * Turns a workspace into a sync record and back, with SHA-256 digests tying the parts together. On
 * the way out toRecord fills the record and setVersion then seals a claim over its name and
 * payload digest. On the way in fromRecord digests the payload, lets readVersion check the claim
 * against the record, and decodes the profile last. A record without a sealed claim is read from
 * its plain fields and gets version number 0.
 */
#include "sync/sync_record_converter.h"

#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>

#include "base/clock.h"
#include "base/json.h"
#include "base/sha256.h"
#include "platform/system/host_name.h"

namespace lw {

using ConverterError = SyncRecordConverter::ConverterError;

ConverterError ConverterError::payloadTooLarge(std::int64_t size) {
  return ConverterError(Case::payloadTooLarge, size,
                        "Payload too large (" + std::to_string(size) + " bytes); CKAsset overflow not yet implemented");
}

ConverterError ConverterError::schemaTooNew(std::int64_t version) {
  return ConverterError(Case::schemaTooNew, version,
                        "Record uses schema version " + std::to_string(version) + " \u2014 please update Larchwise");
}

ConverterError ConverterError::missingPayload() {
  return ConverterError(Case::missingPayload, 0, "CKRecord is missing payload field");
}

ConverterError ConverterError::foreignVersion(const std::string& why) {
  return ConverterError(Case::foreignVersion, 0, "The record's sealed version does not belong to it (" + why + ")");
}

std::string SyncRecordConverter::sha256Hex(const std::array<std::uint8_t, 32>& digest) {
  std::string text;
  text.reserve(64);
  // Two digits and the terminator. The zero padding keeps byte 10 as "0a", so 32 bytes give
  // exactly 64 characters.
  char pair[3];
  for (std::uint8_t byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// Hashes the same sorted-key JSON as toRecord, so key order cannot make an unchanged workspace
// look changed. Altering the serialisation in one place alone would break that match.
std::string SyncRecordConverter::contentHash(const SyncableProfile& profile) {
  return sha256Hex(sha256(profile.sortedKeysJson()));
}

SyncRecordConverter::Converted SyncRecordConverter::toRecord(const SyncableProfile& profile,
                                                             const SyncRecordZoneID& zoneID,
                                                             const std::string& deviceName,
                                                             const std::string& appVersion, const Clock& clock) {
  SyncRecord record{std::string(kRecordType), SyncRecordID{profile.id.str(), zoneID}};
  std::string payload = profile.sortedKeysJson();
  // Exactly 900000 bytes still pass; 900001 throw, before any field is set.
  if (payload.size() > kMaxPayloadBytes)
    throw ConverterError::payloadTooLarge(static_cast<std::int64_t>(payload.size()));
  std::string hash = sha256Hex(sha256(payload));

  record.setField("name", profile.name);
  record.setField("modifiedAt", clock.now());
  record.setField("deviceName", deviceName);
  record.setField("schemaVersion", kSchemaVersion);
  record.setField("appVersion", appVersion);
  record.setField("payloadHash", hash);
  // Set last because the payload is moved here; its size and hash have to be taken earlier.
  record.setEncryptedValue("encryptedPayload", std::move(payload));
  return {std::move(record), std::move(hash)};
}

// Call this after the encrypted payload is in place, since the claim holds its digest. Replacing
// the payload or using the claim under another record name afterwards makes fromRecord throw
// foreignVersion, so a changed record has to be sealed again.
void SyncRecordConverter::setVersion(SyncRecord& record, const SyncRecordVersion& version) {
  std::string payload = record.encryptedValue("encryptedPayload").value_or("");
  json::Json claim = json::Json::object();
  claim["record"] = record.recordID().recordName;
  claim["number"] = version.number;
  claim["base"] = version.base;
  claim["editedAt"] = version.editedAt.referenceSeconds();
  claim["device"] = version.device;
  claim["payload"] = sha256Hex(sha256(payload));
  // Copies the record's own schema version into the claim, because fromRecord trusts the sealed
  // number over the plain field.
  claim["schemaVersion"] = record.intField("schemaVersion").value_or(kSchemaVersion);
  record.setEncryptedValue(kVersionKey, json::dumpSortedKeys(claim));
  record.setField("modifiedAt", version.editedAt);
  record.setField("deviceName", version.device);
}

namespace {

// The sealed claim, checked against the record it came with; the payload's own digest.
SyncRecordVersion readVersion(const SyncRecord& record, const std::string& claimText, const std::string& digest,
                              std::int64_t* schemaVersion) {
  using ConverterError = SyncRecordConverter::ConverterError;
  // With exceptions turned off, malformed text gives a value that is not an object, so it ends as
  // "unreadable" below rather than as a parser error.
  json::Json claim = json::Json::parse(claimText, nullptr, false);
  auto isText = [&](const char* key) { return claim.contains(key) && claim[key].is_string(); };
  auto isCount = [&](const char* key) { return claim.contains(key) && claim[key].is_number_integer(); };
  // The object test comes first because the lambdas look up keys. Every member is checked for its
  // type here, so the get calls further down cannot meet a wrong one.
  if (!claim.is_object() || !isText("record") || !isCount("number") || !isCount("base") || !isText("device") ||
      !isText("payload") || !isCount("schemaVersion") || !claim.contains("editedAt") || !claim["editedAt"].is_number())
    throw ConverterError::foreignVersion("unreadable");
  if (claim["record"].get<std::string>() != record.recordID().recordName)
    throw ConverterError::foreignVersion("another record");
  if (claim["payload"].get<std::string>() != digest) throw ConverterError::foreignVersion("another payload");
  double editedAt = claim["editedAt"].get<double>();
  std::int64_t number = claim["number"].get<std::int64_t>();
  // Sealed numbers start at 1; 0 is kept for records without a sealed version, so a claim of 0 is
  // refused.
  if (!std::isfinite(editedAt) || number < 1) throw ConverterError::foreignVersion("unreadable");
  *schemaVersion = claim["schemaVersion"].get<std::int64_t>();
  return {number, claim["base"].get<std::int64_t>(), Date::fromReferenceSeconds(editedAt),
          claim["device"].get<std::string>()};
}

}  // namespace

SyncRecordConverter::Read SyncRecordConverter::fromRecord(const SyncRecord& record, const Clock& clock) {
  // Only the sealed payload counts: a plain one is content that no key authenticated.
  auto payload = record.encryptedValue("encryptedPayload");
  // An empty payload is treated like an absent one, before anything is hashed or decoded.
  if (!payload || payload->empty()) throw ConverterError::missingPayload();
  std::string digest = sha256Hex(sha256(*payload));

  // The clock's now and the payload's own digest are starting values; the branches below replace
  // the time when the record supplies one.
  Read read{SyncableProfile{}, clock.now(), digest, {}, false};
  std::optional<std::int64_t> schemaVersion = record.intField("schemaVersion");
  if (auto claim = record.encryptedValue(kVersionKey)) {
    std::int64_t sealedSchema = 0;
    // Throws if the claim does not fit this record, so a bad claim never falls back to the plain
    // fields.
    read.version = readVersion(record, *claim, digest, &sealedSchema);
    read.sealedVersion = true;
    read.modifiedAt = read.version.editedAt;
    schemaVersion = sealedSchema;
  } else {
    // Without a claim the plain fields are used where present: a missing time leaves now, a
    // missing hash the computed digest, a missing device an empty name.
    if (auto modified = record.dateField("modifiedAt")) read.modifiedAt = *modified;
    read.payloadHash = record.stringField("payloadHash").value_or(digest);
    read.version = {0, 0, read.modifiedAt, record.stringField("deviceName").value_or("")};
  }
  // Checked before decoding, so a record of schema 4 read by code at 3 reports schemaTooNew
  // instead of some decoding error. A record with no schema version passes.
  if (schemaVersion && *schemaVersion > kSchemaVersion) throw ConverterError::schemaTooNew(*schemaVersion);
  read.profile = json::decodeText<SyncableProfile>(*payload);
  return read;
}

std::string localHostName(const std::optional<std::string>& rawHostName) {
  if (!rawHostName || rawHostName->empty()) return "Computer";
  std::string name;
  // The round trip through UTF-16 is what replaces ill-formed bytes, leaving a name that is valid
  // UTF-8.
  icu::UnicodeString::fromUTF8(*rawHostName).toUTF8String(name);
  return name.empty() ? "Computer" : name;
}

std::string localHostName() { return localHostName(platform::hostName()); }

}  // namespace lw
