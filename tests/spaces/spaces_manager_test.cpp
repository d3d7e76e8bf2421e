/*
 * Checks that SpacesManager passes on the service's answers, keeping an empty list apart from no
 * answer, and logs them only while verboseLogging is on.
 */
#include "spaces/spaces_manager.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "spaces/mock_spaces_service.h"

namespace lw {
namespace {

TEST(SpacesManager, KeepsItsConnectionAndLogsWhenVerbose) {
  MockSpacesService mock;
  mock.stubbedConnectionID = 42;
  log::Capture capture;
  SpacesManager manager(mock);
  // Changed after construction, so the 42 expected next shows that the manager keeps the
  // identifier it read when it was built.
  mock.stubbedConnectionID = 0;
  EXPECT_EQ(manager.connection(), 42);
  EXPECT_TRUE(capture.contains("\U0001F30C [SpacesManager] \u2705 SpacesManager initialized with connection ID: 42"));

  mock.stubbedSpacesForWindow[5] = {3, 12};
  mock.stubbedSpacesForWindow[6] = {};
  EXPECT_EQ(manager.spacesForWindow(5), (std::vector<SpaceID>{3, 12}));
  EXPECT_TRUE(capture.contains("\U0001F4CB Window 5 is on spaces: [3, 12]"));
  EXPECT_EQ(manager.spacesForWindow(6), std::vector<SpaceID>{});
  EXPECT_TRUE(capture.contains("\U0001F4CB Window 6 is on spaces: []"));
  EXPECT_FALSE(manager.spacesForWindow(7).has_value());
  EXPECT_TRUE(capture.contains("\u274C SLSCopySpacesForWindows returned NULL for window 7"));

  manager.verboseLogging = false;
  capture.clear();
  EXPECT_FALSE(manager.spacesForWindow(7).has_value());
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
}  // namespace lw
