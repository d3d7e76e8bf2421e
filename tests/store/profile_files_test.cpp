/*
 * Checks the file side of the workspace store: copying aside a file that cannot be decoded,
 * reading a file or reporting why that failed, finding the data folder and moving the legacy one,
 * and the error and status values. The file tests use a temporary folder each, and those for
 * backups pass a fixed time so the copy's name is known in advance. A failed read throws a
 * ProfileLoadError whose kind separates data that is present but useless, which is copied first,
 * from a file that cannot be read, which is not.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/files.h"
#include "store/profile_files.h"
#include "store/profile_load_status.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

const Date kBackupTime = Date::fromUnixSeconds(1741356309);  // 2025-03-07T14:05:09Z

// The ASSERT ends only this helper, so a failed write is reported but does not stop the test.
void writeFile(const fs::path& p, std::string_view bytes) { ASSERT_TRUE(files::writeAtomically(p, bytes)); }

// A failed read yields "<missing>", which shows up as a plain mismatch in the comparison.
std::string readFile(const fs::path& p) { return files::readWholeFile(p).valueOr("<missing>"); }

mode_t modeOf(const fs::path& p) {
  // Zeroed first, so if stat fails the mode reads as 0 and a check for 0600 fails.
  struct stat st {};
  ::stat(p.c_str(), &st);
  // The mask keeps the permission bits and drops the file type.
  return st.st_mode & 0777;
}

TEST(BackUpUnreadableFile, NamesTheCopyWithTheUtcTimeAndKeepsTheExtension) {
  files::TemporaryDirectory dir;
  // The time goes between stem and extension, with 14:05:09 written as 14-05-09. A name without an
  // extension simply ends in the time.
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"syncable_profiles.json", "syncable_profiles.decode-failed-2025-03-07T14-05-09Z.json"},
      {"profiles", "profiles.decode-failed-2025-03-07T14-05-09Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir.path() / c.name, "[{broken");
    auto copy = backUpUnreadableFile(dir.path() / c.name, kBackupTime);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy.value(), dir.path() / c.expected);
    EXPECT_EQ(readFile(copy.value()), "[{broken");
    EXPECT_EQ(modeOf(copy.value()), 0600u) << "backups can hold secret values";
  }
}

TEST(BackUpUnreadableFile, ATakenNameFailsButTheSafeVariantFindsAUniqueOne) {
  files::TemporaryDirectory dir;
  const fs::path file = dir.path() / "syncable_profiles.json";
  writeFile(file, "garbage");
  // Occupies the exact name the backup would take in that second. The plain function must then
  // fail and not overwrite it, while the safe one looks for another name.
  writeFile(dir.path() / "syncable_profiles.decode-failed-2025-03-07T14-05-09Z.json", "earlier backup");

  EXPECT_FALSE(backUpUnreadableFile(file, kBackupTime));

  auto copy = backUpUnreadableFileSafely(file, kBackupTime);
  ASSERT_TRUE(copy);
  EXPECT_NE(*copy, file) << "the unreadable file itself is no backup";
  EXPECT_EQ(readFile(*copy), "garbage");
  EXPECT_EQ(readFile(dir.path() / "syncable_profiles.decode-failed-2025-03-07T14-05-09Z.json"), "earlier backup");
}

TEST(BackUpUnreadableFile, NoBackupWhenTheFolderRefusesEveryCopy) {
  files::TemporaryDirectory dir;
  // A file that vanished before the copy: neither name can be made.
  EXPECT_EQ(backUpUnreadableFileSafely(dir.path() / "syncable_profiles.json", kBackupTime), std::nullopt);
}

TEST(ReadProfileFileData, ReturnsTheBytesOfAFileWithContent) {
  files::TemporaryDirectory dir;
  writeFile(dir.path() / "profiles.json", "[]");
  // "[]" holds no workspaces but is content, so it comes back as it is and no backup is needed.
  EXPECT_EQ(readProfileFileData(dir.path() / "profiles.json", kBackupTime), "[]");
}

TEST(ReadProfileFileData, AnEmptyFileIsBackedUpAndReportedAsUndecodable) {
  files::TemporaryDirectory dir;
  const fs::path file = dir.path() / "syncable_profiles.json";
  // A file of zero bytes differs from "[]": it cannot be a valid list, so it is treated as damaged
  // data and even its empty copy is kept.
  writeFile(file, "");
  try {
    (void)readProfileFileData(file, kBackupTime);
    FAIL() << "an empty file must fail";
  } catch (const ProfileLoadError& e) {
    EXPECT_EQ(e.kind(), ProfileLoadError::Case::decodeFailedWithExistingData);
    EXPECT_EQ(e.url(), file);
    const fs::path backup = dir.path() / "syncable_profiles.decode-failed-2025-03-07T14-05-09Z.json";
    EXPECT_EQ(e.backupURL(), backup);
    EXPECT_TRUE(fs::exists(backup));
    EXPECT_EQ(fs::file_size(backup), 0u);
    EXPECT_EQ(e.underlying().code, 259);
  }
}

TEST(ReadProfileFileData, AFileThatCannotBeReadIsReportedWithoutACopy) {
  files::TemporaryDirectory dir;
  const fs::path file = dir.path() / "syncable_profiles.json";
  // A directory fails to read even when the tests run as root, whom permission bits would not
  // stop.
  fs::create_directory(file);  // exists, but reading it fails
  try {
    (void)readProfileFileData(file, kBackupTime);
    FAIL() << "an unreadable file must fail";
  } catch (const ProfileLoadError& e) {
    EXPECT_EQ(e.kind(), ProfileLoadError::Case::fileUnreadable);
    EXPECT_EQ(e.backupURL(), std::nullopt);
  }
  // The single entry is the directory itself, so no backup was left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(StorageDirectory, MovesTheLegacyFolderOnlyWhenTheDataFolderIsMissing) {
  files::TemporaryDirectory dir;
  ProfileStorePaths paths;
  paths.applicationSupport = dir.path();
  writeFile(paths.legacyDataDirectory() / "syncable_profiles.json", "legacy");

  // Asking for the folder is also what moves the old one, so the legacy file has to exist before
  // this first call.
  EXPECT_EQ(storageDirectory(paths), dir.path() / "Larchwise");
  EXPECT_EQ(readFile(dir.path() / "Larchwise" / "syncable_profiles.json"), "legacy");
  EXPECT_FALSE(fs::exists(paths.legacyDataDirectory()));

  // With both present nothing moves.
  writeFile(paths.legacyDataDirectory() / "syncable_profiles.json", "older still");
  // Both ways into the migration are tried, and neither may overwrite the current data or remove
  // the old folder.
  storageDirectory(paths);
  migrateLegacyDataFolder(paths);
  EXPECT_EQ(readFile(dir.path() / "Larchwise" / "syncable_profiles.json"), "legacy");
  EXPECT_TRUE(fs::exists(paths.legacyDataDirectory()));
}

TEST(StorageDirectory, CreatesTheDataFolderWhenThereIsNothingToMove) {
  files::TemporaryDirectory dir;
  ProfileStorePaths paths;
  // This parent does not exist either, so storageDirectory() has to create both levels.
  paths.applicationSupport = dir.path() / "share";
  EXPECT_FALSE(fs::exists(paths.appDataDirectory())) << "computing the folder creates nothing";
  EXPECT_TRUE(fs::is_directory(storageDirectory(paths)));
}

TEST(ProfileStorePaths, DataFolderLivesInTheXdgDataHome) {
  // Without XDG_DATA_HOME the path falls back to .local/share under HOME; when the variable is
  // set, it replaces that whole prefix.
  auto paths = ProfileStorePaths::fromXdg(files::XdgDirs::fromVariables({{"HOME", "/home/u"}}));
  EXPECT_EQ(paths.appDataDirectory(), fs::path("/home/u/.local/share/Larchwise"));
  EXPECT_EQ(paths.sidebarOrderFile(), fs::path("/home/u/.local/share/Larchwise/workspace_sidebar_order_v1.json"));
  EXPECT_EQ(ProfileStorePaths::fromXdg(files::XdgDirs::fromVariables({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}}))
                .appDataDirectory(),
            fs::path("/data/Larchwise"));
  EXPECT_EQ(paths.containerProfilesFile(), std::nullopt) << "no container on this platform";
}

TEST(ProfileStorePaths, ContainerFileOnlyWithALibraryFolder) {
  ProfileStorePaths paths;
  paths.applicationSupport = "/data";
  EXPECT_EQ(paths.containerProfilesFile(), std::nullopt);
  // The path is worked out at the time of the call, so setting the folder on the same object is
  // enough to get a file.
  paths.libraryFolder = "/lib";
  EXPECT_EQ(
      paths.containerProfilesFile(),
      fs::path("/lib/Containers/com.quenbydastrel.larchwise/Data/Library/Application Support/Larchwise/profiles.json"));
}

TEST(ProfileLoadError, TextsNameOnlyTheFileAndNeverClaimAMissingBackup) {
  const fs::path file = "/home/u/.local/share/Larchwise/syncable_profiles.json";
  EXPECT_EQ(
      ProfileLoadError::decodeFailedWithExistingData(file, fs::path("/x/b.json"), {}).errorDescription(),
      "Larchwise could not decode your workspace data (syncable_profiles.json). A timestamped backup was saved in "
      "the same folder.");
  EXPECT_EQ(ProfileLoadError::fileUnreadable(file, {}).errorDescription(),
            "Larchwise could not read your workspace file (syncable_profiles.json).");
  // The same kind of error without a copy must not promise one, or the user would look for a file
  // that is not there.
  const std::string withoutBackup =
      ProfileLoadError::decodeFailedWithExistingData(file, std::nullopt, {}).errorDescription();
  EXPECT_EQ(withoutBackup.find("backup was saved"), std::string::npos) << withoutBackup;
  // Wrapping what() in a std::string compares the text; two char pointers would be compared by
  // address.
  EXPECT_EQ(std::string(ProfileLoadError::fileUnreadable(file, {}).what()),
            "Larchwise could not read your workspace file (syncable_profiles.json).");
}

TEST(ProfileLoadStatus, EqualityComparesCaseTimeAndReason) {
  const Date t = Date::fromReferenceSeconds(100);
  EXPECT_EQ(ProfileLoadStatus::never(), ProfileLoadStatus::never());
  EXPECT_EQ(ProfileLoadStatus::success(t), ProfileLoadStatus::success(t));
  // The time is compared without tolerance, so one millisecond makes two statuses differ.
  EXPECT_NE(ProfileLoadStatus::success(t), ProfileLoadStatus::success(t.adding(0.001)));
  EXPECT_NE(ProfileLoadStatus::failed(t, "r"), ProfileLoadStatus::failed(t.adding(1), "r"));
  // Same time, and reasons that differ only in case: they still count as different.
  EXPECT_NE(ProfileLoadStatus::failed(t, "r"), ProfileLoadStatus::failed(t, "R"));
  EXPECT_NE(ProfileLoadStatus::success(t), ProfileLoadStatus::never());
}

}  // namespace
}  // namespace lw
