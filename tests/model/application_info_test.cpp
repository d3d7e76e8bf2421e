/*
 * Pins down how an application entry of a workspace is stored as JSON and how its values are shown
 * to the user. The storage tests compare complete written text, read it back, and check the exact
 * error message when a text is refused. The startup command test calls the same method repeatedly
 * on one entry to show that it settles. The display tests are tables of input and expected label,
 * run under a trace that names the failing row.
 */
#include "model/application_info.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "json_checks.h"

namespace lw {
namespace {

using testing::readError;
using testing::written;

// Upper-case on purpose: the same string is parsed into the id and spliced into the expected text,
// so it must match the writer's letter case.
const std::string kAppId = "0C6D3F4A-1B2C-4D5E-8F90-A1B2C3D4E5F6";
const std::string kOptionId = "11111111-2222-4333-8444-555555555555";

// The comparison is on the whole text, so it fixes key order, the escaping of slashes as \/ and
// which keys appear. Unset desktop and geometry members leave no key, while the two user-assigned
// flags are written even when false.
TEST(ApplicationInfo, WritesOnlyPresentGeometry) {
  ApplicationInfo app;
  app.id = *Uuid::parse(kAppId);
  app.name = "Files";
  app.path = "/usr/share/applications/org.gnome.Nautilus.desktop";
  app.customOptions = {AppOption{*Uuid::parse(kOptionId), "Folder", AppOptionType::folder, "/tmp", false}};
  EXPECT_EQ(
      written(app),
      R"({"id":")" + kAppId +
          R"(","name":"Files","path":"\/usr\/share\/applications\/org.gnome.Nautilus.desktop","isEnabled":true,)"
          R"("customOptions":[{"id":")" +
          kOptionId +
          R"(","name":"Folder","type":"folder","value":"\/tmp","isEnabled":false}],)"
          R"("windowArrangement":"none","preferredMonitor":"Any Monitor","desktopWasUserAssigned":false,"monitorWasUserAssigned":false})");
  EXPECT_EQ(testing::roundTrip(app), app);

  // Sets the optional members so that their keys appear. The search below covers just the stretch
  // from preferredMonitor to desktopWasUserAssigned, which shows that they slot in between and
  // that whole coordinates are written with a decimal, 1 as 1.0.
  app.preferredDesktop = 2;
  app.savedWindowPosition = Point{1, 2};
  app.savedWindowSize = Size{3, 4};
  // Present but empty, which must be written as [] and not dropped like an unset list.
  app.savedWindowFrames = std::vector<Rect>{};
  app.desktopWasUserAssigned = true;
  std::string text = written(app);
  EXPECT_NE(
      text.find(
          R"("preferredMonitor":"Any Monitor","preferredDesktop":2,"savedWindowPosition":[1.0,2.0],"savedWindowSize":[3.0,4.0],"savedWindowFrames":[],"desktopWasUserAssigned":true)"),
      std::string::npos)
      << text;
  EXPECT_EQ(testing::roundTrip(app), app);  // an empty frame list stays a list
}

