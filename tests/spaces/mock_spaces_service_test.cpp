/*
 * Pins down the mock that other tests rely on: answers come from its tables, a missing entry gives
 * a default or no value, and switches and list requests are recorded.
 */
#include "spaces/mock_spaces_service.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

TEST(MockSpacesService, SwitchIsRecordedAndReadBack) {
  MockSpacesService mock;
  EXPECT_EQ(mock.currentSpace("D1"), kNoSpace);  // no entry
  mock.setCurrentSpace("D1", 7);
  mock.setCurrentSpace("D2", 9);
  EXPECT_EQ(mock.currentSpace("D1"), 7u);
  EXPECT_EQ(mock.currentSpace("D2"), 9u);
  // Both switches are kept, in the order they were made.
  EXPECT_EQ(mock.recordedSpaceSwitches, (std::vector<RecordedSpaceSwitch>{{"D1", 7}, {"D2", 9}}));
}

TEST(MockSpacesService, AnswersFromTablesWithDefaults) {
  MockSpacesService mock;
  mock.stubbedSpaceTypes[5] = 4;
  // Window 10 has an empty entry and window 11 has none, which separates a window on no Desktop
  // from an unknown one.
  mock.stubbedSpacesForWindow[10] = {};
  mock.stubbedWindowIsOrderedIn[10] = false;
  EXPECT_EQ(mock.spaceType(5), 4);
  EXPECT_EQ(mock.spaceType(6), kUserSpaceType);  // a Desktop without an entry is a user Desktop
  ASSERT_TRUE(mock.spacesForWindow(10).has_value());
  EXPECT_TRUE(mock.spacesForWindow(10)->empty());  // on no Desktop is not unknown
  EXPECT_FALSE(mock.spacesForWindow(11).has_value());
  EXPECT_EQ(mock.windowIsOrderedIn(10), std::optional<bool>(false));
  EXPECT_FALSE(mock.windowIsOrderedIn(11).has_value());
}

TEST(MockSpacesService, CountsEveryListRequestEvenWhenAbsent) {
  MockSpacesService mock;
  EXPECT_FALSE(mock.copyManagedDisplaySpaces().has_value());
  mock.stubbedDisplaySpaces = ManagedDisplaySpaces{};
  EXPECT_TRUE(mock.copyManagedDisplaySpaces().has_value());
  // The first request found no list and still counts.
  EXPECT_EQ(mock.copyManagedDisplaySpacesCallCount, 2);
}

}  // namespace
}  // namespace lw
