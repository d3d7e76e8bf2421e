/*
 * Checks quick links, folder items and terminal settings: the values they derive for display and
 * their JSON text. A link's icon follows ordered rules on its URL unless a custom icon is set, and
 * a folder's display name comes from its trimmed name or, if that is blank, from its path. The
 * JSON tests compare the exact text, read it back, and then leave out or alter a key to pin the
 * error message. Optional fields without a value leave no key in the text.
 */
#include "model/quick_link.h"

#include <gtest/gtest.h>

#include "json_checks.h"
#include "model/folder_item.h"

namespace lw {
namespace {

using testing::readError;
using testing::written;

const std::string kLinkId = "0C6D3F4A-1B2C-4D5E-8F90-A1B2C3D4E5F6";

// The fixed id makes the written text predictable. Fields not set here keep their defaults, which
// the JSON test relies on for the three flags.
QuickLink link(std::string url, QuickLinkType type = QuickLinkType::webURL) {
  QuickLink q;
  q.id = *Uuid::parse(kLinkId);
  q.name = "Link";
  q.url = std::move(url);
  q.type = type;
  return q;
}

TEST(QuickLink, IconRulesInOrder) {
  struct Case {
    const char* name;
    QuickLink link;
    const char* icon;
  } cases[] = {
      {"slack", link("slack://open", QuickLinkType::appDeeplink), "message.badge"},
      {"x", link("x://home", QuickLinkType::appDeeplink), "at.badge.plus"},
      {"github web", link("https://github.com/acme/app"), "chevron.left.forwardslash.chevron.right"},
      {"zoom before google", link("zoom://join?next=https://google.com"), "video"},
      {"teams web", link("https://teams.microsoft.com/l/meetup"), "person.2"},
      {"youtube web", link("https://www.youtube.com/watch?v=1"), "play.rectangle"},
      {"mail", link("mailto:ann@example.org"), "envelope.circle"},
      {"google host", link("https://docs.google.com/x", QuickLinkType::appDeeplink), "globe"},
      {"unlisted web", link("https://example.org"), "globe"},
      {"unlisted deep link", link("things:///show", QuickLinkType::appDeeplink), "link.circle"},
      {"case-sensitive prefix", link("SLACK://open", QuickLinkType::appDeeplink), "link.circle"},
  };
  // The first matching rule decides: the zoom link also contains google.com but gets "video". The
  // link type matters only when no URL rule matches, so a Google address marked as a deep link
  // still gets "globe", while an unlisted deep link gets "link.circle".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.link.iconName(), c.icon);
  }
  QuickLink custom = link("slack://open");
  custom.customAppIcon = "star";
  EXPECT_EQ(custom.iconName(), "star");
  // An empty custom icon still counts as set, so the result is empty and the slack rule is not
  // used.
  custom.customAppIcon = "";
  EXPECT_EQ(custom.iconName(), "");
}

TEST(QuickLink, WritesEightKeysWithoutOptionals) {
  QuickLink q = link("https://example.org/a");
  q.category = QuickLinkCategory::docs;
  // Enums are written as their own texts, not as the names in the code: docs becomes "Documents".
  EXPECT_EQ(
      written(q),
      R"({"id":")" + kLinkId +
          R"(","name":"Link","url":"https:\/\/example.org\/a","type":"Web URL","category":"Documents","isEnabled":true,"isPinned":false,"autoOpenOnProfileSwitch":false})");
  EXPECT_EQ(testing::roundTrip(q), q);

  q.keyboardShortcut = "⌘1";
  q.customAppIcon = "star";
  q.appIdentity = "com.tinyspeck.slackmacgap";
  q.presetActionId = "slack.open";
  q.presetParams = std::map<std::string, std::string>{{"team", "T1"}};
  // The optional keys appear at fixed places, with the shortcut before "isEnabled" and the others
  // at the end. The identity is stored under the key "appBundleId".
  EXPECT_EQ(
      written(q),
      R"({"id":")" + kLinkId +
          R"(","name":"Link","url":"https:\/\/example.org\/a","type":"Web URL","category":"Documents","keyboardShortcut":"⌘1","isEnabled":true,"isPinned":false,"autoOpenOnProfileSwitch":false,"customAppIcon":"star","appBundleId":"com.tinyspeck.slackmacgap","presetActionId":"slack.open","presetParams":{"team":"T1"}})");
  EXPECT_EQ(testing::roundTrip(q), q);

  // Ends in a comma, so each case below supplies the remaining keys and the closing brace.
  const std::string head = R"({"id":")" + kLinkId + R"(","name":"L","url":"u",)";
  // Null is accepted for optional fields, and the other optional keys may be missing.
  EXPECT_EQ(
      readError<QuickLink>(
          head +
          R"("type":"App Deeplinks","category":"Custom","isEnabled":true,"isPinned":true,"autoOpenOnProfileSwitch":true,"customAppIcon":null,"presetParams":null})"),
      "ok");
  // The name used in the code is not valid JSON text for the type; only "App Deeplinks" is.
  EXPECT_EQ(
      readError<QuickLink>(
          head +
          R"("type":"appDeeplink","category":"Custom","isEnabled":true,"isPinned":true,"autoOpenOnProfileSwitch":true})"),
      "x.type: unknown value");
  EXPECT_EQ(
      readError<QuickLink>(
          head +
          R"("type":"Web URL","category":"documents","isEnabled":true,"isPinned":true,"autoOpenOnProfileSwitch":true})"),
      "x.category: unknown value");
  EXPECT_EQ(readError<QuickLink>(head + R"("type":"Web URL","category":"Custom","isEnabled":true,"isPinned":true})"),
            "x.autoOpenOnProfileSwitch: required key is missing");
  // The error path reaches into the map and names the key of the bad value.
  EXPECT_EQ(
      readError<QuickLink>(
          head +
          R"("type":"Web URL","category":"Custom","isEnabled":true,"isPinned":true,"autoOpenOnProfileSwitch":true,"presetParams":{"a":1}})"),
      "x.presetParams.a: expected string, found integer");
}

