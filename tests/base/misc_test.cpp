/*
 * Checks small independent helpers: identifiers, text validation, hashing, encoding, log lines and
 * notifications. The tests share no state; each feeds fixed input to a helper and compares the
 * exact result, including input that has to be refused.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "base/base64.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "base/sha256.h"
#include "base/utf8.h"
#include "base/uuid.h"

namespace lw {
namespace {

TEST(Uuid, ParsesEitherCaseAndWritesUpperCase) {
  auto id = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->str(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(Uuid::parse(id->str()), id);
  // In turn: empty, without hyphens, a final "g" that is no hex digit, and an underscore where the
  // last hyphen belongs.
  for (const char* bad : {"", "e621e1f8c36c495a93fc0c247a3e6e5f", "e621e1f8-c36c-495a-93fc-0c247a3e6e5g",
                          "e621e1f8-c36c-495a-93fc_0c247a3e6e5f"})
    EXPECT_FALSE(Uuid::parse(bad)) << bad;
}

TEST(Uuid, RandomIdsAreVersion4AndDistinct) {
  std::unordered_set<Uuid> seen;
  for (int i = 0; i < 1000; ++i) {
    Uuid id = Uuid::random();
    // Index 14 opens the third group, after 8 digits, a hyphen, 4 digits and another hyphen; a
    // UUID keeps its version there.
    EXPECT_EQ(id.str()[14], '4');
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Utf8, AcceptsWellFormedTextOnly) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xA6\x8A", true},
      {"\xFF", false},
      {"\x80", false},              // a lone continuation byte
      {"\xC3", false},              // cut short
      {"\xC0\xAF", false},          // overlong "/"
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(utf8::isValid(c.text), c.valid) << c.text;
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Base64, RoundTripsAndRejectsGarbage) {
  // The last string is given its length because a plain literal would end at the NUL byte.
  for (const std::string& s : std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)})
    EXPECT_EQ(base64::decode(base64::encode(s)), s);
  EXPECT_EQ(base64::encode("ab"), "YWI=");
  // Padding may stand only at the end, and it may not be left out: "YWI" lacks the "=" that fills
  // its group of four.
  EXPECT_FALSE(base64::decode("YW=I"));
  EXPECT_FALSE(base64::decode("YWI"));
}

TEST(Log, EventLinesHaveTheHouseShape) {
  log::Capture capture;
  log::event("🦊", "FIREFOX/CAPTURE", "PID=42");
  // With no symbol and no category, the brackets and spaces around them disappear too.
  log::event("", "", "plain");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"🦊 [FIREFOX/CAPTURE] PID=42", "plain"}));
}

TEST(NotificationCenter, DeliversToObserversOfTheNameUntilRemoved) {
  NotificationCenter center;
  std::vector<std::string> got;
  auto a = center.addObserver("BrowserProfilesMayHaveChanged", [&](const auto&) { got.push_back("a"); });
  auto b = center.addObserver("larchwise.preferences.selectTab",
                              [&](const auto& p) { got.push_back(p.value("tab", std::string())); });
  center.post("BrowserProfilesMayHaveChanged");
  center.post("larchwise.preferences.selectTab", {{"tab", "sync"}});
  a.cancel();
  // The only observer of this name was cancelled, so this post adds nothing to the list.
  center.post("BrowserProfilesMayHaveChanged");
  EXPECT_EQ(got, (std::vector<std::string>{"a", "sync"}));
}

}  // namespace
}  // namespace lw
