// The browser card over the real profile detector reading browser folders in a temporary home.

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/settings.h"
#include "capture/browser_profile_detector.h"
#include "platform/apps/process_table.h"
#include "support/label_world.h"
#include "ui/editor/browser_group_card_model.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using Load = BrowserGroupCardModel::Load;

// A failed write ends just this helper; the calling test goes on with the failure recorded.
void write(const fs::path& file, std::string_view text) { ASSERT_TRUE(files::writeAtomically(file, text)); }

// The detector is built from the settings, folders and process table, and the lister from the
// detector, so the order of these members matters. The card comes last and is destroyed first,
// while the group and the counter its callbacks use still exist.
struct CardOnDisk : ::testing::Test {
  files::TemporaryDirectory dir;
  files::XdgDirs folders = files::XdgDirs::underRoot(dir.path());
  std::unique_ptr<Settings> settings = Settings::inMemory();
  platform::FakeProcessTable processes;
  BrowserProfileDetector detector{*settings, folders, processes};
  DetectorProfileLister lister{detector};
  testing::LabelWorld world;
  BrowserGroup group;
  int saves = 0;
  std::unique_ptr<BrowserGroupCardModel> card;

  CardOnDisk() {
    const fs::path firefox = folders.home / ".mozilla/firefox";
    // The work profile stands before default-release here, so the order the Firefox test expects
    // cannot come from the order in the file.
    write(firefox / "profiles.ini",
          "[General]\nStartWithLastProfile=1\n\n[Profile1]\nName=work\nIsRelative=1\nPath=k3x9.work\n\n"
          "[Profile0]\nName=default-release\nIsRelative=1\nPath=a1b2.default-release\nDefault=1\n");
    fs::create_directories(firefox / "k3x9.work");
    fs::create_directories(firefox / "a1b2.default-release");
  }

  // Replaces the group and the card, then runs the automatic load. A reference from an earlier
  // call is dead after the next one, and saves is not reset, so it counts over all calls within a
  // test.
  BrowserGroupCardModel& shown(BrowserType type, std::string directory, URLList urls = {}) {
    group = BrowserGroup(Uuid::random(), std::move(urls));
    group.browserType = type;
    group.profileDirectory = std::move(directory);
    card = std::make_unique<BrowserGroupCardModel>(BrowserGroupCardModel::Dependencies{
        Binding<BrowserGroup>::to(group), [] { return std::string("W"); }, [this] { ++saves; }, [] {}, lister,
        [this](BrowserType t) { return t == BrowserType::firefox ? detector.loadFirefoxProfiles() : std::nullopt; },
        [](BrowserType) { return true; }, *world.labels, nullptr});
    card->loadBrowserProfiles(Load::automatic);
    return *card;
  }
};

TEST_F(CardOnDisk, FirefoxCardListsProfilesAdoptsByFolderAndWarnsForAnUnknownName) {
  auto& byFolder = shown(BrowserType::firefox, "k3x9.work");
  std::vector<std::string> ids;
  for (const auto& option : byFolder.profileOptions()) ids.push_back(option.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"default-release", "work"}));
  EXPECT_EQ(byFolder.profileOptions()[0].title, "default-release (Default)");
  // The group named the folder k3x9.work; the load finds the profile with that Path, stores its
  // Name, work, and saves that one change.
  EXPECT_EQ(group.profileDirectory, "work");
  EXPECT_EQ(byFolder.selectedProfileId(), "work");
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(byFolder.profileWarning(), ProfileWarning::none);

  auto& unknown = shown(BrowserType::firefox, "play", {"https://a"});
  EXPECT_EQ(group.profileDirectory, "play");
  EXPECT_EQ(unknown.selectedProfileId(), "");
  // A name that profiles.ini does not list is kept as it stands; nothing is selected, and the
  // warning tells the user.
  EXPECT_EQ(unknown.profileWarning(), ProfileWarning::missingProfile);

  // Without profiles.ini nothing can be said about the name.
  fs::remove(folders.home / ".mozilla/firefox/profiles.ini");
  EXPECT_EQ(shown(BrowserType::firefox, "play", {"https://a"}).profileWarning(), ProfileWarning::none);
}

TEST_F(CardOnDisk, ChromiumTreeListsItsDefaultProfileFirst) {
  const fs::path data = folders.configHome / "google-chrome";
  // System Profile exists as a folder but is absent from info_cache, and the list below must not
  // offer it.
  for (const char* folder : {"Profile 1", "Default", "System Profile"}) fs::create_directories(data / folder);
  write(data / "Local State",
        R"({"profile":{"info_cache":{"Default":{"name":"Person 1"},"Profile 1":{"name":"Alpha"}}}})");
  auto& c = shown(BrowserType::chrome, "", {"https://a"});
  // Default leads although Alpha would come first by title.
  EXPECT_EQ(c.profileOptions(), (std::vector<BrowserGroupCardModel::ProfileOption>{{"Default", "Person 1 (Default)"},
                                                                                   {"Profile 1", "Alpha"}}));
  EXPECT_EQ(c.selectedProfileId(), "");
  // With two profiles and no directory in the group, nothing is picked for the user. The group
  // holds a URL, so the warning shows, and there is no change to save.
  EXPECT_EQ(c.profileWarning(), ProfileWarning::missingChoice);
  EXPECT_EQ(saves, 0);
}

}  // namespace
}  // namespace lw
