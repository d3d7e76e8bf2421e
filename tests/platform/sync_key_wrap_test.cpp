#include "platform/cloud/sync_key_wrap.h"

#include <gtest/gtest.h>

#include "base/json.h"

namespace lw {
namespace {

TEST(SyncKeyWrap, OpensOnlyWithItsPassphraseAndRefusesDamagedOrCostlyForms) {
  const std::string key(32, 'k');
  std::string stored = SyncKeyWrap::wrap(key, "right");
  EXPECT_TRUE(SyncKeyWrap::isWrapped(stored));
  EXPECT_EQ(stored.find(key), std::string::npos);
  EXPECT_EQ(SyncKeyWrap::unwrap(stored, "right"), key);
  EXPECT_EQ(SyncKeyWrap::unwrap(stored, "wrong"), std::nullopt);
  EXPECT_EQ(SyncKeyWrap::unwrap(stored, ""), std::nullopt);
  EXPECT_NE(SyncKeyWrap::wrap(key, "right"), stored) << "a fresh salt each time";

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
    json::Json changed = json::Json::parse(stored);
    changed[c.field] = c.value;
    EXPECT_EQ(SyncKeyWrap::unwrap(changed.dump(), "right"), std::nullopt) << c.what;
  }
  for (const char* notWrapped : {"", "{}", "[1,2]", "not json", R"({"kdf":"argon2"})"})
    EXPECT_FALSE(SyncKeyWrap::isWrapped(notWrapped)) << notWrapped;
  EXPECT_FALSE(SyncKeyWrap::isWrapped(key));
}

}  // namespace
}  // namespace lw
