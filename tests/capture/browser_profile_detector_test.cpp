/*
 * Checks how browser profiles and their data folders are worked out from files on disk and stored
 * settings. The first tests parse and look up Firefox profiles from plain text, without touching
 * the disk. The later ones build a folder tree under a temporary root, ask the detector, and often
 * add or remove a file and ask again. The order of those writes matters, because each one is meant
 * to change, or pointedly not change, the next answer.
 */
#include "capture/browser_profile_detector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "platform/apps/process_table.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// ASSERT_TRUE returns from this helper alone, so after a failed write the calling test still runs
// on. Tests write into folders they never created and so rely on writeAtomically making the
// missing parents.
void write(const fs::path& file, std::string_view text) { ASSERT_TRUE(files::writeAtomically(file, text)); }

// Members are initialised in the order declared: the folders need the temporary directory, and the
// detector needs the settings, folders and process table. Moving detector up would hand it objects
// that don't exist yet.
struct DetectorFixture : ::testing::Test {
  files::TemporaryDirectory dir;
  files::XdgDirs folders = files::XdgDirs::underRoot(dir.path());
  std::unique_ptr<Settings> settings = Settings::inMemory();
  platform::FakeProcessTable processes;
  BrowserProfileDetector detector{*settings, folders, processes};

  fs::path home() const { return folders.home; }
  fs::path config() const { return folders.configHome; }
};

// ---- profiles.ini ----

FirefoxProfile profile(std::string name, std::string path, bool isRelative = true, bool isDefault = false) {
  // The defaults describe the plainest entry, with a relative path and no default flag, so a case
  // in the tables spells out a flag just where it matters.
  return {std::move(name), std::move(path), isRelative, isDefault};
}

// Whole vectors are compared, so the order of the profiles and both flags count as much as the
// names. In the install case, Default=p/b in the Install section matches the Path of Profile1: b
// becomes the default and a loses the flag that its own Default=1 asked for. With two Install
// sections neither is followed, and a keeps its flag.
TEST(ProfilesIni, ParsesTheCasesFirefoxWrites) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<FirefoxProfile> expected;
  };
  const std::vector<Case> cases = {
      {"LF endings", "[Profile0]\nName=a\nPath=p/a\n", {profile("a", "p/a")}},
      {"CRLF endings", "[Profile0]\r\nName=a\r\nPath=p/a\r\n", {profile("a", "p/a")}},
      {"lone CR endings", "[Profile0]\rName=a\rPath=p/a\r", {profile("a", "p/a")}},
      {"comments and a line before any section",
       "Name=stray\nPath=stray\n; comment\n# Name=b\n[Profile0]\n;Name=c\nName=a\nPath=p/a\n",
       {profile("a", "p/a")}},
      {"white space, a line without = and an empty key",
       "  [Profile0]\t\n\tName = a b \u00a0\nPath=p/a\njunk\n=x\n",
       {profile("a b", "p/a")}},
      {"a key given twice keeps the last", "[Profile0]\nName=a\nName=b\nPath=p/a\n", {profile("b", "p/a")}},
      {"one install default overrides Default=1",
       "[Install4F96D1932A9F858E]\nDefault=p/b\n[Profile0]\nName=a\nPath=p/a\nDefault=1\n"
       "[Profile1]\nName=b\nPath=p/b\n",
       {profile("a", "p/a"), profile("b", "p/b", true, true)}},
      {"two install sections fall back to the flags",
       "[Install1]\nDefault=p/b\n[Install2]\nDefault=p/a\n[Profile0]\nName=a\nPath=p/a\nDefault=1\n"
       "[Profile1]\nName=b\nPath=p/b\n",
       {profile("a", "p/a", true, true), profile("b", "p/b")}},
      {"IsRelative missing, 0 and 1",
       "[Profile0]\nName=a\nPath=p/a\n[Profile1]\nName=b\nPath=/abs/b\nIsRelative=0\n"
       "[Profile2]\nName=c\nPath=p/c\nIsRelative=1\n",
       {profile("a", "p/a"), profile("b", "/abs/b", false), profile("c", "p/c")}},
      {"an empty Name or Path is dropped, the rest keep file order",
       "[Profile0]\nName=\nPath=p/x\n[Profile1]\nName=b\nPath=p/b\n[Profile2]\nName=y\nPath=\n"
       "[Profile3]\nName=a\nPath=p/a\n",
       {profile("b", "p/b"), profile("a", "p/a")}},
      {"equal names are both kept",
       "[Profile0]\nName=a\nPath=p/1\n[Profile1]\nName=a\nPath=p/2\n",
       {profile("a", "p/1"), profile("a", "p/2")}},
      {"other sections are ignored", "[General]\nName=g\nPath=g\n[BackgroundTasksProfiles]\nName=h\nPath=h\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BrowserProfileDetector::parseProfilesIni(c.text), c.expected);
  }
}

