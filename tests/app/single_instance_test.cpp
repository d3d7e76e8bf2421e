#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files.h"

namespace lw::testing {
namespace {

namespace fs = std::filesystem;

TEST(SingleInstanceFolderTest, LivesInTheRuntimeFolderElseAPerUserTemporaryFolder) {
  EXPECT_EQ(instanceSocketFolder({{"XDG_RUNTIME_DIR", "/run/user/1000"}}), fs::path("/run/user/1000/larchwise"));
  const fs::path fallback = instanceSocketFolder({{"XDG_RUNTIME_DIR", "relative"}});
  EXPECT_EQ(fallback.filename(), "larchwise-" + std::to_string(::geteuid()));
  EXPECT_EQ(instanceSocketFolder({}), fallback);
}

TEST(SingleInstanceFolderTest, OnlyAPrivateFolderOfThisUserIsUsed) {
  files::TemporaryDirectory tmp;
  const fs::path made = tmp.path() / "made";
  ASSERT_TRUE(prepareSocketFolder(made).ok);
  struct stat st {};
  ASSERT_EQ(::stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  const fs::path open = tmp.path() / "open";
  fs::create_directory(open);
  ::chmod(open.c_str(), 0755);
  EXPECT_FALSE(prepareSocketFolder(open).ok);
  EXPECT_EQ(prepareSocketFolder(open).reason, "open to other users");

  const fs::path link = tmp.path() / "link";
  fs::create_directory_symlink(made, link);
  EXPECT_FALSE(prepareSocketFolder(link).ok);

  const fs::path file = tmp.path() / "file";
  ASSERT_TRUE(files::writeAtomically(file, "x"));
  EXPECT_FALSE(prepareSocketFolder(file).ok);

  if (::geteuid() == 0) {
    const fs::path foreign = tmp.path() / "foreign";
    fs::create_directory(foreign);
    ::chmod(foreign.c_str(), 0700);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_EQ(prepareSocketFolder(foreign).reason, "owned by another user");
  }
}

}  // namespace
}  // namespace lw::testing
