/*
 * Translates between a workspace's synced form and the server record that carries it. The content
 * travels as key-sorted JSON in an encrypted field, with its hash, time, device and schema version
 * in fields beside it. Writing refuses oversized content, and reading checks presence and schema
 * before decoding.
 */
#include "sync/cloudkit_converter.h"

#include <unicode/unistr.h>

#include <cstdio>

#include "base/clock.h"
#include "base/json.h"
#include "base/sha256.h"
#include "platform/system/host_name.h"

namespace lw {

using ConverterError = CloudKitConverter::ConverterError;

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

std::string CloudKitConverter::sha256Hex(const std::array<std::uint8_t, 32>& digest) {
  std::string text;
  text.reserve(64);
  // Two hex digits and the terminating null; the padded format keeps 0x0a as "0a", so 32 bytes
  // always give 64 characters.
  char pair[3];
  for (std::uint8_t byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// Hashes the same sorted JSON that toRecord sends, so the result can be compared with a record's
// payloadHash.
std::string CloudKitConverter::contentHash(const SyncableProfile& profile) {
  return sha256Hex(sha256(profile.sortedKeysJson()));
}

CloudKitConverter::Converted CloudKitConverter::toRecord(const SyncableProfile& profile, const SyncRecordZoneID& zoneID,
                                                         const std::string& deviceName, const std::string& appVersion,
                                                         const Clock& clock) {
  SyncRecord record{std::string(kRecordType), SyncRecordID{profile.id.str(), zoneID}};
  std::string payload = profile.sortedKeysJson();
  // A payload of exactly the limit still passes.
  if (payload.size() > kMaxPayloadBytes)
    throw ConverterError::payloadTooLarge(static_cast<std::int64_t>(payload.size()));
  // Has to be taken before the payload is moved into the record below.
  std::string hash = sha256Hex(sha256(payload));

  record.setField("name", profile.name);
  record.setField("modifiedAt", clock.now());
  record.setField("deviceName", deviceName);
  record.setField("schemaVersion", kSchemaVersion);
  record.setField("appVersion", appVersion);
  record.setField("payloadHash", hash);
  record.setEncryptedValue("encryptedPayload", std::move(payload));
  return {std::move(record), std::move(hash)};
}

CloudKitConverter::Read CloudKitConverter::fromRecord(const SyncRecord& record, const Clock& clock) {
  // Only the sealed payload counts: a plain one is content that no key authenticated.
  auto payload = record.encryptedValue("encryptedPayload");
  if (!payload || payload->empty()) throw ConverterError::missingPayload();

  // Checked before decoding, so a newer layout is reported as such and not as malformed JSON. A
  // record without a version passes.
  if (auto version = record.intField("schemaVersion"); version && *version > kSchemaVersion)
    throw ConverterError::schemaTooNew(*version);

  SyncableProfile profile = json::decodeText<SyncableProfile>(*payload);
  Date modifiedAt = record.dateField("modifiedAt").value_or(clock.now());
  // The record's own hash is used as it stands; it is computed from the payload only when the
  // field is absent.
  std::string hash = record.stringField("payloadHash").value_or(sha256Hex(sha256(*payload)));
  return {std::move(profile), modifiedAt, std::move(hash)};
}

std::string localHostName(const std::optional<std::string>& rawHostName) {
  if (!rawHostName || rawHostName->empty()) return "Mac";
  std::string name;
  // The round trip through UTF-16 replaces ill-formed bytes with U+FFFD, so the name is valid
  // UTF-8.
  icu::UnicodeString::fromUTF8(*rawHostName).toUTF8String(name);
  return name.empty() ? "Mac" : name;
}

std::string localHostName() { return localHostName(platform::hostName()); }

}  // namespace lw
