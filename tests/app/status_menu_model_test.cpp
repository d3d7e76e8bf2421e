/*
 * Checks the tray menu as plain data, without any widget. buildStatusMenu() turns the workspaces,
 * the sidebar's order file and the selection into a list of items, and the tests compare titles,
 * check marks and enabled states. The icon choice is tested apart, with a small function in place
 * of the symbol catalogue.
 */
#include "app/status_menu_model.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "model/browser_profile.h"
#include "store/profile_manager.h"

namespace lw::testing {
namespace {

BrowserProfile profile(const std::string& name, const std::string& icon = "") {
  BrowserProfile p = ProfileManager::makeDefaultProfile();
  p.name = name;
  p.iconSymbol = icon;
  return p;
}

// Separators become "-", so one comparison covers the titles, their order and the groups.
std::vector<std::string> titles(const std::vector<StatusMenuItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.kind == StatusMenuItem::Kind::separator ? "-" : item.title);
  return out;
}

struct StatusMenuTest : ::testing::Test {
  files::TemporaryDirectory tmp;
  // Only the path is set here. The file does not exist unless a test writes it. It is built from
  // tmp, which must therefore be declared first.
  std::filesystem::path orderFile = tmp.path() / "workspace_sidebar_order_v1.json";
  BrowserProfile a = profile("A"), b = profile("B"), c = profile("C");
  std::vector<BrowserProfile> profiles{a, b, c};

  std::vector<StatusMenuItem> menu(std::optional<Uuid> selected = std::nullopt) {
    // The false stands for a missing capture window and leaves that item disabled.
    return buildStatusMenu({profiles, orderFile, selected, false, {}});
  }
};

TEST_F(StatusMenuTest, WorkspacesFollowTheSidebarOrder) {
  // A deleted workspace's id, a text that is no UUID and a repeat are passed over.
  ASSERT_TRUE(files::writeAtomically(orderFile, "[\"" + b.id.str() + "\",\"" + Uuid::random().str() + "\",\"nope\",\"" +
                                                    a.id.str() + "\",\"" + b.id.str() + "\"]"));
  EXPECT_EQ(titles(menu()),
            (std::vector<std::string>{"Workspaces", "B", "A", "C", "-", "Capture current setup\u2026", "Settings\u2026",
                                      "Show App", "Send Feedback", "-", "Quit Larchwise"}));
}

TEST_F(StatusMenuTest, WithoutAFeedbackAddressThereIsNoFeedbackItem) {
  StatusMenuInput input{profiles, orderFile, std::nullopt, false, {}};
  // Feedback is available unless switched off, which is why the other tests expect the item.
  input.feedbackAvailable = false;
  for (const auto& item : buildStatusMenu(input)) EXPECT_NE(item.title, "Send Feedback");
}

TEST_F(StatusMenuTest, WithoutAnOrderFileTheStoreOrderHolds) {
  // Index 0 is the "Workspaces" heading, so the workspaces are at 1 to 3.
  EXPECT_EQ(titles(menu())[1], "A");
  EXPECT_EQ(titles(menu())[3], "C");
}

TEST_F(StatusMenuTest, OnlyTheSelectedWorkspaceIsChecked) {
  const auto items = menu(b.id);
  // Items that stand for no workspace do not equal b.id either, so the loop also demands that they
  // stay unchecked.
  for (const auto& item : items) EXPECT_EQ(item.checked, item.workspace == b.id) << item.title;
  for (const auto& item : menu()) EXPECT_FALSE(item.checked);
}

TEST_F(StatusMenuTest, NoWorkspacesShowsADisabledPlaceholder) {
  profiles.clear();
  const auto items = menu();
  EXPECT_EQ(titles(items),
            (std::vector<std::string>{"Workspaces", "No workspaces yet", "-", "Capture current setup\u2026",
                                      "Settings\u2026", "Show App", "Send Feedback", "-", "Quit Larchwise"}));
  // The items are the heading at 0, the placeholder at 1, a separator at 2, capture at 3 and
  // settings at 4.
  EXPECT_FALSE(items[1].enabled);
  // Until the capture window exists its item cannot be chosen; the rest can.
  EXPECT_FALSE(items[3].enabled);
  EXPECT_TRUE(items[4].enabled);
}

TEST(WorkspaceMenuIconTest, ChoosesEmojiSymbolOrCircle) {
  // Only "folder" counts as a known symbol here, so the test does not depend on the real
  // catalogue.
  auto symbols = [](const std::string& name) { return name == "folder"; };
  struct Row {
    const char* name;
    std::string icon;
    WorkspaceMenuIcon::Kind kind;
  };
  // What counts is one visible emoji, not one code point. The heart with its selector and the flag
  // are two code points each and still pass, while two rockets are two emoji and fall back to the
  // bare circle.
  for (const Row& row :
       std::vector<Row>{{"one emoji", "\U0001F680", WorkspaceMenuIcon::Kind::emoji},
                        {"known symbol", "folder", WorkspaceMenuIcon::Kind::symbol},
                        {"unknown symbol", "no.such.symbol", WorkspaceMenuIcon::Kind::circleOnly},
                        {"emoji with a variation selector", "\u2764\uFE0F", WorkspaceMenuIcon::Kind::emoji},
                        {"flag", "\U0001F1EB\U0001F1F7", WorkspaceMenuIcon::Kind::emoji},
                        {"two emoji", "\U0001F680\U0001F680", WorkspaceMenuIcon::Kind::circleOnly},
                        {"empty", "", WorkspaceMenuIcon::Kind::circleOnly},
                        {"plain letter", "a", WorkspaceMenuIcon::Kind::circleOnly}}) {
    SCOPED_TRACE(row.name);
    BrowserProfile p = profile("X", row.icon);
    p.profileColor = ProfileColor::teal;
    const auto icon = workspaceMenuIcon(p, symbols);
    EXPECT_EQ(icon.kind, row.kind);
    // The colour must come through for each kind, also when only the circle is left.
    EXPECT_EQ(icon.color, ProfileColor::teal);
  }
}

}  // namespace
}  // namespace lw::testing