// Each row is a text and the outcome of reading it: "ok", or a message that starts with the path
// to the offending value, x being the decoded object itself.
TEST(ApplicationInfo, ReadingRules) {
  // Ends in a comma with the object still open, so each row has to supply the remaining keys and
  // the closing brace.
  const std::string head = R"({"id":")" + kAppId + R"(","name":"A","path":"/a","isEnabled":true,)";
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"flags absent read as false",
       head + R"("customOptions":[],"windowArrangement":"none","preferredMonitor":"Any Monitor"})", "ok"},
      {"optionals null",
       head +
           R"("customOptions":[],"windowArrangement":"none","preferredMonitor":"m","preferredDesktop":null,"savedWindowFrames":null,"desktopWasUserAssigned":null})",
       "ok"},
      {"no preferredMonitor", head + R"("customOptions":[],"windowArrangement":"none"})",
       "x.preferredMonitor: required key is missing"},
      {"no customOptions", head + R"("windowArrangement":"none","preferredMonitor":"m"})",
       "x.customOptions: required key is missing"},
      {"unknown arrangement", head + R"("customOptions":[],"windowArrangement":"Left Half","preferredMonitor":"m"})",
       "x.windowArrangement: unknown value"},
      {"desktop with fraction",
       head + R"("customOptions":[],"windowArrangement":"none","preferredMonitor":"m","preferredDesktop":1.5})",
       "x.preferredDesktop: expected integer, found number with fraction"},
      {"option without isEnabled",
       head + R"("customOptions":[{"id":")" + kOptionId +
           R"(","name":"","type":"file","value":""}],"windowArrangement":"none","preferredMonitor":"m"})",
       "x.customOptions[0].isEnabled: required key is missing"},
      {"option of unknown type",
       head + R"("customOptions":[{"id":")" + kOptionId +
           R"(","name":"","type":"Folder","value":"","isEnabled":true}],"windowArrangement":"none","preferredMonitor":"m"})",
       "x.customOptions[0].type: unknown value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readError<ApplicationInfo>(c.text), c.error);
  }
  // Reuses the first row, so that row must stay the one without flags or saved frames. The loop
  // only showed that it decodes; here the missing flags come out false and the missing frame list
  // comes out unset, not empty.
  auto app = json::decodeText<ApplicationInfo>(cases[0].text);
  EXPECT_FALSE(app.desktopWasUserAssigned);
  EXPECT_FALSE(app.monitorWasUserAssigned);
  EXPECT_FALSE(app.savedWindowFrames);
}

TEST(ApplicationInfo, TerminalsThatTakeACommandGetOneStartupCommand) {
  // Adds the comparison result as 0 or 1, so it counts options by type, whatever their name or
  // enabled state.
  auto startupCommands = [](const ApplicationInfo& app) {
    int n = 0;
    for (const auto& o : app.customOptions) n += o.type == AppOptionType::terminalCommand;
    return n;
  };
  for (bool takesCommand : {true, false}) {
    SCOPED_TRACE(takesCommand);
    ApplicationInfo app;
    app.name = "Konsole";
    app.ensureStartupCommandOption(takesCommand);
    EXPECT_EQ(startupCommands(app), takesCommand ? 1 : 0);
    // A second call must change nothing: still one command for a terminal that takes one, still
    // none otherwise.
    app.ensureStartupCommandOption(takesCommand);
    EXPECT_EQ(startupCommands(app), takesCommand ? 1 : 0);
  }

  // No name is set here, yet the option appears, so the argument decides and not the application's
  // name.
  ApplicationInfo fresh;
  fresh.ensureStartupCommandOption(true);
  ASSERT_EQ(fresh.customOptions.size(), 1u);
  EXPECT_EQ(fresh.customOptions[0].name, "Startup Command");
  EXPECT_EQ(fresh.customOptions[0].value, "");
  EXPECT_TRUE(fresh.customOptions[0].isEnabled);

  // An existing command counts even when it is disabled and has another name, so no second one is
  // added next to it.
  ApplicationInfo withDisabled;
  withDisabled.customOptions = {AppOption{Uuid::random(), "Run", AppOptionType::terminalCommand, "htop", false}};
  withDisabled.ensureStartupCommandOption(true);
  EXPECT_EQ(withDisabled.customOptions.size(), 1u);
}

