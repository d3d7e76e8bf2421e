/*
 * Checks how a later start finds the running instance and passes its URLs on. The folder for the
 * socket is chosen from the environment, then made or refused, and the URLs are put into one
 * message that goes through a socket in that folder. The folder must be private to the user, and
 * forwarding applies that check too.
 */
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "base/files.h"

namespace lw::testing {
namespace {

namespace fs = std::filesystem;

TEST(SingleInstanceFolderTest, LivesInTheRuntimeFolderElseAPerUserTemporaryFolder) {
  EXPECT_EQ(instanceSocketFolder({{"XDG_RUNTIME_DIR", "/run/user/1000"}}), fs::path("/run/user/1000/larchwise"));
  // A relative path is treated like a missing variable. The fallback name carries the user id, so
  // two users do not share a folder.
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
  // The mask keeps the setuid, setgid and sticky bits as well, so the mode must be exactly 0700.
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  const fs::path open = tmp.path() / "open";
  // The mode is set by a separate chmod because the umask would cut the one given at creation.
  fs::create_directory(open);
  ::chmod(open.c_str(), 0755);
  EXPECT_FALSE(prepareSocketFolder(open).ok);
  EXPECT_EQ(prepareSocketFolder(open).reason, "open to other users");

  const fs::path link = tmp.path() / "link";
  // The link leads to the folder accepted above, so the refusal is for the link itself.
  fs::create_directory_symlink(made, link);
  EXPECT_FALSE(prepareSocketFolder(link).ok);

  const fs::path file = tmp.path() / "file";
  ASSERT_TRUE(files::writeAtomically(file, "x"));
  EXPECT_FALSE(prepareSocketFolder(file).ok);

  // Only root may give a folder to another user. Its mode is 0700, so the owner is the only thing
  // wrong with it.
  if (::geteuid() == 0) {
    const fs::path foreign = tmp.path() / "foreign";
    fs::create_directory(foreign);
    ::chmod(foreign.c_str(), 0700);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_EQ(prepareSocketFolder(foreign).reason, "owned by another user");
  }
}

TEST(SingleInstanceHandOverTest, TheMessageHasOneURLALineAndStaysWithinItsLimit) {
  EXPECT_EQ(handOverMessage({}), "");
  EXPECT_EQ(handOverMessage({"larchwise://activate?id=1", "bad\nurl", "also\rbad", "larchwise://edit"}),
            "larchwise://activate?id=1\nlarchwise://edit\n");
  // With a limit of 1000, the first half and its line end take 501 bytes and the second would make
  // 1002. The short "x" would still fit but is dropped too: the message stops at the first URL
  // that does not.
  const std::string half(SingleInstance::kMaxMessageBytes / 2, 'u');
  EXPECT_EQ(handOverMessage({half, half, "x"}), half + "\n");
}

// A later start hands its URLs over a plain socket before any Qt object exists: whatever listens at
// the instance socket gets them and the end of the connection; with nothing listening, or a folder
// open to others, the start goes on to become the instance itself.
TEST(SingleInstanceHandOverTest, AForwardReachesTheListenerOrSaysThereIsNone) {
  files::TemporaryDirectory tmp;
  const fs::path folder = tmp.path() / "instance-folder";
  // This call also creates the folder, which bind() needs below.
  EXPECT_FALSE(forwardToRunningInstance(folder, {"larchwise://activate?id=1"})) << "nothing listens yet";

  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (folder / SingleInstance::kSocketName).string();
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  std::string received;
  std::thread reader([&] {
    const int connection = ::accept(listener, nullptr, nullptr);
    char buffer[256];
    // read() returns 0 only when the sender has closed its end, so the loop also proves that the
    // connection is ended.
    for (ssize_t n; (n = ::read(connection, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    ::close(connection);
  });
  EXPECT_TRUE(forwardToRunningInstance(folder, {"larchwise://activate?id=1", "larchwise://edit"}));
  // Joining first makes it safe to read received, which the thread writes without a lock.
  reader.join();
  EXPECT_EQ(received, "larchwise://activate?id=1\nlarchwise://edit\n");

  ::chmod(folder.c_str(), 0755);
  // The listener is still open, so only the folder's mode can cause the refusal.
  EXPECT_FALSE(forwardToRunningInstance(folder, {"larchwise://activate?id=1"})) << "a folder open to others";
  ::close(listener);
}

}  // namespace
}  // namespace lw::testing
