// The launcher index file and its exporter, on virtual time and a temporary data folder.

#include "integrations/launcher_index_writer.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "base/executor.h"
#include "base/files.h"
#include "base/settings.h"
#include "integrations/workspace_desktop_entries.h"
#include "model/browser_profile.h"
#include "support/process.h"
#include "support/store_service_fakes.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// Dereferenced without a check, so the text must be a valid UUID. Lower case is accepted here,
// while the exported index shows upper case.
Uuid id(const char* text) { return *Uuid::parse(text); }

QuickLink link(const char* uuid, std::string name, std::string url) {
  QuickLink l;
  l.id = id(uuid);
  l.name = std::move(name);
  l.url = std::move(url);
  return l;
}

// Two workspaces chosen to reach the branches of the index: the first is full, the second has no
// browser, no applications and no visible link. The golden text below mirrors them, so the two
// have to be changed together.
std::vector<BrowserProfile> sampleProfiles() {
  BrowserProfile work;
  work.id = id("a1b2c3d4-0000-4000-8000-000000000001");
  work.name = "Work";
  work.iconSymbol = "briefcase";
  work.profileColor = ProfileColor::teal;
  BrowserGroup first, second;
  first.browserType = BrowserType::firefox;
  second.browserType = BrowserType::chrome;
  // The index names a single browser per workspace, taken from the first group: Firefox, not
  // Chrome.
  work.browsers = {first, second};
  ApplicationInfo on, off;
  off.isEnabled = false;
  // Two enabled entries and one disabled give an appCount of 2.
  work.applications = {on, off, on};
  auto preset = link("00000000-0000-4000-8000-00000000000A", "Standup", "slack://channel?team=T1&id=C2");
  preset.appIdentity = "com.tinyspeck.slackmacgap";
  preset.presetActionId = "open-channel";
  // An action id the preset does not know still counts as a preset link with an application path,
  // but it gets no badge label.
  auto unknownAction = link("00000000-0000-4000-8000-00000000000B", "Odd", "slack://x");
  unknownAction.appIdentity = "com.tinyspeck.slackmacgap";
  unknownAction.presetActionId = "no-such-action";
  // Used in both workspaces. It must not appear in either list, which leaves the second one empty.
  auto disabled = link("00000000-0000-4000-8000-00000000000C", "Hidden", "https://example.com");
  disabled.isEnabled = false;
  work.quickLinks = {preset, unknownAction, disabled,
                     link("00000000-0000-4000-8000-00000000000D", "Docs", "https://example.com/a/b")};

  BrowserProfile empty;
  empty.id = id("a1b2c3d4-0000-4000-8000-000000000002");
  // The quotes have to be escaped in JSON, while the emoji icon below passes through unchanged.
  empty.name = "Quiet \"one\"";
  empty.iconSymbol = "🌙";
  empty.profileColor = ProfileColor::brown;
  empty.quickLinks = {disabled};
  return {work, empty};
}

// Compared byte for byte, so key order, two-space indentation and the final newline are all part
// of the format. Keys are sorted, and a value that does not apply, such as appPath or badgeLabel,
// is left out instead of being written as null. The time is the fake clock's start.
constexpr const char* kGolden = R"({
  "appVersion": "1.2.3",
  "exportedAt": "2026-01-01T00:00:00Z",
  "profiles": [
    {
      "appCount": 2,
      "browserType": "Firefox",
      "color": "#30B0C7",
      "icon": "briefcase",
      "id": "A1B2C3D4-0000-4000-8000-000000000001",
      "name": "Work",
      "quickLinks": [
        {
          "appPath": "/usr/share/applications/slack.desktop",
          "badgeLabel": "Channel",
          "id": "00000000-0000-4000-8000-00000000000A",
          "isPreset": true,
          "title": "Standup",
          "url": "slack://channel?team=T1&id=C2"
        },
        {
          "appPath": "/usr/share/applications/slack.desktop",
          "id": "00000000-0000-4000-8000-00000000000B",
          "isPreset": true,
          "title": "Odd",
          "url": "slack://x"
        },
        {
          "id": "00000000-0000-4000-8000-00000000000D",
          "isPreset": false,
          "title": "Docs",
          "url": "https://example.com/a/b"
        }
      ]
    },
    {
      "appCount": 0,
      "browserType": "No Browser Selected",
      "color": "#A2845E",
      "icon": "🌙",
      "id": "A1B2C3D4-0000-4000-8000-000000000002",
      "name": "Quiet \"one\"",
      "quickLinks": []
    }
  ],
  "schemaVersion": 2
}
)";

