// Finding installed preset applications once per picker, and the entries made for them.

#include "integrations/installed_apps_cache.h"

#include <gtest/gtest.h>

#include "model/application_info.h"
#include "support/app_tree.h"

namespace lw {
namespace {

// Slack is present only under its Flatpak id and is found through the ids listed in its preset.
// Tool has no preset and is found by its own id. Spotify has a preset but no file in this tree.
TEST(InstalledApplicationPath, FindsPresetsByTheirDesktopIdsAndOthersByTheirOwn) {
  testing::AppTree tree;
  auto flatpakSlack = tree.writeApp(tree.systemApplications(), "com.slack.Slack.desktop", "Slack", "/bin/true");
  auto tool = tree.writeApp(tree.userApplications(), "org.example.Tool.desktop", "Tool", "/bin/true");
  // The scan reads the folders as they are now, so the files have to be written first.
  auto index = apps::ApplicationIndex::scan(tree.folders());
  EXPECT_EQ(installedApplicationPath(index, "com.tinyspeck.slackmacgap"), flatpakSlack.string());
  EXPECT_EQ(installedApplicationPath(index, "org.example.Tool"), tool.string());
  EXPECT_EQ(installedApplicationPath(index, "com.spotify.client"), std::nullopt);
  EXPECT_EQ(installedApplicationPath(index, "com.culturedcode.ThingsMac"), std::nullopt);
  EXPECT_EQ(installedApplicationPath(index, ""), std::nullopt);
}

TEST(InstalledAppsCache, LooksEachIdentifierUpOnceFoundOrNot) {
  std::vector<std::string> asked;
  // Records each question, which is how the test sees whether an answer came from the cache.
  InstalledAppsCache cache([&](const std::string& id) -> std::optional<std::string> {
    asked.push_back(id);
    if (id == "slack") return "/apps/slack.desktop";
    return std::nullopt;
  });
  cache.prefetch({"slack", "missing"});
  // Only "other" is asked for this time; the failed lookup of "missing" is remembered as well.
  cache.prefetch({"slack", "missing", "other"});
  EXPECT_EQ(cache.appURL("missing"), std::nullopt);
  EXPECT_EQ(cache.appURL("slack"), "/apps/slack.desktop");
  EXPECT_EQ(cache.appURL("late"), std::nullopt);
  EXPECT_EQ(cache.appURL("late"), std::nullopt);
  EXPECT_EQ(asked, (std::vector<std::string>{"slack", "missing", "other", "late"}));

  EXPECT_EQ(cache.makeApplicationInfo("missing", "Missing"), std::nullopt);
  // The name comes from the caller and the path from the cache. Each call makes an entry with a
  // new id, as the last check shows.
  auto app = cache.makeApplicationInfo("slack", "Slack (preset)");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->name, "Slack (preset)");
  EXPECT_EQ(app->path, "/apps/slack.desktop");
  EXPECT_TRUE(app->isEnabled);
  EXPECT_TRUE(app->customOptions.empty());
  EXPECT_EQ(app->preferredMonitor, "Any Monitor");
  EXPECT_FALSE(app->preferredDesktop);
  EXPECT_NE(cache.makeApplicationInfo("slack", "Slack")->id, app->id);
}

}  // namespace
}  // namespace lw
