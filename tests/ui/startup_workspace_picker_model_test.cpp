/*
 * Checks how the stored startup choice maps to a picker entry and which entries the picker offers.
 * The stored text is matched against two fixed words and the IDs of the existing workspaces, and
 * whatever matches nothing falls back to "none". Both functions work only from their arguments, so
 * no settings or widgets are needed.
 */
#include "ui/settings/startup_workspace_picker_model.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

using PickerModel = StartupWorkspacePickerModel;

const Uuid kWork = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid kHome = *Uuid::parse("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
// Well-formed as an ID but belonging to no workspace in the lists below.
constexpr const char* kGoneText = "11111111-2222-4333-8444-555555555555";

TEST(StartupWorkspacePicker, StoredTextSelectsItsEntry) {
  const std::vector<StartupWorkspace> two{{kWork, "Work"}, {kHome, "Home"}};
  struct Case {
    const char* stored;
    std::vector<StartupWorkspace> workspaces;
    std::string selected;
  };
  // IDs match in either letter case and come back in the form str() gives, but the fixed words are
  // case-sensitive: "Last" falls back to "none". "last" needs no workspaces to be valid.
  const Case cases[] = {
      {"none", two, "none"},
      {"last", two, "last"},
      {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", two, kWork.str()},
      {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", two, kWork.str()},
      {kGoneText, two, "none"},  // a deleted workspace
      {"Last", two, "none"},
      {"junk", two, "none"},
      {"", two, "none"},
      {"last", {}, "last"},
      {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", {}, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(PickerModel::selectedTag(c.stored, c.workspaces), c.selected);
  }
}

TEST(StartupWorkspacePicker, WorkspacesFollowADividerOnlyWhenThereAreAny) {
  using Entry = PickerModel::Entry;
  EXPECT_EQ(PickerModel::entries({}), (std::vector<Entry>{{Entry::Kind::item, "none", "Do nothing"},
                                                          {Entry::Kind::item, "last", "Last used workspace"}}));
  const auto entries = PickerModel::entries({{kWork, "Work"}, {kHome, "Home"}});
  // Two fixed entries, a divider and two workspaces, which keep the order they were given in.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[2].kind, Entry::Kind::divider);
  EXPECT_EQ(entries[3], (Entry{Entry::Kind::item, kWork.str(), "Work"}));
  EXPECT_EQ(entries[4], (Entry{Entry::Kind::item, kHome.str(), "Home"}));
}

}  // namespace
}  // namespace lw
