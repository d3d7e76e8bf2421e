/*
 * Exercises the update feed's building blocks as plain functions, without network or executor:
 * version comparison, XML parsing, date reading, the choice of an item and the Ed25519 check. One
 * bad item costs only that item, whereas a document that breaks a rule is refused as a whole.
 * Feeds are built from a complete default item, so each case changes just the field it is about.
 */
#include "platform/updates/appcast_feed.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "support/appcast_fixture.h"
#include "support/ed25519_key_pair.h"

namespace lw {
namespace {

using testing::appcastXml;
using testing::FeedItem;

TEST(UpdateVersions, NumericComparisonAndWhatCountsAsAVersion) {
  EXPECT_GT(compareVersions("2.10", "2.9"), 0);
  // Missing trailing parts count as zero, so 1.2 and 1.2.0 are the same release and neither is an
  // update for the other.
  EXPECT_EQ(compareVersions("1.2", "1.2.0"), 0);
  EXPECT_LT(compareVersions("0.1.0", "0.1.1"), 0);
  for (const char* good : {"1", "0.1.0", "2.10", "10.0.0.1"}) EXPECT_TRUE(isNumericVersion(good)) << good;
  for (const char* bad : {"1.x", "", "1..2", ".1", "1.", "1.2-beta", " 1.2", "v1"})
    EXPECT_FALSE(isNumericVersion(bad)) << bad;
}

TEST(AppcastFeed, ReadsEveryFieldOfAnItem) {
  // CDATA lets markup characters through as text, so the notes must come back with the ampersand
  // and angle brackets intact.
  auto parsed = appcast::parseFeed(appcastXml({FeedItem().set("description", "<![CDATA[Notes & <more>]]>")}));
  ASSERT_TRUE(parsed) << parsed.error().message;
  ASSERT_EQ(parsed.value().size(), 1u);
  const AppcastItem& item = parsed.value()[0];
  EXPECT_EQ(item.versionString, "0.2.0");
  EXPECT_EQ(item.displayVersionString, "0.2");
  EXPECT_EQ(item.title, "Larchwise 0.2");
  EXPECT_EQ(item.releaseNotes, "Notes & <more>");
  EXPECT_EQ(item.downloadPage, "https://downloads.example/larchwise/0.2/");
  EXPECT_EQ(item.minimumSystemVersion, "12");
  ASSERT_TRUE(item.date);
  EXPECT_EQ(item.date->iso8601(), "2026-12-15T10:00:00Z");
}

TEST(AppcastFeed, DropsItemsThatBreakARuleAndKeepsTheOthers) {
  struct Case {
    FeedItem item;
    // Text that must appear in the log, which ties the drop to the intended rule and not to some
    // other defect of the item.
    const char* why;
  };
  // Each item breaks one rule. A description of two spaces counts as missing, and a link must be
  // https, which turns away both http and javascript addresses.
  const std::vector<Case> cases = {
      {FeedItem().without("title"), "no title"},
      {FeedItem().without("pubDate"), "no pubDate"},
      {FeedItem().set("description", "  "), "no description"},
      {FeedItem().without("link"), "no link"},
      {FeedItem().without("larchwise:version"), "no larchwise:version"},
      {FeedItem().without("larchwise:displayVersion"), "no larchwise:displayVersion"},
      {FeedItem().set("link", "http://downloads.example/"), "not an https address"},
      {FeedItem().set("link", "javascript:alert(1)"), "not an https address"},
      {FeedItem().set("larchwise:version", "1.x"), "is not numeric"},
      {FeedItem().set("pubDate", "yesterday"), "unreadable pubDate"},
  };
  for (const auto& c : cases) {
    log::Capture lines;
    // The faulty item comes first and a good 0.3.0 follows, so the test also shows that parsing
    // carries on after a drop.
    auto parsed = appcast::parseFeed(appcastXml({c.item, FeedItem::version("0.3.0", "0.3")}));
    ASSERT_TRUE(parsed) << c.why;
    ASSERT_EQ(parsed.value().size(), 1u) << c.why;
    EXPECT_EQ(parsed.value()[0].versionString, "0.3.0");
    EXPECT_TRUE(lines.contains(c.why)) << c.why;
  }
  // Without the minimum system version an item still counts.
  auto parsed = appcast::parseFeed(appcastXml({FeedItem().without("larchwise:minimumSystemVersion")}));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed.value().size(), 1u);
}

TEST(AppcastFeed, RefusesDocumentsItMustNotRead) {
  const std::string entity = "<!DOCTYPE rss [<!ENTITY notes \"expanded\">]>\n";
  const std::string external = "<!DOCTYPE rss SYSTEM \"file:///etc/passwd\">\n";
  std::string large = appcastXml({FeedItem()});
  // Padding before the channel element keeps the XML well formed, so size alone is left as the
  // reason to refuse it. 2 << 20 is 2,097,152 spaces, on top of the feed itself.
  large.insert(large.find("<channel>"), std::string(2 << 20, ' '));
  struct Case {
    std::string document;
    const char* name;
  };
  // The first and third cases use the same entity reference, once declared in a DOCTYPE and once
  // not; both must fail. The external DOCTYPE is refused even though nothing in the document
  // refers to it.
  const std::vector<Case> cases = {
      {appcastXml({FeedItem().set("description", "&notes;")}, entity), "an internal entity"},
      {appcastXml({FeedItem()}, external), "an external DOCTYPE"},
      {appcastXml({FeedItem().set("description", "&notes;")}), "an undeclared entity"},
      {large, "2 MiB"},
      {"<feed><item/></feed>", "not RSS"},
      {appcastXml({FeedItem()}).substr(0, 200), "cut short"},
      {"", "empty"},
  };
  for (const auto& c : cases) EXPECT_FALSE(appcast::parseFeed(c.document)) << c.name;
}

TEST(AppcastFeed, ReadsTheDateFormsOfFeeds) {
  struct Case {
    const char* text;
    const char* iso;  // empty: refused
  };
  // Offsets are turned into UTC: 10:00 +0200 becomes 08:00, 10:00 -0130 becomes 11:30, and 23:30
  // EST (five hours behind) rolls over to 04:30 the next day. Seconds and the weekday may be
  // missing, and the year 26 is read as 2026. Refused are 29 February in 2027, which is no leap
  // year, the month Dez, hour 25, the zone CET and the ISO form.
  const Case cases[] = {
      {"Tue, 15 Dec 2026 10:00:00 GMT", "2026-12-15T10:00:00Z"},
      {"15 Dec 2026 10:00 +0200", "2026-12-15T08:00:00Z"},
      {"Tue, 1 Dec 26 23:30:00 EST", "2026-12-02T04:30:00Z"},
      {"Tue, 15 Dec 2026 10:00:00 -0130", "2026-12-15T11:30:00Z"},
      {"Mon, 29 Feb 2027 10:00:00 GMT", ""},
      {"15 Dez 2026 10:00:00 GMT", ""},
      {"15 Dec 2026 25:00:00 GMT", ""},
      {"15 Dec 2026 10:00:00 CET", ""},
      {"2026-12-15T10:00:00Z", ""},
  };
  for (const auto& c : cases) {
    const auto date = appcast::parseRfc822Date(c.text);
    EXPECT_EQ(date ? date->iso8601() : "", c.iso) << c.text;
  }
}

TEST(AppcastFeed, OffersOnlyTheHighestVersionAboveTheRunningOne) {
  // The highest version stands in the middle, so neither the first nor the last item wins by
  // position. Compared as text, 0.9 would beat 0.10.
  const std::vector<AppcastItem> items = {
      {"0.9", "0.9.0", {}, {}, {}, {}, {}},
      {"0.10", "0.10.0", {}, {}, {}, {}, {}},
      {"0.2", "0.2.0", {}, {}, {}, {}, {}},
  };
  EXPECT_EQ(appcast::chooseUpdate(items, "0.1.0")->displayVersionString, "0.10");
  // An equal version is no update, and an empty feed gives no choice instead of failing.
  EXPECT_FALSE(appcast::chooseUpdate(items, "0.10"));
  EXPECT_FALSE(appcast::chooseUpdate(items, "1.0"));
  EXPECT_FALSE(appcast::chooseUpdate({}, "0.1.0"));
}

TEST(FeedSignature, VerifiesOnlyTheExactBytesUnderTheRightKey) {
  const auto keys = testing::Ed25519KeyPair::generate();
  const std::string feed = appcastXml({FeedItem()});
  const std::string signature = keys.signBase64(feed);
  const auto key = appcast::decodePublicKey(keys.publicKeyBase64());
  ASSERT_TRUE(key);
  EXPECT_TRUE(appcast::verifySignature(feed, signature, *key));

  std::string changedFeed = feed;
  // Turns 0.2.0 into 9.2.0 without changing the length, so only the content differs from what was
  // signed.
  changedFeed[changedFeed.find("0.2.0")] = '9';
  EXPECT_FALSE(appcast::verifySignature(changedFeed, signature, *key));

  std::string changedSignature = signature;
  // Swaps one base64 letter for another valid one. The text still decodes to the same number of
  // bytes, so the refusal comes from the signature check and not from decoding.
  changedSignature[10] = changedSignature[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(appcast::verifySignature(feed, changedSignature, *key));

  const auto otherKey = appcast::decodePublicKey(testing::Ed25519KeyPair::generate().publicKeyBase64());
  EXPECT_FALSE(appcast::verifySignature(feed, signature, *otherKey));

  EXPECT_FALSE(appcast::verifySignature(feed, "", *key));
  EXPECT_FALSE(appcast::verifySignature(feed, "not base64!", *key));
  // A correct signature followed by 1024 spaces is refused too, so padding is not trimmed without
  // limit.
  EXPECT_FALSE(appcast::verifySignature(feed, signature + std::string(1024, ' '), *key));
}

TEST(FeedSignature, APublicKeyIsTheBase64OfThirtyTwoBytes) {
  // 43 letters and one pad character encode 32 bytes, and the trailing newline is tolerated.
  // Below, AAAA decodes to only three bytes, and 44 asterisks have the right length but lie
  // outside the base64 alphabet.
  const std::string zeros = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n";
  EXPECT_TRUE(appcast::decodePublicKey(zeros));
  EXPECT_FALSE(appcast::decodePublicKey(""));
  EXPECT_FALSE(appcast::decodePublicKey("AAAA"));
  EXPECT_FALSE(appcast::decodePublicKey(std::string(44, '*')));
}

}  // namespace
}  // namespace lw