// Runs the exporter against temporary folders, in-memory settings and a fake clock. The exporter
// is declared last because make() uses the members before it. Calling make() again gives a writer
// with no memory of its own over the same settings, which stands for a restart.
struct ExporterTest : ::testing::Test {
  files::TemporaryDirectory dir;
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  testing::RecordingAnalytics analytics;
  // Apart from the data folder, which one test moves away.
  files::TemporaryDirectory dataHome;
  fs::path applications = dataHome.path() / "applications";
  // Read through a callback on each use, so a test can change it after the exporter exists.
  bool workspacesLoaded = true;
  std::unique_ptr<LauncherIndexWriter> exporter = make();

  std::unique_ptr<LauncherIndexWriter> make() {
    return std::make_unique<LauncherIndexWriter>(LauncherIndexWriter::Dependencies{
        .settings = *settings,
        .clock = clock,
        .main = main,
        .analytics = analytics,
        .appDataDirectory = dir.path(),
        .applicationPath = [](const std::string& appIdentity) -> std::optional<std::string> {
          if (appIdentity == "com.tinyspeck.slackmacgap") return "/usr/share/applications/slack.desktop";
          return std::nullopt;
        },
        .appVersion = "1.2.3",
        .desktopEntries = {applications, "/opt/Larch Wise/bin/larchwise",
                           [this](const std::string& symbol) -> std::optional<fs::path> {
                             // Only the path is returned; no icon file is created. Other symbols
                             // have no icon, which leads to the general application icon.
                             if (symbol == "briefcase") return dir.path() / "icons/briefcase.svg";
                             return std::nullopt;
                           }},
        .workspacesLoaded = [this] { return workspacesLoaded; },
    });
  }
  // The error code keeps a missing folder from throwing and yields an empty list, needed before
  // the first export has created it. Sorting is needed because directory order is unspecified.
  std::vector<std::string> entryNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(applications, ec)) names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path file() const { return dir.path() / "raycast-index.json"; }
  std::string contents() const { return files::readWholeFile(file()).value(); }
  // The settings start empty, which leaves the integration off. A test that expects output has to
  // call this first.
  void enable() { settings->setBool(LauncherIndexWriter::enabledKey, true); }
};

TEST_F(ExporterTest, WritesTheGoldenIndexPrivately) {
  enable();
  EXPECT_TRUE(exporter->exportIndex(sampleProfiles(), false));
  EXPECT_EQ(contents(), kGolden);
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  // Only the owner may read or write the index. The mask drops the file type bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].name, "raycast_index_exported");
  EXPECT_EQ(
      analytics.events[0].properties,
      (AnalyticsProperties{{"success", true}, {"trigger", std::string("auto")}, {"profile_count", std::int64_t{2}}}));
  // The hash is kept in the settings as well as in memory, so that a new writer can compare with
  // it.
  EXPECT_EQ(settings->string(LauncherIndexWriter::lastHashKey), exporter->lastHash());
}

// Even without workspaces the result is a complete document, with "profiles" as an empty array.
TEST_F(ExporterTest, EmptyListStillCarriesVersionTimeAndSchema) {
  auto index = exporter->buildIndex({});
  EXPECT_EQ(index.encoded(),
            "{\n  \"appVersion\": \"1.2.3\",\n  \"exportedAt\": \"2026-01-01T00:00:00Z\",\n  \"profiles\": [],\n"
            "  \"schemaVersion\": 2\n}\n");
}

// Forcing an export skips the comparison with the last one but not the integration switch. A
// refused export sends no event either.
TEST_F(ExporterTest, GateHoldsEvenForForcedExports) {
  EXPECT_FALSE(exporter->exportIndex(sampleProfiles(), true));
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_TRUE(analytics.events.empty());
}

TEST_F(ExporterTest, UnchangedListLaterWritesNothingButForcedWritesAnyway) {
  enable();
  ASSERT_TRUE(exporter->exportIndex(sampleProfiles(), false));
  // Moves the export time without touching the workspaces. The time must stay out of the hash, or
  // each export would look changed.
  clock.advance(Seconds(5));
  EXPECT_FALSE(exporter->exportIndex(sampleProfiles(), false));
  EXPECT_NE(contents().find("2026-01-01T00:00:00Z"), std::string::npos);
  EXPECT_EQ(analytics.events.size(), 1u);

  EXPECT_TRUE(exporter->exportIndex(sampleProfiles(), true));
  // The new time proves that the file was really rewritten from the same list.
  EXPECT_NE(contents().find("2026-01-01T00:00:05Z"), std::string::npos);
  EXPECT_EQ(std::get<std::string>(analytics.events.back().properties.at("trigger")), "force");

  // The stored hash survives a restart.
  exporter = make();
  EXPECT_FALSE(exporter->exportIndex(sampleProfiles(), false));
  auto changed = sampleProfiles();
  changed[0].name = "Work!";
  EXPECT_TRUE(exporter->exportIndex(changed, false));
}

