// Texts the workspace file cannot hold as they are, and what interrupted writes leave behind.

#include <functional>

#include "base/log.h"
#include "store/store_fixture.h"

namespace lw::testing {
namespace {

using StoreEntry = StoreFixture;

// Each case enters by another method of the store. All must log the path of the bad text and leave
// both memory and file as they were.
TEST_F(StoreEntry, TextThatIsNotUtf8IsRefusedWhereItEntersNamingTheItem) {
  struct Case {
    const char* name;
    std::function<void(ProfileManager&, const BrowserProfile&)> change;
    std::string item;
  } cases[] = {
      {"folder path in Latin-1",
       [](ProfileManager& store, const BrowserProfile& a) {
         BrowserProfile edited = a;
         // The byte E9 is é in Latin-1. In UTF-8 it opens a three-byte sequence, so at the end of
         // a string it is incomplete.
         edited.folders = {FolderItem{Uuid::random(), "", "/home/ann/caf\xE9"}};
         store.updateProfile(edited);
       },
       "workspace.folders[0].path: text is not valid UTF-8"},
      {"rename", [](ProfileManager& store, const BrowserProfile& a) { store.renameProfile(a.id, "Caf\xE9"); },
       "workspace.name: text is not valid UTF-8"},
      {"new workspace",
       [](ProfileManager& store, const BrowserProfile&) {
         store.addProfile(workspace("Caf\xE9"), WorkspaceCreationSource::manual);
       },
       "workspace.name: text is not valid UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dataDir());
    BrowserProfile a = workspace("A");
    writeStore({a});
    auto store = makeStore();
    // Read after the store has opened, so that only the change itself can make a difference.
    const std::string before = read(syncableFile());
    // Starts after loading, so a matching line can only come from the change.
    log::Capture capture;
    c.change(*store, a);
    EXPECT_TRUE(capture.contains(c.item)) << ::testing::PrintToString(capture.lines());
    ASSERT_EQ(store->profiles().size(), 1u);
    EXPECT_EQ(store->profiles()[0], a) << "memory unchanged";
    EXPECT_EQ(read(syncableFile()), before) << "file unchanged";
  }
}

TEST_F(StoreEntry, OpeningTheStoreRemovesStaleTemporariesOfItsWrites) {
  writeStore({workspace("A")});
  // Both names follow the pattern of a dot, the target's name and ".tmp-" with a suffix; only
  // their age will differ.
  auto old = dataDir() / ".syncable_profiles.json.tmp-3fa2b9c0";
  auto fresh = dataDir() / ".device_overlay.json.tmp-77";
  write(old, "partial");
  write(fresh, "partial");
  // Has to follow the write, which would set the time to now. An hour is old enough to count as
  // abandoned, while the other file keeps its recent time.
  fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(1));
  auto store = makeStore();
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(fresh)) << "may still be written";
}

}  // namespace
}  // namespace lw::testing
