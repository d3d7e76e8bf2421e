/*
 * Checks UTF-8 validation, the repair of broken bytes and the conversion from Latin-1. Each case
 * states whether the input is valid and what repair must return, which for valid input is the
 * input itself.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace lw::utf8 {
namespace {

TEST(Utf8, Utf8IsCheckedAndRepairedOneReplacementPerBrokenSequence) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
    std::string repaired;
  } cases[] = {
      {"ascii", "Terminal", true, "Terminal"},
      {"two to four bytes", "caf\xC3\xA9 \xE2\x98\x95 \xF0\x9F\x8C\xB2", true,
       "caf\xC3\xA9 \xE2\x98\x95 \xF0\x9F\x8C\xB2"},
      {"lone Latin-1 byte", "caf\xE9", false, "caf\xEF\xBF\xBD"},
      {"truncated at the end", "a\xE2\x98", false, "a\xEF\xBF\xBD"},
      {"truncated before ascii",
       "\xF0\x9F\x8C"
       "b",
       false,
       "\xEF\xBF\xBD"
       "b"},
      {"overlong slash", "\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"stray continuation", "\x80x", false, "\xEF\xBF\xBDx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isValid(c.bytes), c.valid);
    // F0 9F 8C is a proper start cut short and gives one replacement. In ED A0 80, A0 may not
    // follow ED, so each of the three bytes is replaced by itself.
    EXPECT_EQ(repair(c.bytes), c.repaired);
    EXPECT_TRUE(isValid(repair(c.bytes)));
  }
}

TEST(Utf8, Latin1BecomesUtf8) {
  EXPECT_EQ(fromLatin1("caf\xE9"), "caf\xC3\xA9");
  // FF needs two bytes, while 7F is still ASCII and stays one.
  EXPECT_EQ(fromLatin1("\xFF\x7F"), "\xC3\xBF\x7F");
  EXPECT_EQ(fromLatin1(""), "");
}

}  // namespace
}  // namespace lw::utf8
