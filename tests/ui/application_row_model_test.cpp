/*
 * Tests the logic behind an application row, the option templates and a single launch option,
 * without widgets. The row model reads the application through a getter and hands back a changed
 * copy through a setter, so the tests can check the stored value directly after each call.
 * Template tests cover searching, grouping and adding; option tests cover texts, browse panels and
 * edits made through a binding.
 */
#include "ui/pickers/application_row_model.h"

#include <gtest/gtest.h>

#include "support/label_world.h"
#include "support/store_service_fakes.h"
#include "ui/pickers/app_option_template_model.h"
#include "ui/pickers/application_option_row_model.h"

namespace lw {
namespace {

// The application lives in the fixture and the model reaches it only through the two lambdas.
// Tests may therefore change app directly between calls, and the model works on the new value.
struct Row : ::testing::Test {
  testing::LabelWorld world;
  testing::RecordingAnalytics analytics;
  ApplicationInfo app;
  int writes = 0;
  int deletes = 0;
  std::unique_ptr<ApplicationRowModel> row;

  Row() {
    app.name = "Code Studio";
    app.path = "/usr/share/applications/code-studio.desktop";
    row =
        std::make_unique<ApplicationRowModel>(ApplicationRowModel::Dependencies{{[this] { return app; },
                                                                                 [this](const ApplicationInfo& value) {
                                                                                   ++writes;
                                                                                   app = value;
                                                                                 }},
                                                                                [this] { ++deletes; },
                                                                                *world.labels,
                                                                                analytics});
  }
};

TEST_F(Row, MonitorPickKeepsAnExistingDesktopAndRepairsAMissingOne) {
  // The second monitor has three desktops, with space ids 11, 12 and 13. Stored desktops are
  // positions counted from 1, so current space 12 stands for desktop 2.
  world.separateLists({1, 2, 3, 4, 5, 6}, {11, 12, 13});
  struct Case {
    std::optional<std::int64_t> desktop;
    std::optional<SpaceID> currentOnB;
    std::optional<std::int64_t> after;
  };
  // Desktop 2 exists on the second monitor and stays. Desktop 5 does not, so it becomes the
  // current desktop, 2, or is cleared if the current space is unknown. With no desktop stored,
  // none is filled in, even though a current space is known.
  for (const Case& c :
       {Case{std::nullopt, 12, std::nullopt}, Case{2, 12, 2}, Case{5, 12, 2}, Case{5, std::nullopt, std::nullopt}}) {
    if (c.currentOnB)
      world.service.stubbedCurrentSpace[testing::kMonitorB] = *c.currentOnB;
    else
      world.service.stubbedCurrentSpace.erase(testing::kMonitorB);
    app.preferredDesktop = c.desktop;
    // The previous round left this true, which would hide a pick that fails to set it.
    app.monitorWasUserAssigned = false;
    row->monitorSelected("Monitor 2");
    EXPECT_EQ(app.preferredMonitor, "Monitor 2");
    EXPECT_TRUE(app.monitorWasUserAssigned);
    // A repaired desktop was not the user's pick, so only the monitor is marked as assigned.
    EXPECT_FALSE(app.desktopWasUserAssigned);
    EXPECT_EQ(app.preferredDesktop, c.after) << c.desktop.value_or(0);
  }
}

TEST_F(Row, DesktopPickIsTracked) {
  row->spaceSelected(2);
  EXPECT_EQ(app.preferredDesktop, 2);
  EXPECT_TRUE(app.desktopWasUserAssigned);
  // Clearing is a pick as well: it is reported with ordinal 0 and cleared set to true, because the
  // event has no empty ordinal.
  row->spaceSelected(std::nullopt);
  EXPECT_EQ(app.preferredDesktop, std::nullopt);
  using Event = testing::RecordingAnalytics::Event;
  EXPECT_EQ(analytics.events,
            (std::vector<Event>{{"space_picker_used", {{"space_ordinal", std::int64_t{2}}, {"cleared", false}}},
                                {"space_picker_used", {{"space_ordinal", std::int64_t{0}}, {"cleared", true}}}}));
}

TEST_F(Row, OptionDeletedByIdAfterAReorderAndSwitchTouchesOnlyTheApplication) {
  const AppOption a{Uuid::random(), "a", AppOptionType::file, "/a", false};
  const AppOption b{Uuid::random(), "b", AppOptionType::textField, "x", true};
  const AppOption c{Uuid::random(), "c", AppOptionType::folder, "/c", true};
  app.customOptions = {a, b, c};
  app.customOptions = {c, a, b};  // reordered meanwhile
  // The reorder moved b from index 1 to index 2. Deleting by the old position would have removed
  // a.
  row->deleteOption(b.id);
  EXPECT_EQ(app.customOptions, (std::vector<AppOption>{c, a}));
  // The options differ in their own flags: a is off and c is on. The comparison below would catch
  // a switch that spread to them.
  row->setEnabled(false);
  EXPECT_FALSE(app.isEnabled);
  EXPECT_EQ(app.customOptions, (std::vector<AppOption>{c, a}));
  row->arrangementSelected(WindowArrangement::topLeft);
  EXPECT_EQ(app.windowArrangement, WindowArrangement::topLeft);
}

TEST_F(Row, TextsNameTheApplicationNeverItsPath) {
  EXPECT_EQ(ApplicationRowModel::deleteMessage(app),
            "Are you sure you want to delete \"Code Studio\" from this workspace? This action cannot be undone.");
  EXPECT_EQ(ApplicationRowModel::switchHelp(app), "Disable Code Studio");
  app.isEnabled = false;
  EXPECT_EQ(ApplicationRowModel::switchHelp(app), "Enable Code Studio");
  EXPECT_EQ(ApplicationRowModel::addOptionHelp(app), "Add a launch option to Code Studio");
  // The model only calls the delete callback. Removing the entry from the list is left to whoever
  // supplied it.
  row->confirmDelete();
  EXPECT_EQ(deletes, 1);
}

TEST(OptionTemplates, SearchesAndGroups) {
  struct Case {
    std::string search;
    std::vector<std::string> categories;
    std::vector<std::string> names;  // in shown order
  };
  // The search ignores case and looks at more than names: "launch" finds two templates without
  // that word in their names, and "AUTOMATION" finds a whole category. "link.circle" must find
  // nothing.
  const Case cases[] = {
      {"",
       {"\U0001F539 Automation", "\U0001F539 Files & Folders"},
       {"Terminal Command", "Deeplink", "Project Folder", "Project File"}},
      {"project", {"\U0001F539 Files & Folders"}, {"Project Folder", "Project File"}},
      {"launch", {"\U0001F539 Automation", "\U0001F539 Files & Folders"}, {"Terminal Command", "Project Folder"}},
      {"AUTOMATION", {"\U0001F539 Automation"}, {"Terminal Command", "Deeplink"}},
      {"link.circle", {}, {}},
  };
  for (const auto& c : cases) {
    const auto filtered = filteredTemplates(c.search);
    const auto groups = itemsByCategory(filtered);
    std::vector<std::string> names;
    // Walking the sorted categories and reading each one's group gives the order on screen. at()
    // throws if a category has no group, so the two functions have to agree.
    for (const auto& category : sortedCategories(filtered))
      for (const auto& item : groups.at(category)) names.push_back(item.name);
    EXPECT_EQ(sortedCategories(filtered), c.categories) << c.search;
    EXPECT_EQ(names, c.names) << c.search;
  }
  EXPECT_EQ(noTemplatesMessage("link.circle"), "No templates match 'link.circle'");
}

TEST(OptionTemplates, AddAppendsAnEmptyEnabledOptionNamedAfterTheTemplate) {
  std::vector<AppOption> options{{Uuid::random(), "x", AppOptionType::file, "/x", true}};
  const auto binding = Binding<std::vector<AppOption>>::to(options);
  // Index 2 is the place in the unsorted template list. On screen the same template comes first,
  // because its category sorts ahead of the other.
  const EnvironmentItem& command = appOptionTemplates()[2];
  addTemplate(binding, command);
  // Adding the same template twice is allowed and makes two separate options. Their ids must
  // differ, since rows delete options by id.
  addTemplate(binding, command);
  ASSERT_EQ(options.size(), 3u);
  for (const auto& added : {options[1], options[2]}) {
    EXPECT_EQ(added.name, "Terminal Command");
    EXPECT_EQ(added.type, AppOptionType::terminalCommand);
    EXPECT_EQ(added.value, "");
    EXPECT_TRUE(added.isEnabled);
  }
  EXPECT_NE(options[1].id, options[2].id);
}

TEST(LaunchOptionRow, KindsPanelsAndEdits) {
  EXPECT_EQ(ApplicationOptionRowModel::valuePlaceholder(AppOptionType::folder), "Select folder...");
  EXPECT_EQ(ApplicationOptionRowModel::valuePlaceholder(AppOptionType::dropdown), "Select option...");
  EXPECT_TRUE(ApplicationOptionRowModel::kindStyle(AppOptionType::terminalCommand).monospaced);
  // Only the opening is compared, so the example that follows it can change without breaking the
  // test.
  EXPECT_TRUE(ApplicationOptionRowModel::valuePlaceholder(AppOptionType::deeplink).starts_with("e.g., "));
  const PathPanel folderPanel = ApplicationOptionRowModel::browsePanel(AppOptionType::folder);
  const PathPanel filePanel = ApplicationOptionRowModel::browsePanel(AppOptionType::file);
  EXPECT_EQ(folderPanel.title, "Select Folder");
  EXPECT_EQ(filePanel.title, "Select File");
  EXPECT_FALSE(folderPanel.showsHiddenFiles || filePanel.showsHiddenFiles);

  // The name is empty, so the delete message falls back to the name of the kind, Folder.
  AppOption option{Uuid::random(), "", AppOptionType::folder, "", true};
  EXPECT_EQ(ApplicationOptionRowModel::deleteMessage(option),
            "Are you sure you want to delete \"Folder\"? This action cannot be undone.");
  ApplicationOptionRowModel row(Binding<AppOption>::to(option), {});
  row.browsed("/home/u/projects/site");
  // A cancelled panel gives an empty optional, which must keep the path chosen just before and not
  // clear it.
  row.browsed(std::nullopt);  // cancelled
  EXPECT_EQ(option.value, "/home/u/projects/site");
  // The option is changed behind the row's back. The row reads it through the binding, so it shows
  // the new value without being told.
  option.type = AppOptionType::file;
  option.value = "/home/u/notes/plan.md";
  // For a file only the last path part is shown; the option goes on holding the full path.
  EXPECT_EQ(row.shownValue(), "plan.md");
  option.type = AppOptionType::secretField;
  row.editValue("s3cret");
  row.editName("TOKEN");
  EXPECT_EQ(option.value, "s3cret");
  EXPECT_EQ(option.name, "TOKEN");
}

}  // namespace
}  // namespace lw