// Changes arrive at 0, 0.5 and 1.0 seconds, and each restarts a one-second wait. Without the
// restart the first would export at 1.0.
TEST_F(ExporterTest, BurstOfChangesGivesOneExportOfTheLastList) {
  enable();
  auto list = sampleProfiles();
  for (const char* name : {"A", "B", "C"}) {
    list[0].name = name;
    exporter->profilesChanged(list);
    main.advanceBy(Seconds(0.5));
  }
  // The clock is at 1.5, half a second after the last change.
  EXPECT_FALSE(fs::exists(file()));
  // At 2.0 the wait is over, and one export carries the last name, "C".
  main.advanceBy(Seconds(0.5));
  EXPECT_EQ(analytics.events.size(), 1u);
  EXPECT_NE(contents().find("\"name\": \"C\""), std::string::npos);
}

TEST_F(ExporterTest, FailedWriteKeepsTheHashAndTheNextExportWritesAgain) {
  enable();
  ASSERT_TRUE(exporter->exportIndex(sampleProfiles(), false));
  auto before = exporter->lastHash();
  auto changed = sampleProfiles();
  changed.pop_back();
  // The folder is never created here.
  auto folder = dir.path();
  // With its folder gone the index cannot be written. The folder is put back right after, for the
  // next export and for the cleanup of the temporary directory.
  fs::rename(folder, folder.string() + ".away");
  EXPECT_FALSE(exporter->exportIndex(changed, false));
  fs::rename(folder.string() + ".away", folder);
  // Had the new hash been stored despite the failure, the next export of this list would be taken
  // for unchanged and skipped.
  EXPECT_EQ(exporter->lastHash(), before);
  // A failed export reports a reason in place of the profile count.
  EXPECT_EQ(analytics.events.back().properties,
            (AnalyticsProperties{
                {"success", false}, {"trigger", std::string("auto")}, {"reason", std::string("write_failed")}}));
  EXPECT_TRUE(exporter->exportIndex(changed, false));
}

TEST_F(ExporterTest, TextThatIsNotUtf8FailsToEncode) {
  enable();
  auto list = sampleProfiles();
  // The byte 0xFF never occurs in UTF-8. Encoding fails before a file is created, and the event
  // tells this apart from a failed write.
  list[0].name = "bad \xff";
  EXPECT_FALSE(exporter->exportIndex(list, true));
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(std::get<std::string>(analytics.events.back().properties.at("reason")), "encode_failed");
}

TEST_F(ExporterTest, DeleteWithoutAFileForgetsTheHash) {
  enable();
  ASSERT_TRUE(exporter->exportIndex(sampleProfiles(), false));
  exporter->deleteIndex();
  EXPECT_FALSE(fs::exists(file()));
  // The second call finds no file and must still leave the hash cleared, both in memory and in the
  // settings. With a hash left over, the export at the end would write nothing.
  exporter->deleteIndex();
  EXPECT_FALSE(exporter->lastHash());
  EXPECT_FALSE(settings->contains(LauncherIndexWriter::lastHashKey));
  EXPECT_TRUE(exporter->exportIndex(sampleProfiles(), false));
}

// Samples three colours; teal and brown are covered by the golden text.
TEST(LauncherIndexColours, EveryColourHasItsText) {
  EXPECT_EQ(LauncherIndexWriter::hexColor(ProfileColor::blue), "#007AFF");
  EXPECT_EQ(LauncherIndexWriter::hexColor(ProfileColor::pink), "#FF2D55");
  EXPECT_EQ(LauncherIndexWriter::hexColor(ProfileColor::cyan), "#32ADE6");
}

}  // namespace
}  // namespace lw

