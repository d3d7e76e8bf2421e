/*
 * Checks the searchable list of emojis and the keyword text behind each one. An index is built for
 * a locale, its items are read directly to check keywords and order, and the filter is then run
 * over its symbols. The English and German indexes are shared between tests and not changed, so
 * the order in which the tests run does not matter.
 */
#include "ui/pickers/emoji_search_index.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lw {
namespace {

// A flag is two code points, here the regional indicators for F and R. The other symbols below are
// one code point each.
const std::string kFrance = "\U0001F1EB\U0001F1F7";
const std::string kFrogFace = "\U0001F438";
const std::string kFrenchFries = "\U0001F35F";
const std::string kGrinningFace = "\U0001F600";

// Built on first use and kept for the rest of the run, so the tests share one index per locale.
const EmojiSearchIndex& english() {
  static const EmojiSearchIndex index("en");
  return index;
}

const EmojiSearchIndex& german() {
  static const EmojiSearchIndex index("de");
  return index;
}

bool contains(const std::vector<std::string>& symbols, const std::string& symbol) {
  return std::find(symbols.begin(), symbols.end(), symbol) != symbols.end();
}

// The marker for a missing symbol differs from an empty string, so an item without keywords could
// not pass for an absent one.
std::string keywordsOf(const EmojiSearchIndex& index, const std::string& symbol) {
  for (const auto& item : index.items())
    if (item.symbol == symbol) return item.keywords;
  return "<absent>";
}

// A flag's keywords are the region's name, its code, some fixed words and the names of its two
// characters. Between the locales only the region's name changes, from "france" to "frankreich".
TEST(EmojiSearchIndex, KeywordsOfACharacterAndOfAFlag) {
  EXPECT_EQ(keywordsOf(english(), kGrinningFace), "grinning face");
  EXPECT_EQ(keywordsOf(english(), kFrance),
            "france fr flag country regional indicator symbol letter f regional indicator symbol letter r");
  EXPECT_EQ(keywordsOf(german(), kFrance),
            "frankreich fr flag country regional indicator symbol letter f regional indicator symbol letter r");
  EXPECT_EQ(keywordsOf(english(), "#"), "number sign");
}

TEST(EmojiSearchIndex, CharactersFirstThenFlagsNoLoneIndicatorsNoUnnamedCodes) {
  const auto& items = english().items();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front().symbol, "#");
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // The indicators for A to Z are U+1F1E6 to U+1F1FF. In UTF-8 they share these three bytes and
    // differ in the last, which runs from 0xA6 for A to 0xBF for Z.
    std::string lone = "\xF0\x9F\x87";
    lone += static_cast<char>(0xA6 + (letter - 'A'));
    EXPECT_EQ(keywordsOf(english(), lone), "<absent>") << letter;
  }
  EXPECT_EQ(keywordsOf(english(), "\U0001F1E6\U0001F1E6"), "<absent>");  // AA names no region
  EXPECT_EQ(keywordsOf(english(), "\u200D"), "<absent>");                // a format character
  bool inFlags = false;
  for (const auto& item : items) {
    // A flag is two indicators of four bytes each, hence eight bytes starting with the shared
    // prefix.
    const bool flag = item.symbol.size() == 8 && item.symbol.rfind("\xF0\x9F\x87", 0) == 0;
    EXPECT_FALSE(inFlags && !flag) << item.symbol << " after the flags";
    // Once set, this stays set, so a symbol that is not a flag fails the check above if it follows
    // a flag.
    inFlags = inFlags || flag;
  }
  // Without this, a list with no flags at all would pass the loop.
  EXPECT_TRUE(inFlags);
}

TEST(EmojiSearchIndex, SearchTrimsLowercasesAndMatchesInsideWords) {
  const auto all = english().symbols();
  const auto fr = filteredEmojis("fr", all, english());
  EXPECT_TRUE(contains(fr, kFrance));
  EXPECT_TRUE(contains(fr, kFrogFace));
  EXPECT_TRUE(contains(fr, kFrenchFries));
  EXPECT_FALSE(contains(fr, kGrinningFace));

  const auto heart = filteredEmojis("heart", all, english());
  EXPECT_FALSE(heart.empty());
  EXPECT_EQ(filteredEmojis("HEART", all, english()), heart);
  EXPECT_EQ(filteredEmojis(" heart \n", all, english()), heart);
  // The space is matched like any other character: "france fr flag" contains "ce fr" across the
  // gap between its first two words. The keywords are thus searched as one string and not word by
  // word.
  EXPECT_EQ(filteredEmojis("ce fr", all, english()), std::vector<std::string>{kFrance});  // across words

  EXPECT_EQ(filteredEmojis("", all, english()), all);
  EXPECT_EQ(filteredEmojis(" \n\t ", all, english()), all);
  EXPECT_TRUE(filteredEmojis("no emoji is called this", all, english()).empty());
}

// The code "fr" stays in the keywords in each locale, so "FR" finds the flag in German too, while
// "france" finds it only in the English index.
TEST(EmojiSearchIndex, RegionNamesFollowTheLocale) {
  const auto all = german().symbols();
  EXPECT_TRUE(contains(filteredEmojis("frankreich", all, german()), kFrance));
  EXPECT_TRUE(contains(filteredEmojis("FR", all, german()), kFrance));
  EXPECT_FALSE(contains(filteredEmojis("france", all, german()), kFrance));
  EXPECT_TRUE(contains(filteredEmojis("france", english().symbols(), english()), kFrance));
}

// Comparing addresses shows that both calls return the same object and not two equal ones.
TEST(EmojiSearchIndex, SharedIsBuiltOnce) {
  EXPECT_EQ(&EmojiSearchIndex::shared(), &EmojiSearchIndex::shared());
  EXPECT_FALSE(EmojiSearchIndex::shared().items().empty());
}

}  // namespace
}  // namespace lw