TEST(ProfilesIni, FindsByNameThenFolderNameAndTellsTheThreeOutcomesApart) {
  using Kind = FirefoxProfileLookup::Kind;
  // The names collide on purpose: "abc.work" is the name of the fourth profile and also the folder
  // name of the first, and two profiles are both called "dup".
  LoadedFirefoxProfiles loaded{.profiles = {profile("work", "Profiles/abc.work"), profile("dup", "Profiles/one"),
                                            profile("dup", "Profiles/two"), profile("abc.work", "Profiles/zzz")},
                               .iniFolder = "/ini"};
  auto find = [&](std::string_view ref) { return BrowserProfileDetector::findFirefoxProfile(ref, loaded); };
  EXPECT_EQ(find("work"), (FirefoxProfileLookup{Kind::found, "work"}));
  // A name wins over another profile's folder name.
  EXPECT_EQ(find("abc.work"), (FirefoxProfileLookup{Kind::found, "abc.work"}));
  // No profile is named "zzz", so the last part of Profiles/zzz matches. The result carries that
  // profile's name, not the folder name that was asked for.
  EXPECT_EQ(find("zzz"), (FirefoxProfileLookup{Kind::found, "abc.work"}));
  // The folder name picks one of the two equal names, but the answer "dup" no longer tells which
  // one it was.
  EXPECT_EQ(find("two"), (FirefoxProfileLookup{Kind::found, "dup"}));
  // An empty reference is answered as not listed and matches no profile.
  EXPECT_EQ(find(""), (FirefoxProfileLookup{Kind::notListed, ""}));
  EXPECT_EQ(find("missing"), (FirefoxProfileLookup{Kind::notListed, ""}));
  // Without a list the answer differs from notListed, so a caller can tell "no such profile" from
  // "the profiles could not be read".
  EXPECT_EQ(BrowserProfileDetector::findFirefoxProfile("work", std::nullopt).kind, Kind::listUnavailable);
}

// The file order is Zeta, Profile 10, Profile 2, main. The default moves to the front and the rest
// are sorted with their numbers read as numbers; a plain text sort would put "Profile 10" before
// "Profile 2".
TEST_F(DetectorFixture, FirefoxProfilesComeFromTheFirstIniFolderDefaultFirst) {
  fs::path data = home() / ".mozilla/firefox";
  // No profile folder is created here, yet four profiles are expected: for Firefox the ini entries
  // count, not the folders they point to.
  write(data / "profiles.ini",
        "[Profile0]\nName=Zeta\nPath=z.zeta\n[Profile1]\nName=Profile 10\nPath=p10\n[Profile2]\nName=Profile 2\n"
        "Path=/elsewhere/p2\nIsRelative=0\n[Profile3]\nName=main\nPath=m.main\nDefault=1\n");
  auto detected = detector.detectProfiles(BrowserType::firefox);
  // Must be an ASSERT, since the lines below index up to 3.
  ASSERT_EQ(detected.size(), 4u);
  EXPECT_EQ(detected[0], (DetectedProfile{"main", "main", (data / "m.main").string(), true}));
  EXPECT_EQ(detected[1].name, "Profile 2");
  // IsRelative=0 leaves the path as written instead of joining it to the data folder.
  EXPECT_EQ(detected[1].path, "/elsewhere/p2");
  EXPECT_EQ(detected[2].name, "Profile 10");
  EXPECT_EQ(detected[3].id, "Zeta");
}

