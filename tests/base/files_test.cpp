/*
 * Exercises the file helpers on real temporary folders: atomic writes, bounded reads, exclusive
 * copies, privacy checks on folder chains, moving files aside and clearing leftovers. Most tests
 * build a small tree with writeAtomically(), apply one helper and then compare contents, modes or
 * the folder listing. The beforeRename hook opens a view into the middle of an atomic write, when
 * the temporary is complete but the target is not yet replaced. The XDG test needs no files and
 * works on a map of variables.
 */
#include "base/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace lw::files {
namespace {

// Sorted because directory_iterator gives no fixed order. Names with a leading dot are listed too,
// so a temporary left behind by a write shows up.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AtomicWrite, ReplacesWholeAndCreatesFolders) {
  TemporaryDirectory dir;
  auto path = dir.path() / "a/b/profiles.json";
  ASSERT_TRUE(writeAtomically(path, "first"));
  ASSERT_TRUE(writeAtomically(path, "second"));
  EXPECT_EQ(readWholeFile(path).value(), "second");
  EXPECT_EQ(namesIn(path.parent_path()), std::vector<std::string>{"profiles.json"});
}

TEST(AtomicWrite, InterruptedBeforeRenameLeavesTheOldFileAndNoTemporary) {
  TemporaryDirectory dir;
  auto path = dir.path() / "syncable_profiles.json";
  ASSERT_TRUE(writeAtomically(path, "old"));
  // Returning false from the hook abandons the write just before the rename. The old content must
  // survive, and the temporary must be removed on this path as well.
  auto r = writeAtomically(path, "new but never finished", {.beforeRename = [] { return false; }});
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(readWholeFile(path).value(), "old");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"syncable_profiles.json"});
}

TEST(AtomicWrite, PrivateModeFromTheStart) {
  TemporaryDirectory dir;
  auto path = dir.path() / "secret.json";
  bool checked = false;
  ASSERT_TRUE(writeAtomically(path, "x", {.mode = kPrivateMode, .beforeRename = [&] {
                                            // The target does not exist yet, so the entry found
                                            // here is the temporary. Its mode must already be
                                            // 0600, or the content would be readable by others
                                            // until the rename.
                                            for (const auto& e : fs::directory_iterator(dir.path())) {
                                              struct stat st {};
                                              ::stat(e.path().c_str(), &st);
                                              EXPECT_EQ(st.st_mode & 0777, 0600u);
                                              checked = true;
                                            }
                                            return true;
                                          }}));
  // Without this the test would also pass if the hook never ran or the folder was empty.
  EXPECT_TRUE(checked);
  struct stat st {};
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Files, CopyExclusiveRefusesAnExistingTarget) {
  TemporaryDirectory dir;
  ASSERT_TRUE(writeAtomically(dir.path() / "a", "data"));
  ASSERT_TRUE(copyExclusive(dir.path() / "a", dir.path() / "b"));
  EXPECT_EQ(readWholeFile(dir.path() / "b").value(), "data");
  // Refused although both files hold the same data: the target's existence alone decides.
  EXPECT_FALSE(copyExclusive(dir.path() / "a", dir.path() / "b").ok());
  EXPECT_FALSE(readWholeFile(dir.path() / "missing").ok());
}

TEST(XdgDirs, VariablesWinAndRelativeOnesAreIgnored) {
  auto d = XdgDirs::fromVariables({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "relative"}});
  EXPECT_EQ(d.dataHome, "/data");
  // The relative XDG_CONFIG_HOME counts as unset and falls back to the folder under HOME, as the
  // unset cache and state variables do.
  EXPECT_EQ(d.configHome, "/home/u/.config");
  EXPECT_EQ(d.cacheHome, "/home/u/.cache");
  EXPECT_EQ(d.stateHome, "/home/u/.local/state");
  EXPECT_EQ(XdgDirs::fromVariables({{"HOME", "/home/u"}, {"XDG_STATE_HOME", "/state"}}).stateHome, "/state");
  EXPECT_EQ(d.dataDirs, (std::vector<fs::path>{"/usr/local/share", "/usr/share"}));
}

}  // namespace
}  // namespace lw::files