namespace lw {
namespace {

// desktop-file-validate's verdict on a file: empty when it finds nothing to say.
std::string validatorComplaints(const fs::path& file, const fs::path& scratch) {
  // The log goes to a separate folder, so it is not counted among the launcher entries.
  const fs::path out = scratch / "validate.log";
  // Both paths are passed as arguments, not pasted into the script, so spaces in them do no harm.
  // With exec the shell is replaced by the validator, and the wait and exit code then apply to the
  // validator itself.
  testing::ChildProcess validator(
      {"/bin/sh", "-c", "exec desktop-file-validate \"$0\" >\"$1\" 2>&1", file.string(), out.string()});
  if (!validator.waitForExit(std::chrono::seconds(20))) return "desktop-file-validate did not finish";
  auto read = files::readWholeFile(out);
  std::string said = read ? read.value() : std::string();
  // A failure without any text must still give a non-empty answer, because the caller takes an
  // empty one as success.
  if (validator.exitCode() != 0 && said.empty()) said = "exit " + std::to_string(validator.exitCode().value_or(-1));
  return said;
}

// One long sequence: each stage starts from the files and settings left by the stage before, so
// the order matters.
TEST_F(ExporterTest, LauncherEntriesFollowTheWorkspacesAndTheSwitchAndPassTheValidator) {
  exporter->exportIndex(sampleProfiles(), true);
  EXPECT_TRUE(entryNames().empty()) << "nothing while the integration is off";

  enable();
  auto list = sampleProfiles();
  ASSERT_TRUE(exporter->exportIndex(list, false));
  // File names carry the id in upper case, so they stay the same when a workspace is renamed.
  const std::string work = "larchwise-workspace-A1B2C3D4-0000-4000-8000-000000000001.desktop";
  const std::string quiet = "larchwise-workspace-A1B2C3D4-0000-4000-8000-000000000002.desktop";
  EXPECT_EQ(entryNames(), (std::vector<std::string>{work, quiet}));
  const std::string text = files::readWholeFile(applications / work).value();
  EXPECT_NE(text.find("\nName=Work\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=" + (dir.path() / "icons/briefcase.svg").string() + "\n"), std::string::npos) << text;
  // The program path contains a space and the address a "?", so both arguments have to be quoted
  // in the Exec line.
  EXPECT_NE(text.find("\nExec=\"/opt/Larch Wise/bin/larchwise\" "
                      "\"larchwise://activate?id=A1B2C3D4-0000-4000-8000-000000000001\"\n"),
            std::string::npos)
      << text;
  const std::string other = files::readWholeFile(applications / quiet).value();
  EXPECT_NE(other.find("\nIcon=larchwise\n"), std::string::npos) << "an emoji has no icon file";
  // Private to the user, also an entry an older version left open to others.
  const auto others = fs::perms::group_all | fs::perms::others_all;
  EXPECT_EQ(fs::status(applications / work).permissions() & others, fs::perms::none);
  fs::permissions(applications / quiet, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  // The list is unchanged, so the index is not due for writing, but the entries are still brought
  // into line, permissions included.
  exporter->exportIndex(list, false);
  EXPECT_EQ(fs::status(applications / quiet).permissions() & others, fs::perms::none);
  if (fs::exists("/usr/bin/desktop-file-validate")) {
    // The log goes to the data folder, apart from the applications folder being checked.
    for (const auto& name : {work, quiet}) EXPECT_EQ(validatorComplaints(applications / name, dir.path()), "") << name;
  } else {
    ADD_FAILURE() << "desktop-file-validate is missing (scripts/bootstrap installs desktop-file-utils)";
  }

  // A rename rewrites the entry, a removed workspace loses its own, even when the index is unchanged.
  list[0].name = "Work\nlate";
  // Removes the second workspace together with the rename, so one delayed export has to handle
  // both.
  list.pop_back();
  exporter->profilesChanged(list);
  main.advanceBy(Seconds(1.0));
  EXPECT_EQ(entryNames(), (std::vector<std::string>{work}));
  // The line break is written as a backslash and an "n". A real one would end the Name line and
  // start a new line in the entry.
  EXPECT_NE(files::readWholeFile(applications / work).value().find("\nName=Work\\nlate\n"), std::string::npos);
  fs::remove(applications / work);
  EXPECT_FALSE(exporter->exportIndex(list, false)) << "the index itself is unchanged";
  EXPECT_EQ(entryNames(), (std::vector<std::string>{work})) << "a lost entry comes back";

  // While the workspaces failed to load the store is empty: nothing is taken from that.
  workspacesLoaded = false;
  const std::string index = contents();
  // Both ways in are tried with an empty list, first the delayed export and then a forced one.
  // Neither may delete the entry or replace the index.
  exporter->profilesChanged({});
  main.advanceBy(Seconds(1.0));
  EXPECT_FALSE(exporter->exportIndex({}, true));
  EXPECT_EQ(entryNames(), (std::vector<std::string>{work}));
  EXPECT_EQ(contents(), index);
  workspacesLoaded = true;

  // Switching the integration off takes every entry away, and leaves other desktop entries alone.
  ASSERT_TRUE(files::writeAtomically(applications / "someone-else.desktop", "[Desktop Entry]\n"));
  exporter->deleteIndex();
  // The foreign file is the only one left, so removal does not simply empty the folder.
  EXPECT_EQ(entryNames(), (std::vector<std::string>{"someone-else.desktop"}));
}

}  // namespace
}  // namespace lw
