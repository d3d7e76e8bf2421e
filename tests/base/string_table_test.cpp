/*
 * Looks up translated text by key, falling back to the English text passed by the caller, and
 * fills placeholders in format strings. The format cases run through one table of input, arguments
 * and expected output.
 */
#include "base/string_table.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

TEST(StringTable, AMissingKeyGivesItsEnglishDefault) {
  const StringTable table(StringTable::Translations{{"whatsnew.2_0.raycast.title", "Arbeitsbereiche starten"}});
  EXPECT_EQ(table.text("whatsnew.2_0.raycast.title", "Launch workspaces", "title"), "Arbeitsbereiche starten");
  EXPECT_EQ(table.text("whatsnew.2_0.setup.title", "Install the extension", "title"), "Install the extension");
  EXPECT_EQ(StringTable().text("any", ""), "");
}

TEST(FormatString, PlaceholdersInOrderByPositionAndRepeated) {
  struct Case {
    const char* format;
    std::vector<FormatArgument> arguments;
    const char* expected;
  };
  const Case cases[] = {
      {"Open %@", {std::string("Sync")}, "Open Sync"},
      {"%lld workspaces, %d links", {std::int64_t{3}, std::int64_t{-2}}, "3 workspaces, -2 links"},
      {"Slide %2$d of %1$d", {std::int64_t{4}, std::int64_t{1}}, "Slide 1 of 4"},
      {"%1$d/%1$d and %2$@", {std::int64_t{7}, std::string("x")}, "7/7 and x"},
      {"100%% of %@", {std::string("it")}, "100% of it"},
      {"%@ and %@", {std::string("one")}, "one and "},
      {"%q stays, %0$d too, trailing %", {}, "%q stays, %0$d too, trailing %"},
      {"%@ %d", {std::int64_t{5}, std::string("five")}, "5 five"},
  };
  // Positions count from 1, so %0$d is no placeholder and stays as written. A placeholder without
  // an argument becomes empty, and the argument's own type decides its output: %d given "five"
  // prints five.
  for (const Case& c : cases) EXPECT_EQ(formatString(c.format, c.arguments), c.expected) << c.format;
}

}  // namespace
}  // namespace lw