TEST_F(DetectorFixture, AnIniFileOnlyInTheParentFolderResolvesRelativePathsThere) {
  // The stored path points at the Profiles subfolder, one level below the ini file.
  // Path=Profiles/x.a must then be joined to ff, giving ff/Profiles/x.a; joined to the stored
  // folder it would become ff/Profiles/Profiles/x.a.
  fs::path data = dir.path() / "ff" / "Profiles";
  fs::create_directories(data);
  settings->setString("BrowserDataBasePath.firefox", data.string());
  write(dir.path() / "ff" / "profiles.ini", "[Profile0]\nName=a\nPath=Profiles/x.a\n");
  auto loaded = detector.loadFirefoxProfiles();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->iniFolder, dir.path() / "ff");
  EXPECT_THAT(detector.firefoxDetectedProfiles(),
              ElementsAre(DetectedProfile{"a", "a", (dir.path() / "ff/Profiles/x.a").string(), false}));

  // Not UTF-8 in the data folder: the parent still answers. Neither readable: the list is unavailable.
  write(data / "profiles.ini", "[Profile0]\nName=\xff\nPath=b\n");
  EXPECT_EQ(detector.loadFirefoxProfiles()->iniFolder, dir.path() / "ff");
  fs::remove(dir.path() / "ff" / "profiles.ini");
  // The undecodable file is now the one left. The loader reports that as no value, while
  // firefoxDetectedProfiles() turns the same state into an empty list.
  EXPECT_FALSE(detector.loadFirefoxProfiles());
  EXPECT_TRUE(detector.firefoxDetectedProfiles().empty());
}

// ---- data folders ----

TEST_F(DetectorFixture, FirefoxDataFolderIsTheInstallThatHoldsProfilesIni) {
  fs::path native = home() / ".mozilla/firefox";
  fs::path snap = home() / "snap/firefox/common/.mozilla/firefox";
  fs::path flatpak = home() / ".var/app/org.mozilla.firefox/.mozilla/firefox";
  // With no ini file anywhere the native folder is still the answer, although it doesn't exist
  // either.
  EXPECT_EQ(detector.baseDataPath(BrowserType::firefox), native) << "none holds one";
  // The files appear from the lowest rank to the highest: Flatpak, Snap, the folder under the
  // config home, then native. Each new file must outrank those already there, so writing them in
  // another order would prove less. An empty file is enough, because its presence decides and not
  // its content.
  write(flatpak / "profiles.ini", "");
  EXPECT_EQ(detector.baseDataPath(BrowserType::firefox), flatpak);
  write(snap / "profiles.ini", "");
  EXPECT_EQ(detector.baseDataPath(BrowserType::firefox), snap);
  write(config() / "mozilla/firefox/profiles.ini", "");
  EXPECT_EQ(detector.baseDataPath(BrowserType::firefox), config() / "mozilla/firefox") << "a new user's";
  write(native / "profiles.ini", "");
  EXPECT_EQ(detector.baseDataPath(BrowserType::firefox), native);
}

// The ranks differ from Firefox: here Flatpak beats Snap, whereas for Firefox Snap beats Flatpak.
// Hence Snap is written first, then Flatpak, then native, each taking over from the last.
TEST_F(DetectorFixture, ChromiumFamilyDataFolderIsTheInstallThatHoldsLocalState) {
  struct Case {
    const char* name;
    BrowserType type;
    fs::path native;
    fs::path flatpak;
    fs::path snap;  // empty: no Snap package
  };
  for (const auto& c : std::vector<Case>{
           {"Chromium", BrowserType::chromium, config() / "chromium",
            home() / ".var/app/org.chromium.Chromium/config/chromium", home() / "snap/chromium/common/chromium"},
           {"Chrome",
            BrowserType::chrome,
            config() / "google-chrome",
            home() / ".var/app/com.google.Chrome/config/google-chrome",
            {}},
           {"Brave", BrowserType::brave, config() / "BraveSoftware/Brave-Browser",
            home() / ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser",
            home() / "snap/brave/current/.config/BraveSoftware/Brave-Browser"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detector.baseDataPath(c.type), c.native) << "none holds one";
    if (!c.snap.empty()) {
      write(c.snap / "Local State", "{}");
      EXPECT_EQ(detector.baseDataPath(c.type), c.snap);
    }
    write(c.flatpak / "Local State", R"({"profile": {"info_cache": {"Default": {"name": "Sandboxed"}}}})");
    // The cache entry in Local State gives the name, but a profile is listed because its folder
    // exists, so both are needed.
    fs::create_directories(c.flatpak / "Default");
    EXPECT_EQ(detector.baseDataPath(c.type), c.flatpak);
    // Shows that profile detection follows the chosen install too, and not just baseDataPath().
    const auto profiles = detector.detectProfiles(c.type);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles.front().name, "Sandboxed");
    write(c.native / "Local State", "{}");
    EXPECT_EQ(detector.baseDataPath(c.type), c.native);
  }
}