// The home folder is passed in, so the results don't depend on the machine running the test. It
// must match as a whole path component: /home/anna/x is not inside /home/ann and shows as plain x.
// A repeated Desktop further down is dropped, so Desktop/a/Desktop/b shows as Desktop/a/b.
TEST(DisplayTexts, FolderDisplayNames) {
  struct Case {
    const char* path;
    const char* shown;
  } cases[] = {
      {"/home/ann", "Home (~)"},
      {"/home/ann/", "Home (~)"},
      {"/home/ann/Desktop", "Desktop"},
      {"/home/ann/Desktop/Notes", "Desktop/Notes"},
      {"/home/ann/Desktop/a/Desktop/b", "Desktop/a/b"},
      {"/home/ann/Documents/Taxes/2024", "Documents/Taxes/2024"},
      {"/home/ann/Downloads", "Downloads"},
      {"/home/ann/Code/app", "Code/app"},
      {"/home/ann/Repos", "Repos"},
      {"/home/ann/Music/Live", "~/Music/Live"},
      {"/home/anna/x", "x"},
      {"/Applications", "Applications"},
      {"/Applications/Utilities", "Applications/Utilities"},
      {"/usr", "usr"},
      {"/usr/local/bin", "usr/bin"},
      {"/System/Library", "System/Library"},
      {"/Volumes/Disk/Projects/site", "Projects/site"},
      {"/Volumes/Disk/Other/site", "site"},
      {"/srv/projects/site", "site"},
      {"/tmp", "tmp"},
      {"/", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(folderDisplayName(c.path, "/home/ann"), c.shown);
  }
}

TEST(DisplayTexts, OptionValues) {
  // Runs over the enumeration itself, so a type added later is also held to showing nothing for an
  // empty value.
  for (auto type : json::allEnumValues<AppOptionType>()) EXPECT_EQ(displayValue("", type), "");
  EXPECT_EQ(displayValue("hello world", AppOptionType::textField), "hello world");
  EXPECT_EQ(displayValue("s3cr3t", AppOptionType::secretField), "s3cr3t");
  EXPECT_EQ(displayValue("/etc/hosts", AppOptionType::file), "hosts");
  // Folders keep the two-part form expected in the folder table above, whereas a file is cut to
  // its last component.
  EXPECT_EQ(displayValue("/Applications/Utilities", AppOptionType::folder), "Applications/Utilities");
  EXPECT_EQ(displayValue("slack://open", AppOptionType::deeplink), "Slack deeplink");
}

// The label is the capitalised scheme plus a detail: the query if there is one, otherwise the last
// path component with percent escapes decoded, otherwise the word deeplink. A detail of 30
// characters stays whole; one of 31 is cut to its first 25 and three dots. Text without a scheme
// stays whole at 40 characters; at 41 it keeps the first 20 and the last 15 around the dots. The
// eleven flags are 88 bytes of UTF-8 but count as 11, so they are not cut.
TEST(DisplayTexts, DeeplinkTexts) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"slack://open", "Slack deeplink"},
      {"slack://open/", "Slack deeplink"},
      {"obsidian://open?vault=notes", "Obsidian: vault=notes"},
      {"myapp://a/b", "Myapp: b"},
      {"MyApp://a/b%20c", "Myapp: b c"},
      {"x-callback-url://run?x=1", "X-Callback-Url: x=1"},  // every word of the scheme is capitalised
      {"mailto:ann@example.org", "Mailto: ann@example.org"},
      {"notion://www.notion.so/abcdefghijklmnopqrstuvwxyz01234", "Notion: abcdefghijklmnopqrstuvwxy..."},
      {"notion://www.notion.so/abcdefghijklmnopqrstuvwxyz0123", "Notion: abcdefghijklmnopqrstuvwxyz0123"},
      {"raycast://x?q=0123456789012345678901234567890", "Raycast: q=01234567890123456789012..."},
      {"raycast://x?q=0123456789012345678901234567", "Raycast: q=0123456789012345678901234567"},
      {"example.org/0123456789012345678901234567", "example.org/0123456789012345678901234567"},
      {"example.org/01234567890123456789012345678", "example.org/01234567...456789012345678"},
      {"not a url", "not a url"},
      {"", ""},
      // Counting is by user-perceived characters: each flag is one.
      {"app://x/%F0%9F%87%A9%F0%9F%87%AA%F0%9F%87%A9%F0%9F%87%AA%F0%9F%87%A9%F0%9F%87%AA%F0%9F%87%A9%F0%9F%87%AA"
       "%F0%9F%87%A9%F0%9F%87%AA%F0%9F%87%A9%F0%9F%87%AA%F0%9F%87%A9%F0%9F%87%AA%F0%9F%87%A9%F0%9F%87%AA"
       "%F0%9F%87%A9%F0%9F%87%AA%F0%9F%87%A9%F0%9F%87%AA%F0%9F%87%A9%F0%9F%87%AA",
       "App: 🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(deeplinkDisplayText(c.text), c.shown);
  }
}

}  // namespace
}  // namespace lw
