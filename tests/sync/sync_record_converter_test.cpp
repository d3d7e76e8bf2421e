/*
 * Checks the conversion of a profile into a sync record and back. A fixed profile goes through
 * toRecord, the resulting fields are inspected one by one, and the same record then goes through
 * fromRecord to show that the round trip keeps the content. Hand-built records cover the reading
 * side: absent or empty encrypted payloads, schema versions and missing optional fields. Errors
 * are compared by kind, value and text, and a fake clock makes the time stamps exact.
 */
#include "sync/sync_record_converter.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/sha256.h"

namespace lw {
namespace {

using ConverterError = SyncRecordConverter::ConverterError;

const SyncRecordZoneID kZone{"ProfilesZone"};

// The id is fixed so that tests can spell out the expected record ID as a literal. The credential
// value is a string that occurs nowhere else in the profile, which lets a test search the readable
// fields for a leak.
SyncableProfile makeProfile(const std::string& name = "Work") {
  SyncableProfile profile;
  profile.id = Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").value();
  profile.name = name;
  profile.environmentCredentials.push_back(AppOption{});
  profile.environmentCredentials.back().name = "API_TOKEN";
  profile.environmentCredentials.back().value = "s3cr3t";
  return profile;
}

// A profile whose payload is exactly `bytes` long (the name pads it).
SyncableProfile profileOfPayloadSize(std::size_t bytes) {
  // Measures the JSON with an empty name first. Each 'n' then adds exactly one byte, since it
  // needs no escaping, so padding by bytes - base lands on the wanted size. The subtraction is
  // unsigned: bytes must not be smaller than base, or it would wrap to a huge length.
  SyncableProfile profile = makeProfile("");
  std::size_t base = profile.sortedKeysJson().size();
  profile.name = std::string(bytes - base, 'n');
  return profile;
}

// Gives the kind of the converter error that the call throws, or nullopt if it returns normally.
// Exceptions of other types pass through and fail the test, so nullopt really means success.
std::optional<ConverterError::Case> failure(const std::function<void()>& call) {
  try {
    call();
  } catch (const ConverterError& error) {
    return error.kind();
  }
  return std::nullopt;
}

TEST(SyncRecordConverter, RecordCarriesThePayloadOnlyEncrypted) {
  FakeClock clock;
  SyncableProfile profile = makeProfile();
  auto [record, hash] = SyncRecordConverter::toRecord(profile, kZone, "desk", "1.2.3", clock);

  EXPECT_EQ(record.recordType(), "Profile");
  EXPECT_EQ(record.recordID(), (SyncRecordID{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", kZone}));
  EXPECT_FALSE(record.changeTag());
  // The readable field must be absent altogether, as the content belongs only in the encrypted
  // value checked below.
  EXPECT_EQ(record.field("payload"), nullptr);
  EXPECT_EQ(record.stringField("name"), "Work");
  EXPECT_EQ(record.dateField("modifiedAt"), clock.now());
  EXPECT_EQ(record.stringField("deviceName"), "desk");
  EXPECT_EQ(record.intField("schemaVersion"), 3);
  EXPECT_EQ(record.stringField("appVersion"), "1.2.3");
  EXPECT_EQ(record.stringField("payloadHash"), hash);
  EXPECT_EQ(record.encryptedValue("encryptedPayload"), profile.sortedKeysJson());
  // Goes through the fields that are readable without decryption. Only string values can hold the
  // secret as text, so dates and integers are skipped, and the key in the message tells which
  // field leaked.
  for (const auto& [key, value] : record.fields()) {
    if (auto text = std::get_if<std::string>(&value)) {
      EXPECT_EQ(text->find("s3cr3t"), std::string::npos) << key;
    }
  }

  // One hash for one content, whatever the build time.
  clock.advance(Seconds(60));
  // The same content built 60 seconds later: modifiedAt must follow the clock while the hash must
  // not, because the hash is taken from the sorted JSON alone.
  auto again = SyncRecordConverter::toRecord(profile, kZone, "desk", "1.2.3", clock);
  EXPECT_EQ(again.payloadHash, hash);
  EXPECT_NE(again.record.dateField("modifiedAt"), record.dateField("modifiedAt"));
  EXPECT_EQ(SyncRecordConverter::contentHash(profile), hash);
  EXPECT_EQ(hash, sha256Hex(profile.sortedKeysJson()));
  // A SHA-256 digest has 32 bytes, written as two hex digits each.
  EXPECT_EQ(hash.size(), 64u);

  auto read = SyncRecordConverter::fromRecord(record, clock);
  EXPECT_EQ(read.profile, profile);
  EXPECT_EQ(read.payloadHash, hash);
}

TEST(SyncRecordConverter, PayloadSizeLimit) {
  FakeClock clock;
  // The limit is inclusive: 900000 bytes still pass, and one byte more is refused below with the
  // actual size in the error.
  EXPECT_FALSE(failure([&] { SyncRecordConverter::toRecord(profileOfPayloadSize(900000), kZone, "d", "v", clock); }));
  try {
    SyncRecordConverter::toRecord(profileOfPayloadSize(900001), kZone, "d", "v", clock);
    FAIL() << "no error";
  } catch (const ConverterError& error) {
    EXPECT_EQ(error.kind(), ConverterError::Case::payloadTooLarge);
    EXPECT_EQ(error.value(), 900001);
    EXPECT_EQ(error.localizedDescription(), "Payload too large (900001 bytes); CKAsset overflow not yet implemented");
  }
}

TEST(SyncRecordConverter, ReadingRecords) {
  FakeClock clock;
  const std::string payload = makeProfile().sortedKeysJson();
  // Builds a record with chosen payload and schema. A schema of nullopt leaves the field out,
  // which is a different case from storing 0. The readable payload is present in every record, so
  // the missingPayload cases also prove that reading does not fall back to it.
  auto record = [&](std::optional<std::string> encrypted, std::optional<std::int64_t> schema) {
    SyncRecord r("Profile", SyncRecordID{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", kZone});
    r.setField("payload", SyncBytes{payload});  // a plain payload is never trusted
    r.setEncryptedValue("encryptedPayload", encrypted);
    if (schema) r.setField("schemaVersion", *schema);
    return r;
  };
  struct Case {
    const char* what;
    SyncRecord record;
    std::optional<ConverterError::Case> expected;
  };
  // Version 3 is the newest one accepted and 4 is refused. Version 0 and an absent version are
  // read like any older record.
  const Case cases[] = {
      {"encrypted missing", record(std::nullopt, 3), ConverterError::Case::missingPayload},
      {"encrypted empty", record(std::string(), 3), ConverterError::Case::missingPayload},
      {"schema 4", record(payload, 4), ConverterError::Case::schemaTooNew},
      {"schema 3", record(payload, 3), std::nullopt},
      {"schema 0", record(payload, 0), std::nullopt},
      {"schema absent", record(payload, std::nullopt), std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure([&] { SyncRecordConverter::fromRecord(c.record, clock); }), c.expected) << c.what;

  try {
    SyncRecordConverter::fromRecord(record(payload, 4), clock);
  } catch (const ConverterError& error) {
    EXPECT_EQ(error.value(), 4);
    EXPECT_EQ(error.localizedDescription(), "Record uses schema version 4 \u2014 please update Larchwise");
  }
  EXPECT_EQ(ConverterError::missingPayload().localizedDescription(), "CKRecord is missing payload field");

  // Without "modifiedAt" and "payloadHash": the time of reading and the payload's own hash.
  auto read = SyncRecordConverter::fromRecord(record(payload, 3), clock);
  // The clock has not moved since the read, so the fallback time can be compared exactly.
  EXPECT_EQ(read.modifiedAt, clock.now());
  EXPECT_EQ(read.payloadHash, sha256Hex(payload));
  // A stored hash is taken as it stands.
  SyncRecord withHash = record(payload, 3);
  // This text is not the hash of the payload, so getting it back shows that the reader did not
  // recompute it.
  withHash.setField("payloadHash", std::string("stored"));
  EXPECT_EQ(SyncRecordConverter::fromRecord(withHash, clock).payloadHash, "stored");
}

TEST(SyncRecordConverter, LocalHostName) {
  // An empty name and an absent one both lead to the same fallback text.
  EXPECT_EQ(localHostName(std::string()), "Computer");
  EXPECT_EQ(localHostName(std::nullopt), "Computer");
  EXPECT_EQ(localHostName(std::string("desk")), "desk");
  // The byte 0xFF cannot occur in valid UTF-8, so it is replaced by U+FFFD while the valid "a"
  // before it stays.
  EXPECT_EQ(localHostName(std::string("a\xff")), "a\uFFFD");
  // The real host name differs from machine to machine; only its not being empty can be checked.
  EXPECT_FALSE(localHostName().empty());
}

}  // namespace
}  // namespace lw
