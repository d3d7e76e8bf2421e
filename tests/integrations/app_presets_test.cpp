// The preset table, its lookup and the filling of URL templates.

#include "integrations/app_presets.h"

#include <gtest/gtest.h>

#include <deque>

namespace lw {
namespace {

// Looks up a preset, keeps a copy in a static list and returns a reference into that copy, so
// callers can hold the action after the call. Both lookups are dereferenced unchecked: the
// identity and the action id must be in the table.
const PresetAction& actionOf(std::string_view appIdentity, std::string_view actionId) {
  static std::deque<AppPreset> keep;  // references stay valid as it grows
  keep.push_back(*AppPreset::presetForAppIdentity(appIdentity));
  return *keep.back().action(actionId);
}

// The totals are fixed numbers, so adding a preset or an action means changing them here. The
// inner loops require a placeholder and the required flag on each field, which the last test of
// this group relies on.
TEST(AppPresets, TableHoldsTenApplicationsWithSixteenActions) {
  const auto& all = AppPreset::all();
  ASSERT_EQ(all.size(), 10u);
  std::size_t actions = 0;
  for (const auto& p : all) {
    actions += p.actions.size();
    for (const auto& a : p.actions)
      for (const auto& f : a.fields) {
        EXPECT_TRUE(f.required);
        EXPECT_TRUE(f.placeholder) << a.id << " " << f.key;
      }
  }
  EXPECT_EQ(actions, 16u);
  EXPECT_EQ(all.front().displayName, "Slack");
  EXPECT_EQ(all.back().displayName, "GitHub Desktop");
  // Repeated calls return the same table object, so references into it stay usable between calls.
  EXPECT_EQ(&AppPreset::all(), &all);
  EXPECT_EQ(actionOf("notion.id", "open-page").urlTemplate, "notion://www.notion.so/{path}");
  // A table made with other hosts replaces the host part and leaves {path} for later filling.
  // Notion is taken by its position, 2, so reordering the table breaks this line.
  PresetWebHosts hosts;
  hosts.notion = "notion.example";
  EXPECT_EQ(AppPreset::makeTable(hosts)[2].actions[0].urlTemplate, "notion://notion.example/{path}");
  EXPECT_EQ(presetCategoryFromRaw("Media"), PresetCategory::media);
  // The category text is matched with its capital letter.
  EXPECT_EQ(presetCategoryFromRaw("media"), std::nullopt);
}

// Any identity listed for a preset finds it, but case counts and the display name is no key:
// "slack" is found and "Slack" is not.
TEST(AppPresets, LookupIsExactOnAppIdentitiesAndDesktopIds) {
  struct Case {
    const char* id;
    const char* expected;  // display name, or nullptr
  } cases[] = {
      {"com.linear", "Linear"},
      {"com.Linear", nullptr},
      {"linear", nullptr},  // no Linux build: no desktop id stands for it
      {"", nullptr},
      {"com.tinyspeck.slackmacgap", "Slack"},
      {"slack", "Slack"},
      {"com.slack.Slack", "Slack"},
      {"Slack", nullptr},
      {"code", "VS Code"},
      {"md.obsidian.Obsidian", "Obsidian"},
      {"com.culturedcode.ThingsMac", "Things 3"},
  };
  for (const auto& c : cases) {
    auto preset = AppPreset::presetForAppIdentity(c.id);
    if (c.expected) {
      // Stops the test on a missing preset, since the next line dereferences it.
      ASSERT_TRUE(preset) << c.id;
      EXPECT_EQ(preset->displayName, c.expected) << c.id;
    } else {
      EXPECT_FALSE(preset) << c.id;
    }
  }
  EXPECT_TRUE(AppPreset::presetForAppIdentity("com.culturedcode.ThingsMac")->linuxAppIds.empty());
  // Both editors offer "open-folder": only the application identity tells them apart.
  EXPECT_NE(actionOf("com.microsoft.VSCode", "open-folder").urlTemplate,
            actionOf("com.todesktop.230313mzl4w4u92", "open-folder").urlTemplate);
  // One known identity is widened to the preset's full set, with the preset's own identity first
  // and the Linux ids after it. An unknown one comes back alone, so a caller can loop over the
  // result in both cases.
  EXPECT_EQ(applicationIdentities("slack"),
            (std::vector<std::string>{"com.tinyspeck.slackmacgap", "slack", "com.slack.Slack"}));
  EXPECT_EQ(applicationIdentities("org.example.Tool"), std::vector<std::string>{"org.example.Tool"});
}

// The same character is treated differently by position. In a query "&", "=", "+" and "?" are
// escaped, while "/" stays, as in Projects/MyNote. In a path "=" and "&" stay too. Escapes are
// made per UTF-8 byte, so "é" becomes %C3%A9.
TEST(AppPresets, ResolvedURLEncodesEachValueForWhereItStands) {
  using Values = std::map<std::string, std::string>;
  struct Case {
    const char* appIdentity;
    const char* action;
    Values values;
    // Empty when a required value is absent. An empty value still counts as given: the album id ""
    // yields a URL with nothing between the slash and the "?".
    std::optional<std::string> expected;
  } cases[] = {
      {"com.tinyspeck.slackmacgap",
       "open-channel",
       {{"team", "T1"}, {"channelId", "C2"}},
       "slack://channel?team=T1&id=C2"},
      {"com.spotify.client", "search", {{"query", "lo-fi chill"}}, "spotify://search?q=lo-fi%20chill"},
      {"md.obsidian", "open-note", {{"vault", "My Vault"}}, std::nullopt},
      {"md.obsidian",
       "open-note",
       {{"vault", "My Vault"}, {"file", "Projects/MyNote"}},
       "obsidian://open?vault=My%20Vault&file=Projects/MyNote"},
      {"com.microsoft.VSCode",
       "open-folder",
       {{"absolutePath", "/Users/you/projects/myapp"}},
       "vscode://file//Users/you/projects/myapp"},
      // Query values cannot cut the query or add a parameter.
      {"com.culturedcode.ThingsMac",
       "quick-add",
       {{"title", "Bread & butter"}},
       "things:///add?title=Bread%20%26%20butter"},
      {"com.culturedcode.ThingsMac", "quick-add", {{"title", "a=b"}}, "things:///add?title=a%3Db"},
      {"com.culturedcode.ThingsMac", "quick-add", {{"title", "1+1"}}, "things:///add?title=1%2B1"},
      {"com.culturedcode.ThingsMac", "quick-add", {{"title", "why?"}}, "things:///add?title=why%3F"},
      {"com.culturedcode.ThingsMac", "quick-add", {{"title", "Café"}}, "things:///add?title=Caf%C3%A9"},
      // A path value keeps the path characters, but "?" would start a query.
      {"com.linear", "open-url", {{"path", "team/A-1?x=1&y"}}, "linear://team/A-1%3Fx=1&y"},
      {"com.github.GitHubClient",
       "open-repo",
       {{"repoUrl", "https://github.com/o/r"}},
       "x-github-client://openRepo/https://github.com/o/r"},
      // Braces in a value never look like a placeholder; extra keys change nothing.
      {"com.figma.Desktop", "open-file", {{"fileKey", "{fileKey}"}, {"other", "x"}}, "figma://file/%7BfileKey%7D"},
      {"com.spotify.client", "play-album", {{"id", ""}}, "spotify://album/?play=true"},
      {"com.spotify.client", "play-album", {}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(actionOf(c.appIdentity, c.action).resolvedURL(c.values), c.expected) << c.appIdentity << " " << c.action;
  // With no values at all nothing resolves, because each action has at least one required field.
  for (const auto& p : AppPreset::all())
    for (const auto& a : p.actions) EXPECT_EQ(a.resolvedURL({}), std::nullopt) << a.id;
}

}  // namespace
}  // namespace lw