TEST_F(DetectorFixture, DataFoldersFollowTheStoredPathLiterallyAndIgnoreBookmarks) {
  EXPECT_EQ(detector.baseDataPath(BrowserType::chrome), config() / "google-chrome");
  EXPECT_EQ(detector.baseDataPath(BrowserType::brave), config() / "BraveSoftware/Brave-Browser");
  EXPECT_EQ(detector.baseDataPath(BrowserType::edge), config() / "microsoft-edge");
  EXPECT_EQ(detector.baseDataPath(BrowserType::vivaldi), config() / "vivaldi");
  EXPECT_EQ(detector.baseDataPath(BrowserType::opera), config() / "opera");
  EXPECT_EQ(detector.baseDataPath(BrowserType::arc), config() / "arc");

  settings->setString("BrowserDataBasePath.chrome", "~/chrome-data");
  settings->setData("BrowserDataBaseBookmark.chrome", "bookmark bytes");
  // Starts after the settings are stored, so the single line counted below comes from the
  // baseDataPath() call.
  log::Capture logs;
  // The tilde is not expanded: the stored text becomes the path as it stands, and the stored
  // bookmark has no influence beyond one log line.
  EXPECT_EQ(detector.baseDataPath(BrowserType::chrome), fs::path("~/chrome-data"));
  EXPECT_EQ(logs.count("BrowserDataBaseBookmark.chrome"), 1u);
  EXPECT_FALSE(detector.resolveDataBookmark(BrowserType::chrome));
}

// Arc and DuckDuckGo give their fixed profile even though no folder was made for them. Opera gives
// its own only once its folder exists, and Orion gives none.
TEST_F(DetectorFixture, FixedProfilesAndTheLogLine) {
  log::Capture logs;
  EXPECT_TRUE(detector.detectProfiles(BrowserType::none).empty());
  // ElementsAre demands exactly this one line, so this check has to come before any other
  // detection adds to the capture. It also shows that no result line follows when no browser is
  // selected.
  EXPECT_THAT(logs.lines(), ElementsAre("🔍 Detecting profiles for browser: No Browser Selected"));

  EXPECT_THAT(detector.detectProfiles(BrowserType::arc),
              ElementsAre(DetectedProfile{"default", "Default Space", (config() / "arc").string(), true}));
  // A default profile is logged with " (Default)" after its name; the marker is not part of the
  // name itself.
  EXPECT_TRUE(logs.contains("✅ Found 1 profiles: [\"Default Space (Default)\"]"));
  EXPECT_THAT(detector.detectProfiles(BrowserType::duckduckgo),
              ElementsAre(DetectedProfile{"default", "Default", (config() / "duckduckgo").string(), true}));
  EXPECT_TRUE(detector.detectProfiles(BrowserType::opera).empty()) << "no Opera folder";
  fs::create_directories(config() / "opera");
  EXPECT_THAT(detector.detectProfiles(BrowserType::opera),
              ElementsAre(DetectedProfile{"default", "Default", (config() / "opera").string(), true}));
  EXPECT_TRUE(detector.detectProfiles(BrowserType::orion).empty());
}