TEST(FolderItem, DisplayName) {
  struct Case {
    const char* name;
    const char* path;
    const char* shown;
  } cases[] = {
      {"  Reports \n", "/srv/data/reports", "Reports"},
      {"", "/srv/data/reports", "reports"},
      {"   ", "/srv/data/reports/", "reports"},
      {"/srv/data/reports", "/srv/data/reports", "reports"},
      {"data/reports", "/srv/data/reports", "reports"},
      {"Applications/Utilities", "/Applications/Utilities", "Utilities"},
      {"usr", "/usr", "usr"},  // the same as the folder's display name
      // Unicode white space and line breaks are trimmed too: no-break space, line separator, U+0085.
      {"\u00a0Reports\u2028", "/srv/data/reports", "Reports"},
      {"\u00a0\u3000\u0085", "/srv/data/reports", "reports"},
      {"\u00a0Caf\u00e9\u00a0", "/srv/data/reports", "Caf\u00e9"},
  };
  for (const auto& c : cases) {
    // The path labels the case because a name may be blank. Several cases share a path, so the
    // expected name is needed to tell them apart.
    SCOPED_TRACE(c.path);
    FolderItem f;
    f.name = c.name;
    f.path = c.path;
    // A name of three spaces trims to nothing, so the last part of the path is shown, and the
    // slash at the end of "/srv/data/reports/" does not make it empty. A name that is itself a
    // path is also cut to its last part: "Applications/Utilities" shows "Utilities".
    EXPECT_EQ(f.displayName(), c.shown);
  }
}

TEST(FolderItem, AndTerminalSettingsWriteOnlyPresentOptionals) {
  // The values follow the field order: id, name, path, enabled, open in Finder, and no saved
  // window frame.
  FolderItem f{*Uuid::parse(kLinkId), "Docs", "/srv/docs", true, false, std::nullopt};
  EXPECT_EQ(written(f),
            R"({"id":")" + kLinkId + R"(","name":"Docs","path":"\/srv\/docs","isEnabled":true,"openInFinder":false})");
  // The frame is checked by reading it back, not by its exact text.
  f.savedWindowFrame = Rect{0, 0, 800, 600};
  EXPECT_EQ(testing::roundTrip(f), f);
  EXPECT_EQ(readError<FolderItem>(R"({"id":")" + kLinkId + R"(","name":"Docs","path":"/srv/docs","isEnabled":true})"),
            "x.openInFinder: required key is missing");

  TerminalSettings t;
  // The command list is written even when empty, which matches its being required on reading.
  EXPECT_EQ(written(t), R"({"shellType":"zsh","customCommands":[]})");
  t.shellType = ShellType::fish;
  t.envFilePath = "/home/ann/.env";
  t.awsProfile = "dev";
  t.customCommands = {"make", "make test"};
  EXPECT_EQ(
      written(t),
      R"({"shellType":"fish","envFilePath":"\/home\/ann\/.env","awsProfile":"dev","customCommands":["make","make test"]})");
  EXPECT_EQ(testing::roundTrip(t), t);
  // Shell names are matched with their letter case.
  EXPECT_EQ(readError<TerminalSettings>(R"({"shellType":"Bash","customCommands":[]})"), "x.shellType: unknown value");
  // The null "envFilePath" passes as absent, so the error is about the missing command list.
  EXPECT_EQ(readError<TerminalSettings>(R"({"shellType":"sh","envFilePath":null})"),
            "x.customCommands: required key is missing");
}

}  // namespace
}  // namespace lw
