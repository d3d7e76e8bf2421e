/*
 * Checks that the lister built on a BrowserProfileDetector passes on the detector's profile
 * records with their content and order intact. Chrome and Firefox profile folders are written into
 * a temporary home, then both objects are asked and their answers compared.
 */
#include "launch/simple_profile_detector.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/settings.h"
#include "platform/apps/process_table.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// ASSERT_TRUE needs a function returning void, and a failure leaves this helper but not the
// calling test.
void writeFile(const fs::path& file, std::string_view text) { ASSERT_TRUE(files::writeAtomically(file, text)); }

struct ListerFixture : ::testing::Test {
  files::TemporaryDirectory dir;
  files::XdgDirs folders = files::XdgDirs::underRoot(dir.path());
  std::unique_ptr<Settings> settings = Settings::inMemory();
  platform::FakeProcessTable processes;
  BrowserProfileDetector detector{*settings, folders, processes};
  DetectorProfileLister lister{detector};
};

TEST_F(ListerFixture, GivesTheDetectorsRecordsUnchangedAndInOrder) {
  const fs::path chrome = folders.configHome / "google-chrome";
  for (const char* folder : {"Profile 10", "Default", "Profile 2", "Guest Profile"})
    fs::create_directories(chrome / folder);
  writeFile(chrome / "Local State", R"({"profile":{"info_cache":{"Profile 2":{"name":"Work"}}}})");
  writeFile(chrome / "Profile 10/Preferences", R"({"profile":{"name":"Side"}})");

  const fs::path firefox = folders.home / ".mozilla/firefox";
  writeFile(firefox / "profiles.ini",
            "[Profile0]\nName=Zeta\nPath=z.zeta\n[Profile1]\nName=main\nPath=m.main\nDefault=1\n"
            "[Profile2]\nName=Profile 2\nPath=/elsewhere/p2\nIsRelative=0\n");

  for (BrowserType type : {BrowserType::chrome, BrowserType::firefox}) {
    SCOPED_TRACE(static_cast<int>(type));
    const auto expected = detector.detectProfiles(type);
    // Two empty lists would also be equal, so the size is checked first.
    EXPECT_GE(expected.size(), 3u);
    EXPECT_EQ(lister.detectProfiles(type), expected);
  }
  // In plain text order "Profile 2" would come after "Guest Profile" and "Profile 10", not at
  // index 1.
  EXPECT_EQ(lister.detectProfiles(BrowserType::chrome).at(1).name, "Work");
  // The profile marked Default=1 leads although it is second in the file, and its id is the Name,
  // not the Path.
  EXPECT_EQ(lister.detectProfiles(BrowserType::firefox).front().id, "main");
}

TEST_F(ListerFixture, NoBrowserSelectedGivesNothing) { EXPECT_TRUE(lister.detectProfiles(BrowserType::none).empty()); }

}  // namespace
}  // namespace lw
