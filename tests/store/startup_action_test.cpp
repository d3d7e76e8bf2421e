/*
 * Two tables of cases: how the startup choice is read from its stored text and written back, and
 * how the migration banner words its message. Neither needs a store or files, as both work on
 * plain values.
 */
#include <gtest/gtest.h>

#include "store/env_var_migration_banner.h"
#include "store/startup_workspace_action.h"

namespace lw {
namespace {

const Uuid kID = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// The words count only in exact lower case, while an id is accepted in either case but needs its
// dashes. Anything else means none.
TEST(StartupWorkspaceAction, ParsesItsStoredForms) {
  struct Case {
    const char* text;
    StartupWorkspaceAction expected;
  } cases[] = {
      {"last", StartupWorkspaceAction::lastUsed()},
      {"none", StartupWorkspaceAction::none()},
      {"Last", StartupWorkspaceAction::none()},
      {"LAST", StartupWorkspaceAction::none()},
      {"", StartupWorkspaceAction::none()},
      {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", StartupWorkspaceAction::specific(kID)},
      {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", StartupWorkspaceAction::specific(kID)},
      {"E621E1F8C36C495A93FC0C247A3E6E5F", StartupWorkspaceAction::none()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StartupWorkspaceAction::fromStoredValue(c.text), c.expected);
  }
  // Written in upper case, which the parser above reads back to the same value.
  EXPECT_EQ(StartupWorkspaceAction::specific(kID).storedValue(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(StartupWorkspaceAction::lastUsed().storedValue(), "last");
  EXPECT_EQ(StartupWorkspaceAction::none().storedValue(), "none");
  // Two specific choices are equal only if their ids are.
  EXPECT_NE(StartupWorkspaceAction::specific(kID), StartupWorkspaceAction::specific(Uuid()));
}

TEST(EnvVarMigrationBanner, MessageNamesAtMostThreeAndCountsTheRest) {
  const std::string prefix = "Larchwise reorganized: environment variables now live in the Environment section.";
  struct Case {
    const char* name;
    std::vector<std::string> shown;
    // Counts all affected profiles, including the shown ones: 5 in total with 3 shown gives "and 2
    // more".
    int total;
    std::string expected;
  } cases[] = {
      {"none affected", {}, 0, prefix},
      {"one", {"Work"}, 1, prefix + " Affected profiles: Work."},
      {"four", {"A", "B", "C"}, 4, prefix + " Affected profiles: A, B, C and 1 more."},
      {"five", {"A", "B", "C"}, 5, prefix + " Affected profiles: A, B, C and 2 more."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((EnvVarMigrationBanner{Uuid::random(), c.shown, c.total}.message()), c.expected);
  }
}

}  // namespace
}  // namespace lw
