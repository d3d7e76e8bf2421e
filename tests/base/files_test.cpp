#include "base/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace lw::files {
namespace {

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
                                            for (const auto& e : fs::directory_iterator(dir.path())) {
                                              struct stat st {};
                                              ::stat(e.path().c_str(), &st);
                                              EXPECT_EQ(st.st_mode & 0777, 0600u);
                                              checked = true;
                                            }
                                            return true;
                                          }}));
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
  EXPECT_FALSE(copyExclusive(dir.path() / "a", dir.path() / "b").ok());
  EXPECT_FALSE(readWholeFile(dir.path() / "missing").ok());
}

TEST(XdgDirs, VariablesWinAndRelativeOnesAreIgnored) {
  auto d = XdgDirs::fromVariables({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "relative"}});
  EXPECT_EQ(d.dataHome, "/data");
  EXPECT_EQ(d.configHome, "/home/u/.config");
  EXPECT_EQ(d.cacheHome, "/home/u/.cache");
  EXPECT_EQ(d.dataDirs, (std::vector<fs::path>{"/usr/local/share", "/usr/share"}));
}

}  // namespace
}  // namespace lw::files

namespace lw::files {
namespace {

TEST(Files, LimitedReadTakesOnlyRegularFilesWithinTheLimit) {
  TemporaryDirectory dir;
  ASSERT_TRUE(writeAtomically(dir.path() / "small", "12345"));
  EXPECT_EQ(readWholeFile(dir.path() / "small", 5).value(), "12345");
  EXPECT_FALSE(readWholeFile(dir.path() / "small", 4).ok());
  EXPECT_FALSE(readWholeFile(dir.path(), 100).ok()) << "a folder is not read";
}

TEST(Files, PrivateFolderIsOwnedAndWritableByNoOneElse) {
  TemporaryDirectory dir;  // mkdtemp makes it 0700
  EXPECT_TRUE(isPrivateFolder(dir.path()));
  fs::permissions(dir.path(), fs::perms::group_write, fs::perm_options::add);
  EXPECT_FALSE(isPrivateFolder(dir.path()));
  EXPECT_FALSE(isPrivateFolder(dir.path() / "missing"));
  ASSERT_TRUE(writeAtomically(dir.path() / "file", "x"));
  EXPECT_FALSE(isPrivateFolder(dir.path() / "file"));
}

}  // namespace
}  // namespace lw::files
