/*
 * Seals values and whole records with a 32-byte key and checks that they open only unchanged,
 * under the same key and the same record name. The key file tests cover where such a key comes
 * from: it is made on the first load, read back on later ones, and refused when its mode, length
 * or file type is wrong. Each refusal case spoils one property and keeps the others good, so the
 * refusal has one possible cause.
 */
#include "platform/cloud/sync_record_cipher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/files.h"
#include "base/log.h"
#include "platform/cloud/sync_key_file.h"

namespace lw {
namespace {

const std::string kSealingKey(32, 'k');

TEST(SyncRecordCipher, SealedValueOpensOnlyUnchangedWithItsKeyAndName) {
  SyncRecordCipher cipher(kSealingKey);
  std::string sealed = cipher.seal("{\"secret\":\"value\"}", "RECORD-A");
  EXPECT_EQ(cipher.open(sealed, "RECORD-A"), "{\"secret\":\"value\"}");
  EXPECT_EQ(sealed.find("secret"), std::string::npos);
  EXPECT_NE(cipher.seal("{\"secret\":\"value\"}", "RECORD-A"), sealed);  // fresh nonce each time

  struct Case {
    const char* what;
    // A closure lets cases differ in key, name or bytes while one loop runs them; the captured
    // strings and ciphers outlive it.
    std::function<std::optional<std::string>()> open;
  };
  std::string flippedTag = sealed;
  // The last byte belongs to the tag, so the ciphertext itself stays intact here.
  flippedTag.back() = static_cast<char>(flippedTag.back() ^ 0x01);
  std::string flippedBody = sealed;
  flippedBody[14] = static_cast<char>(flippedBody[14] ^ 0x80);
  std::string unknownVersion = sealed;
  // The first byte of a sealed value is its format version.
  unknownVersion[0] = 2;
  SyncRecordCipher otherKey(std::string(32, 'o'));
  const Case cases[] = {
      {"wrong key", [&] { return otherKey.open(sealed, "RECORD-A"); }},
      {"other record name", [&] { return cipher.open(sealed, "RECORD-B"); }},
      {"flipped tag byte", [&] { return cipher.open(flippedTag, "RECORD-A"); }},
      {"flipped ciphertext byte", [&] { return cipher.open(flippedBody, "RECORD-A"); }},
      {"truncated", [&] { return cipher.open(sealed.substr(0, sealed.size() - 1), "RECORD-A"); }},
      {"shorter than nonce and tag", [&] { return cipher.open(sealed.substr(0, 20), "RECORD-A"); }},
      {"empty", [&] { return cipher.open("", "RECORD-A"); }},
      {"unknown version", [&] { return cipher.open(unknownVersion, "RECORD-A"); }},
  };
  for (const auto& c : cases) EXPECT_FALSE(c.open().has_value()) << c.what;
}

TEST(SyncRecordCipher, RecordOpensAsAWholeOrNotAtAll) {
  SyncRecordCipher cipher(kSealingKey);
  SyncRecord record("Profile", SyncRecordID{"ID-1", {"Zone"}});
  record.setField("name", std::string("plain"));
  record.setEncryptedValue("encryptedPayload", std::string("payload"));
  SyncRecord sealed = cipher.sealRecord(record);
  EXPECT_NE(sealed.encryptedValue("encryptedPayload"), "payload");
  EXPECT_EQ(sealed.stringField("name"), "plain");
  // Comparing whole records also covers the plain field, the type and the ID, which have to come
  // through sealing unchanged.
  EXPECT_EQ(cipher.openRecord(sealed), record);

  SyncRecord moved("Profile", SyncRecordID{"ID-2", {"Zone"}});
  // The sealed bytes are copied as they are into a record named ID-2. Opening has to give no
  // record at all, not one whose field is still sealed.
  moved.setEncryptedValue("encryptedPayload", *sealed.encryptedValue("encryptedPayload"));
  EXPECT_FALSE(cipher.openRecord(moved).has_value());
}

TEST(SyncKeyFile, CreatesAPrivateKeyOnceAndReadsItBack) {
  files::TemporaryDirectory dir;
  // The folder does not exist yet, so the first load has to create it as well as the key.
  auto folder = dir.path() / "data";
  auto made = SyncKeyFile::loadOrCreate(folder);
  ASSERT_TRUE(made.ok()) << made.error().message;
  EXPECT_EQ(made.value().size(), 32u);
  namespace fs = std::filesystem;
  // Equality, not a mask test: any extra bit for group or others fails.
  EXPECT_EQ(fs::status(folder / "sync_key").permissions(), fs::perms::owner_read | fs::perms::owner_write);

  auto again = SyncKeyFile::loadOrCreate(folder);
  ASSERT_TRUE(again.ok());
  // A new key on the second load would leave everything sealed under the first one unreadable.
  EXPECT_EQ(again.value(), made.value());
}

TEST(SyncKeyFile, RefusesAWideModeOrAWrongLengthWithoutQuotingTheKey) {
  files::TemporaryDirectory dir;
  auto key = dir.path() / "sync_key";
  const std::string secret(32, 'S');

  ASSERT_TRUE(files::writeAtomically(key, secret, {.mode = 0644}).ok());
  // Set again after the write, because a umask could have narrowed the mode: 077 turns 0644 into
  // 0600, which is no longer too wide.
  std::filesystem::permissions(key, std::filesystem::perms(0644));
  log::Capture capture;
  auto wide = SyncKeyFile::loadOrCreate(dir.path());
  EXPECT_FALSE(wide.ok());
  EXPECT_TRUE(capture.contains("refused"));
  EXPECT_FALSE(capture.contains(secret));

  // The mode is right this time, so only the 16-byte length can be refused.
  ASSERT_TRUE(files::writeAtomically(key, std::string(16, 's'), {.mode = 0600}).ok());
  std::filesystem::permissions(key, std::filesystem::perms(0600));
  EXPECT_FALSE(SyncKeyFile::loadOrCreate(dir.path()).ok());

  // A link is never followed, even to a good key.
  auto real = dir.path() / "elsewhere";
  ASSERT_TRUE(files::writeAtomically(real, secret, {.mode = 0600}).ok());
  std::filesystem::remove(key);
  // The old file has to go first, since a link cannot be created over an existing path. The target
  // has the right length and mode, which leaves the link as the only reason to refuse.
  std::filesystem::create_symlink(real, key);
  EXPECT_FALSE(SyncKeyFile::loadOrCreate(dir.path()).ok());
}

}  // namespace
}  // namespace lw
