/*
 * Runs the AWS profile dropdown model over a credentials file written into a temporary home. A
 * test writes the file, builds a model whose binding points at the fixture's value, calls
 * loadProfiles, and then reads the value, the popover's measures or the captured log. The model
 * knows no profiles until loadProfiles has run, so the file has to be in place before that call.
 */
#include "ui/pickers/aws_profile_dropdown_model.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/log.h"

namespace lw {
namespace {

struct AWSDropdownTest : ::testing::Test {
  files::TemporaryDirectory home;
  std::string value;

  void profiles(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "[p" + std::to_string(i) + "]\n";
    ASSERT_TRUE(files::writeAtomically(home.path() / ".aws/credentials", text));
  }
  AWSProfileDropdownModel model(bool autoSelect = true) {
    return AWSProfileDropdownModel(Binding<std::string>::to(value), autoSelect, {home.path(), {}});
  }
};

TEST_F(AWSDropdownTest, PopoverHeightsAndSearch) {
  struct Case {
    int profiles;
    std::string search;
    bool searchField;
    // The heights fit 36 per matching row plus 60, 40 more with the search field, and a ceiling of
    // 360: 5 * 36 + 60 = 240, 6 * 36 + 100 = 316, while 8 rows would give 388.
    int height;
  } cases[] = {{5, "", false, 240}, {6, "", true, 316}, {8, "", true, 360}, {7, "zz", true, 100}, {6, "P1", true, 136}};
  for (const auto& c : cases) {
    profiles(c.profiles);
    auto m = model(false);
    m.loadProfiles();
    m.setSearchText(c.search);
    EXPECT_EQ(m.showsSearchField(), c.searchField) << c.profiles;
    EXPECT_EQ(m.popoverHeight(), c.height) << c.profiles << " " << c.search;
  }
  auto m = model(false);
  m.loadProfiles();
  m.setSearchText("zz");
  EXPECT_TRUE(m.rowsShown().empty());
  EXPECT_EQ(m.countText(), "6 profiles");
}

TEST_F(AWSDropdownTest, AutoSelectsOnlyASingleProfileIntoAnEmptyValue) {
  struct Case {
    int profiles;
    bool autoSelect;
    std::string before;
    // A value already set stays, even one the file does not list, such as "gone".
    std::string after;
  } cases[] = {{1, true, "", "p0"}, {1, true, "gone", "gone"}, {2, true, "", ""}, {1, false, "", ""}};
  for (const auto& c : cases) {
    profiles(c.profiles);
    value = c.before;
    log::Capture capture;
    auto m = model(c.autoSelect);
    m.loadProfiles();
    EXPECT_EQ(value, c.after);
    EXPECT_EQ(capture.contains("\U0001F4CC [AWSPicker] auto-selected single profile: p0"), c.after == "p0");
  }
  // The last case left p0 on disk, yet a model that has not loaded counts none.
  EXPECT_EQ(model().countText(), "0 profiles");
}

TEST_F(AWSDropdownTest, ChoosingAndTheLogLines) {
  ASSERT_TRUE(files::writeAtomically(home.path() / ".aws/credentials", "[dev]\n[we\"ird\\\x01]\n"));
  log::Capture capture;
  auto m = model();
  m.loadProfiles();
  // Quotes and backslashes come out escaped, and the control byte as its number in braces.
  EXPECT_EQ(capture.lines().at(0), "\U0001F50D [AWSPicker] loaded 2 profiles: [\"dev\", \"we\\\"ird\\\\\\u{1}\"]");
  m.setShowingPicker(true);
  m.setSearchText("d");
  m.selectProfile("dev");
  EXPECT_EQ(value, "dev");
  EXPECT_FALSE(m.showingPicker());
  EXPECT_EQ(m.searchText(), "");
  EXPECT_EQ(capture.lines().back(), "\U0001F4CC [AWSPicker] user selected: dev");
  EXPECT_EQ(AWSProfileDropdownModel::debugListText({}), "[]");
}

}  // namespace
}  // namespace lw
