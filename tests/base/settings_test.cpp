/*
 * Exercises a key-value store that answers from stored values first and registered defaults
 * second, over memory or a JSON file. The file tests write through one instance and read through a
 * new one, which shows what really reached the disk. They also hold the store to two rules: a file
 * it cannot read is never overwritten, and a value the file cannot hold is refused before it is
 * stored.
 */
#include "base/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "base/files.h"
#include "base/json.h"

namespace lw {
namespace {

TEST(Settings, DefaultsAnswerUntilAValueIsStored) {
  auto s = Settings::inMemory();
  s->registerDefaults(json::Json::parse(R"({"gap":4,"enabled":true})"));
  EXPECT_EQ(s->integer("gap"), 4);
  EXPECT_TRUE(s->boolValue("enabled"));
  // A default answers reads but does not count as stored.
  EXPECT_FALSE(s->contains("gap"));
  s->setInteger("gap", 10);
  EXPECT_EQ(s->integer("gap"), 10);
  // Drops only the stored 10, so the default 4 shows through again.
  s->remove("gap");
  EXPECT_EQ(s->integer("gap"), 4);
  EXPECT_FALSE(s->boolValue("missing"));
  EXPECT_EQ(s->string("missing"), std::nullopt);
}

TEST(Settings, TypedValuesConvertLikeUserDefaults) {
  auto s = Settings::inMemory();
  s->setString("n", "12");
  s->setBool("b", true);
  s->setDouble("d", 2.75);
  s->setStringArray("list", {"a", "b"});
  s->setData("raw", std::string("\0\x01\xff", 3));
  s->setJson("nested", json::Json::parse(R"({"k":[1,2]})"));
  EXPECT_EQ(s->integer("n"), 12);
  EXPECT_EQ(s->integer("b"), 1);
  // The fraction is cut off: 2.75 reads as 2, not 3.
  EXPECT_EQ(s->integer("d"), 2);
  EXPECT_DOUBLE_EQ(s->doubleValue("d"), 2.75);
  EXPECT_EQ(s->stringArray("list"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(s->data("raw"), std::string("\0\x01\xff", 3));
  EXPECT_EQ(s->object("nested")->at("k").size(), 2u);
  // A single string is not turned into a list of one.
  EXPECT_EQ(s->stringArray("n"), std::nullopt);
  // Numbers an integer cannot hold read as none.
  for (double huge : {1e308, -1e308, 9.3e18}) {
    s->setDouble("huge", huge);
    EXPECT_EQ(s->integer("huge"), 0) << huge;
  }
  // Too large even for a double, so the text route needs its own way to 0.
  s->setString("huge", "1e999");
  EXPECT_EQ(s->integer("huge"), 0);
}

TEST(Settings, ObserversHearRealChangesOnly) {
  auto s = Settings::inMemory();
  s->registerDefaults(json::Json::parse(R"({"mode":1})"));
  int modeChanges = 0, allChanges = 0;
  auto sub = s->observe("mode", [&](const std::string&) { ++modeChanges; });
  auto all = s->observeAll([&](const std::string&) { ++allChanges; });
  s->setInteger("mode", 1);  // equals the default: no change
  EXPECT_EQ(modeChanges, 0);
  s->setInteger("mode", 2);
  s->setInteger("mode", 2);
  s->setInteger("other", 5);
  EXPECT_EQ(modeChanges, 1);
  // The two changes are mode from 1 to 2 and the new key "other"; storing 2 a second time is
  // silent.
  EXPECT_EQ(allChanges, 2);
  s->remove("mode");  // back to the default 1
  EXPECT_EQ(modeChanges, 2);
  sub.cancel();
  s->setInteger("mode", 3);
  EXPECT_EQ(modeChanges, 2);
}

TEST(Settings, FileBackendPersistsAcrossInstancesWithPrivateMode) {
  files::TemporaryDirectory dir;
  auto path = Settings::defaultFile(dir.path() / "config");
  EXPECT_EQ(path, dir.path() / "config/larchwise/defaults.json");
  {
    // The folders above the path do not exist yet, and nothing here asks for a save: the setters
    // alone must create them and write the file.
    Settings s(std::make_unique<JsonFileSettingsBackend>(path));
    s.setString("SelectedProfileId", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    s.setBool("CloudKitSyncEnabled", true);
  }
  Settings again(std::make_unique<JsonFileSettingsBackend>(path));
  EXPECT_EQ(again.string("SelectedProfileId"), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_TRUE(again.boolValue("CloudKitSyncEnabled"));
  // Exactly read and write for the owner; the mask keeps only the permission bits for owner, group
  // and others.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(Settings, AFileThatCannotBeUsedIsSetAsideUnderAFreeNameAndNeverOverwritten) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  } cases[] = {
      {"not JSON", [](auto& p) { ASSERT_TRUE(files::writeAtomically(p, "{not json")); }},
      {"number out of range", [](auto& p) { ASSERT_TRUE(files::writeAtomically(p, R"({"x":1e999})")); }},
      {"nested too deep",
       [](auto& p) {
         // Well-formed JSON, refused only because its 300 nested arrays go too deep.
         ASSERT_TRUE(files::writeAtomically(p, "{\"x\":" + std::string(300, '[') + std::string(300, ']') + "}"));
       }},
      {"not a regular file", [](auto& p) { std::filesystem::create_directory(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files::TemporaryDirectory dir;
    auto path = dir.path() / "defaults.json";
    // A copy set aside by an earlier start must survive.
    ASSERT_TRUE(files::writeAtomically(dir.path() / "defaults.json.unreadable", "earlier"));
    c.make(path);
    // Type and bytes are noted before the backend opens the path, because afterwards they can be
    // found only under the new name.
    auto before = std::filesystem::status(path).type();
    std::string bytes = std::filesystem::is_regular_file(path) ? files::readWholeFile(path).value() : "";
    Settings s(std::make_unique<JsonFileSettingsBackend>(path));
    s.setBool("x", true);
    EXPECT_EQ(files::readWholeFile(dir.path() / "defaults.json.unreadable").value(), "earlier");
    // The plain ".unreadable" name is taken by the earlier copy, so numbering goes on with 2.
    auto aside = dir.path() / "defaults.json.unreadable-2";
    EXPECT_EQ(std::filesystem::status(aside).type(), before);
    // The directory case has no bytes to compare; its type was checked above.
    if (!bytes.empty()) {
      EXPECT_EQ(files::readWholeFile(aside).value(), bytes);
    }
    // A fresh instance finds x, so a usable new file has taken the place of the one set aside.
    EXPECT_TRUE(Settings(std::make_unique<JsonFileSettingsBackend>(path)).boolValue("x"));
  }
}

TEST(Settings, AFileThatCannotBeSetAsideIsNeverWrittenOver) {
  files::TemporaryDirectory dir;
  auto folder = dir.path() / "config";
  ASSERT_TRUE(files::writeAtomically(folder / "defaults.json", "{damaged"));
  // Every name the copy could take is taken.
  ASSERT_TRUE(files::writeAtomically(folder / "defaults.json.unreadable", "1"));
  // With the plain name and the numbers 2 to 1000, a thousand names are occupied. The backend must
  // then give up on moving the file and leave it as it is.
  for (int n = 2; n <= 1000; ++n)
    ASSERT_TRUE(files::writeAtomically(folder / ("defaults.json.unreadable-" + std::to_string(n)), "1"));
  Settings s(std::make_unique<JsonFileSettingsBackend>(folder / "defaults.json"));
  s.setBool("x", true);
  EXPECT_EQ(files::readWholeFile(folder / "defaults.json").value(), "{damaged");
  EXPECT_TRUE(s.boolValue("x")) << "the session still works from memory";
}

TEST(Settings, AValueTheFileCannotHoldIsRefusedAndTheStoreStaysWritable) {
  files::TemporaryDirectory dir;
  auto path = dir.path() / "defaults.json";
  Settings s(std::make_unique<JsonFileSettingsBackend>(path));
  json::Json deep = json::Json::array();
  // Each turn wraps the array in another one, giving 301 levels in the end.
  for (int i = 0; i < 300; ++i) deep = json::Json::array({deep});
  // A lone E9 byte is "é" in Latin-1 but an unfinished sequence in UTF-8, which JSON text
  // requires.
  EXPECT_THROW(s.setString("LastFolder", "/home/ann/caf\xe9"), std::invalid_argument);
  EXPECT_THROW(s.setStringArray("Folders", {"ok", "caf\xe9"}), std::invalid_argument);
  EXPECT_THROW(s.setJson("Deep", deep), std::invalid_argument);
  // Keys go into the file as well, so they are held to the same rule as values.
  EXPECT_THROW(s.setBool("caf\xe9", true), std::invalid_argument);
  try {
    s.setStringArray("Folders", {"ok", "caf\xe9"});
  } catch (const std::invalid_argument& e) {
    // The message names the key and the zero-based index of the bad element: [1] is the second
    // one.
    EXPECT_NE(std::string(e.what()).find("Folders[1]: text is not valid UTF-8"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(s.contains("LastFolder"));
  s.setString("Name", "Café");
  // A later good value reaches the disk, so the refused ones left nothing behind that would block
  // writing.
  EXPECT_EQ(Settings(std::make_unique<JsonFileSettingsBackend>(path)).string("Name"), "Café");
}

TEST(Settings, DatesRoundTripAndOtherValuesAreNoDate) {
  auto s = Settings::inMemory();
  s->setDate("firstLaunchDate", Date::fromReferenceSeconds(800000000.5));
  EXPECT_EQ(s->date("firstLaunchDate"), Date::fromReferenceSeconds(800000000.5));
  // The same count of seconds stored as a plain number is not taken for a date, and neither is
  // date-like text: only setDate makes one.
  s->setDouble("number", 800000000.0);
  s->setString("text", "2026-01-01T00:00:00Z");
  EXPECT_FALSE(s->date("number"));
  EXPECT_FALSE(s->date("text"));
  EXPECT_FALSE(s->date("absent"));
}

}  // namespace
}  // namespace lw
