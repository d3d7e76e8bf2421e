/*
 * Seals a 32-byte key under a passphrase and checks that the stored JSON text gives it back for
 * that passphrase alone. The first test then changes one field of that text at a time and expects
 * no key from any changed form. The second puts the length rule to passphrases directly, with no
 * sealing.
 */
#include "platform/cloud/sync_key_wrap.h"

#include <gtest/gtest.h>

#include "base/json.h"

namespace lw {
namespace {

// The application's cost takes a second a try; these tests seal cheaply.
constexpr SyncKeyWrap::Cost kCheap{1u << 10, 8, 1};

TEST(SyncKeyWrap, OpensOnlyWithItsPassphraseAndRefusesDamagedOrCostlyForms) {
  const std::string key(32, 'k');
  std::string stored = SyncKeyWrap::wrap(key, "right", kCheap);
  EXPECT_TRUE(SyncKeyWrap::isWrapped(stored));
  EXPECT_EQ(stored.find(key), std::string::npos);
  EXPECT_EQ(SyncKeyWrap::unwrap(stored, "right"), key);
  EXPECT_EQ(SyncKeyWrap::unwrap(stored, "wrong"), std::nullopt);
  EXPECT_EQ(SyncKeyWrap::unwrap(stored, ""), std::nullopt);
  EXPECT_NE(SyncKeyWrap::wrap(key, "right", kCheap), stored) << "a fresh salt each time";
  EXPECT_EQ(SyncKeyWrap::costOf(stored), kCheap);
  // What the first version sealed still opens.
  EXPECT_EQ(SyncKeyWrap::unwrap(SyncKeyWrap::wrap(key, "right", SyncKeyWrap::kFirstCost), "right"), key);

  struct Case {
    const char* what;
    const char* field;
    json::Json value;
  } cases[] = {
      {"another salt", "salt", "AAAAAAAAAAAAAAAAAAAAAA=="},
      {"a cost past the limit", "n", std::uint64_t{1} << 30},
      {"a cost that is no power of two", "n", 30000},
      {"no rounds", "r", 0},
      {"a damaged seal", "sealed", "AAAA"},
  };
  for (const auto& c : cases) {
    // Each case starts from the untouched text, so one field differs and the passphrase is still
    // the right one: only the change can cause the refusal.
    json::Json changed = json::Json::parse(stored);
    changed[c.field] = c.value;
    EXPECT_EQ(SyncKeyWrap::unwrap(changed.dump(), "right"), std::nullopt) << c.what;
  }
  for (const char* notWrapped : {"", "{}", "[1,2]", "not json", R"({"kdf":"argon2"})"})
    EXPECT_FALSE(SyncKeyWrap::isWrapped(notWrapped)) << notWrapped;
  EXPECT_FALSE(SyncKeyWrap::isWrapped(key));
}

TEST(SyncKeyWrap, APassphraseNeedsTwelveCharacters) {
  // Length is counted in characters after trimming: three spaces on each side of "elevenchars"
  // make 17 bytes but still count as 11. Inner spaces do count, which brings "twelve chars" to 12.
  struct Case {
    const char* passphrase;
    bool enough;
  } cases[] = {
      {"x", false},
      {"elevenchars", false},
      {"   elevenchars   ", false},  // spaces around do not count
      {"twelve chars", true},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", false},  // 11 characters, 22 bytes
      {"correct horse battery staple", true}};
  for (const auto& c : cases) EXPECT_EQ(SyncKeyWrap::isLongEnough(c.passphrase), c.enough) << c.passphrase;
}

}  // namespace
}  // namespace lw