namespace lw::files {
namespace {

TEST(Files, LimitedReadTakesOnlyRegularFilesWithinTheLimit) {
  TemporaryDirectory dir;
  ASSERT_TRUE(writeAtomically(dir.path() / "small", "12345"));
  // The limit is inclusive: five bytes pass with limit 5, and with limit 4 the read fails instead
  // of returning a shortened text.
  EXPECT_EQ(readWholeFile(dir.path() / "small", 5).value(), "12345");
  EXPECT_FALSE(readWholeFile(dir.path() / "small", 4).ok());
  EXPECT_FALSE(readWholeFile(dir.path(), 100).ok()) << "a folder is not read";
}

TEST(Files, ReadsRefuseFifosWithoutBlockingAndLinksWhenAsked) {
  TemporaryDirectory dir;
  // A plain blocking open of a FIFO for reading waits for a writer. None exists here, so such an
  // open would hang the test.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(readWholeFile(dir.path() / "fifo").ok()) << "must not wait for a writer";
  ASSERT_TRUE(writeAtomically(dir.path() / "real", "x"));
  fs::create_symlink(dir.path() / "real", dir.path() / "link");
  EXPECT_EQ(readWholeFile(dir.path() / "link").value(), "x");
  EXPECT_FALSE(readWholeFile(dir.path() / "link", std::nullopt, Symlinks::refuse).ok());
  EXPECT_EQ(readWholeFile(dir.path() / "real", std::nullopt, Symlinks::refuse).value(), "x");
}

// Each case starts from a new private chain top/mid/leaf and makes one change to it. Damage to the
// middle or the top must fail the check just as damage to the leaf does, since whoever can write
// to a parent can replace what lies below it.
TEST(Files, PrivateFolderChainIsRealOwnedAndWritableByNoOneElse) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& top, const fs::path& mid, const fs::path& leaf)> damage;
    bool trusted;
  } cases[] = {
      {"all private", [](auto&, auto&, auto&) {}, true},
      {"leaf group-writable", [](auto&, auto&, auto& leaf) { ::chmod(leaf.c_str(), 0720); }, false},
      {"middle world-writable", [](auto&, auto& mid, auto&) { ::chmod(mid.c_str(), 0777); }, false},
      {"top world-writable", [](auto& top, auto&, auto&) { ::chmod(top.c_str(), 0777); }, false},
      {"leaf is a link to a private folder",
       [](auto& top, auto&, auto& leaf) {
         // The link's destination is itself a 0700 folder, so the link is the only thing left to
         // object to.
         fs::create_directory(top / "other");
         ::chmod((top / "other").c_str(), 0700);
         fs::remove(leaf);
         fs::create_symlink(top / "other", leaf);
       },
       false},
      {"middle is a link to a private folder",
       [](auto& top, auto& mid, auto&) {
         // The leaf still resolves to the same private folder through the link, so checking only
         // the leaf would miss this.
         fs::rename(mid, top / "moved");
         fs::create_symlink(top / "moved", mid);
       },
       false},
      {"leaf is a file",
       [](auto&, auto&, auto& leaf) {
         fs::remove(leaf);
         ASSERT_TRUE(writeAtomically(leaf, "x"));
       },
       false},
      {"leaf missing", [](auto&, auto&, auto& leaf) { fs::remove(leaf); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory dir;  // mkdtemp makes it 0700
    fs::path top = dir.path() / "larchwise", mid = top / "FirefoxBridge", leaf = mid / "4242";
    ASSERT_TRUE(createDirectories(leaf, 0700));
    c.damage(top, mid, leaf);
    EXPECT_EQ(isPrivateFolder(leaf, top), c.trusted);
  }
  TemporaryDirectory dir;
  EXPECT_TRUE(isPrivateFolder(dir.path()));
  EXPECT_FALSE(isPrivateFolder(dir.path(), dir.path() / "elsewhere")) << "outside the chain";
  // Giving a folder to another user needs root, so this part runs only then.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
    EXPECT_FALSE(isPrivateFolder(dir.path())) << "another user's folder";
  }
}

// The first copy gets the plain suffix and the next one "-2", so both contents survive. Once the
// file has been moved away, a further call fails because there is nothing to move.
TEST(Files, MoveAsideNeverReplacesAnEarlierCopy) {
  TemporaryDirectory dir;
  fs::path file = dir.path() / "defaults.json";
  ASSERT_TRUE(writeAtomically(file, "first"));
  EXPECT_EQ(moveAside(file, ".unreadable").value(), dir.path() / "defaults.json.unreadable");
  ASSERT_TRUE(writeAtomically(file, "second"));
  EXPECT_EQ(moveAside(file, ".unreadable").value(), dir.path() / "defaults.json.unreadable-2");
  EXPECT_EQ(readWholeFile(dir.path() / "defaults.json.unreadable").value(), "first");
  EXPECT_EQ(readWholeFile(dir.path() / "defaults.json.unreadable-2").value(), "second");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(moveAside(file, ".unreadable").ok());
}

// A file goes only if both its name and its age fit. Of the five, ".Profiles.json.tmp-77" is too
// young, "Profiles.json" and "notes.tmp-12" lack the temporary's form, and the suffix "notours" is
// not accepted, which leaves one to remove.
TEST(Files, StaleTemporariesOfAtomicWritesAreRemovedAndNothingElse) {
  TemporaryDirectory dir;
  auto make = [&](const std::string& name, bool old) {
    ASSERT_TRUE(writeAtomically(dir.path() / name, "x"));
    // Backdating by an hour puts the file well past the one-minute limit without any waiting.
    if (old) fs::last_write_time(dir.path() / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  make(".Profiles.json.tmp-3fa2b9c0d1e2", true);
  make(".Profiles.json.tmp-77", false);  // may still be written
  make("Profiles.json", true);
  make(".Profiles.json.tmp-notours", true);
  make("notes.tmp-12", true);
  EXPECT_EQ(removeStaleTemporaries(dir.path(), std::chrono::minutes(1)), 1u);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{".Profiles.json.tmp-77", ".Profiles.json.tmp-notours",
                                                           "Profiles.json", "notes.tmp-12"}));
  // A missing folder counts as nothing to remove, not as an error.
  EXPECT_EQ(removeStaleTemporaries(dir.path() / "missing", std::chrono::minutes(1)), 0u);
}

}  // namespace
}  // namespace lw::files