// There are three answers: true when the folder exists in the data folder or in its "User Data"
// subfolder, false when it doesn't or the name is refused, and no value for an empty name or a
// browser outside the family. Opera gets no value even though its Default folder exists.
TEST_F(DetectorFixture, NestedUserDataPathAnswersOnlyForTheChromiumFour) {
  fs::create_directories(config() / "google-chrome/User Data/Default");
  fs::create_directories(config() / "google-chrome/Profile 1");
  fs::create_directories(config() / "opera/Default");
  // Makes "../x" lead to a real folder, config()/x, seen from google-chrome. The false expected
  // for it therefore comes from refusing the name, not from a missing folder. "User Data/Default"
  // works the same way.
  fs::create_directories(config() / "x");
  struct Case {
    const char* directory;
    BrowserType type;
    std::optional<bool> expected;
  };
  const std::vector<Case> cases = {
      {"Default", BrowserType::chrome, true},    {"Profile 1", BrowserType::chrome, true},
      {"Profile 2", BrowserType::chrome, false}, {"Default", BrowserType::brave, false},
      {"Default", BrowserType::opera, {}},       {"Default", BrowserType::firefox, {}},
      {"Default", BrowserType::orion, {}},       {"", BrowserType::chrome, {}},
      {"../x", BrowserType::chrome, false},      {"..", BrowserType::chrome, false},
      {".", BrowserType::chrome, false},         {"User Data/Default", BrowserType::chrome, false},
      {"/etc", BrowserType::chrome, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    // An optional without a value is not equal to false, so the comparison keeps "no answer" and
    // "no such folder" apart.
    EXPECT_EQ(detector.nestedUserDataPath(c.directory, c.type), c.expected);
  }
  log::Capture logs;
  EXPECT_EQ(detector.nestedUserDataPath("../x", BrowserType::chrome), false);
  // A refused name leaves exactly one line in the log.
  EXPECT_EQ(logs.lines().size(), 1u);
}

// ---- Chromium family ----

TEST_F(DetectorFixture, ChromiumProfilesAreDefaultFirstThenInNumericOrder) {
  fs::path data = config() / "google-chrome";
  // Of these, Default and the names made of "Profile" and a number are accepted. "System Profile",
  // a bare "Profile" and the hidden ".Profile 3" must not show up.
  for (const char* folder : {"Profile 10", "System Profile", "Default", "Profile", "Profile 2", ".Profile 3"})
    fs::create_directories(data / folder);
  // The name fits the pattern, so this checks that a plain file is not taken for a profile folder.
  write(data / "Profile 9", "a file, not a folder");
  // Each entry takes another route to its name. Profile 2 has one here: "Work". Default has an
  // entry without a name, and Profile 10 has text where an object belongs, so both go on to their
  // Preferences. The odd entry doesn't spoil the good one.
  write(data / "Local State",
        R"({"profile":{"info_cache":{"Profile 2":{"name":"Work"},"Default":{"other":1},"Profile 10":"odd"}}})");
  // "Your Chrome" is not accepted as a name, so Default ends up with its folder name.
  write(data / "Default/Preferences", R"({"profile":{"name":"Your Chrome"}})");
  write(data / "Profile 10/Preferences", R"({"profile":{"name":"Side"}})");

  auto profiles = detector.detectProfiles(BrowserType::chrome);
  EXPECT_THAT(profiles, ElementsAre(DetectedProfile{"Default", "Default", (data / "Default").string(), true},
                                    DetectedProfile{"Profile 2", "Work", (data / "Profile 2").string(), false},
                                    DetectedProfile{"Profile 10", "Side", (data / "Profile 10").string(), false}));
}

// Nothing at the base looks like a profile, so detection moves on to "User Data" and must take
// names from there as well. The broken Local State is logged and passed over: Profile 1 gets
// "Travel" from its Preferences, and Default, which has none, its folder name.
TEST_F(DetectorFixture, ChromiumProfilesUnderUserDataAndTheirFallbacks) {
  fs::path data = config() / "microsoft-edge";
  fs::path nested = data / "User Data";
  fs::create_directories(nested / "Default");
  fs::create_directories(nested / "Profile 1");
  write(nested / "Local State", "not json");
  write(nested / "Profile 1/Preferences", R"({"profile":{"name":"Travel"}})");
  // A readable file at the base, where no profile folder lies. Its name would surface if Local
  // State were read from a different folder than the profiles.
  write(data / "Local State", R"({"profile":{"info_cache":{"Default":{"name":"Wrong place"}}}})");

  log::Capture logs;
  auto profiles = detector.detectProfiles(BrowserType::edge);
  EXPECT_THAT(profiles, ElementsAre(DetectedProfile{"Default", "Default", (nested / "Default").string(), true},
                                    DetectedProfile{"Profile 1", "Travel", (nested / "Profile 1").string(), false}));
  EXPECT_TRUE(logs.contains("ℹ️ No profiles at base, trying nested path: " + nested.string()));
  EXPECT_TRUE(logs.contains("Error reading Local State file: "));

  fs::remove_all(nested / "Default");
  fs::remove_all(nested / "Profile 1");
  // Without this, a message from the first detection could satisfy the check below.
  logs.clear();
  // The Local State at the base still lists Default, but an entry without a folder makes no
  // profile.
  EXPECT_TRUE(detector.detectProfiles(BrowserType::edge).empty());
  EXPECT_TRUE(logs.contains("❌ No profile directories found at: " + nested.string()));
}

// The names are returned as stored, in order and without a look at the disk: no profile folder
// exists here at all. Orion has the same file and still gives nothing, because its type is outside
// the Chromium family.
TEST_F(DetectorFixture, LastActiveProfilesKeepTheFileOrder) {
  const char* state = R"({"profile":{"last_active_profiles":["Profile 3","Default","Gone"]}})";
  write(config() / "vivaldi/Local State", state);
  write(config() / "orion/Local State", state);
  EXPECT_THAT(detector.lastActiveChromiumProfiles(BrowserType::vivaldi), ElementsAre("Profile 3", "Default", "Gone"));
  EXPECT_TRUE(detector.lastActiveChromiumProfiles(BrowserType::orion).empty());
  // One element that isn't text empties the whole list; "Default" is not rescued from it.
  write(config() / "vivaldi/Local State", R"({"profile":{"last_active_profiles":["Default",3]}})");
  EXPECT_TRUE(detector.lastActiveChromiumProfiles(BrowserType::vivaldi).empty());
  EXPECT_TRUE(detector.lastActiveChromiumProfiles(BrowserType::chrome).empty()) << "no file";
}

// ---- Safari ----

TEST_F(DetectorFixture, SafariProfilesComeFromTheFirstSourceThatHasAny) {
  // Manual profiles come first, then window groups, then one built-in "Personal (Default)". A
  // source with no entries, or with one incomplete entry, is passed over as a whole. Profiles made
  // from groups share this path, and the group whose id is "default" becomes the default.
  const std::string path = (config() / "safari").string();
  const std::string twoGroups =
      R"([{"id":"default","name":"Home","urls":["https://a"]},{"id":"w","name":"Work","urls":[]}])";
  struct Case {
    const char* name;
    // No value means the key is not stored, which is a different case from a stored "[]".
    std::optional<std::string> manual;
    std::optional<std::string> groups;
    std::vector<DetectedProfile> expected;
  };
  // The manual profiles keep their stored order, so b stays ahead of the default a. A group must
  // have urls, though they may be empty and don't appear in the result.
  const std::vector<Case> cases = {
      {"two complete manual profiles win over groups",
       R"([{"id":"b","name":"B","path":"/b","isDefault":false},{"id":"a","name":"A","path":"/a","isDefault":true}])",
       twoGroups,
       {{"b", "B", "/b", false}, {"a", "A", "/a", true}}},
      {"a manual entry without isDefault counts as none",
       R"([{"id":"b","name":"B","path":"/b"}])",
       twoGroups,
       {{"default", "Home", path, true}, {"w", "Work", path, false}}},
      {"an empty manual array falls through",
       "[]",
       twoGroups,
       {{"default", "Home", path, true}, {"w", "Work", path, false}}},
      {"a group without urls spoils the list",
       std::nullopt,
       R"([{"id":"default","name":"Home"}])",
       {{"default", "Personal (Default)", path, true}}},
      {"nothing stored", std::nullopt, std::nullopt, {{"default", "Personal (Default)", path, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings are shared by all the cases, so both keys are removed first; otherwise the last
    // case would still find the groups of an earlier one.
    settings->remove("ManualSafariProfiles");
    settings->remove("SafariWindowGroups");
    if (c.manual) settings->setData("ManualSafariProfiles", *c.manual);
    if (c.groups) settings->setData("SafariWindowGroups", *c.groups);
    EXPECT_EQ(detector.detectProfiles(BrowserType::safari), c.expected);
  }
}

TEST(DetectedProfileJson, EveryKeyIsRequired) {
  DetectedProfile p{"Default", "Me", "/p", true};
  EXPECT_EQ(json::decode<DetectedProfile>(p.toJson()), p);
  for (const char* key : {"id", "name", "path", "isDefault"}) {
    // Encoded afresh on each round, so exactly one key is missing at a time.
    auto j = p.toJson();
    j.erase(key);
    EXPECT_THROW(json::decode<DetectedProfile>(j), json::DecodingError) << key;
  }
  auto wrongType = p.toJson();
  // Text in place of a boolean is an error and is not converted.
  wrongType["isDefault"] = "yes";
  EXPECT_THROW(json::decode<DetectedProfile>(wrongType), json::DecodingError);
}

}  // namespace
}  // namespace lw
