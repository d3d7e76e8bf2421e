/*
 * Checks what is read from the proc file system: parents, arguments, liveness and open files. Most
 * parsing cases use a temporary folder laid out like /proc, which allows malformed and vanished
 * processes; others use the real /proc and this test's own process. Asking about a process that is
 * not there gives false or an empty list, not an error.
 */
#include "platform/apps/linux/proc_process_table.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "base/files.h"

namespace lw::platform {
namespace {

TEST(ProcProcessTable, FindsAChildByTheParentFieldOfStat) {
  files::TemporaryDirectory proc("larchwise-proc");
  auto process = [&](const std::string& pid, const std::string& stat) {
    std::filesystem::create_directories(proc.path() / pid);
    std::ofstream(proc.path() / pid / "stat") << stat << "\n";
  };
  process("10", "10 (bash) S 1 10 10 0");
  // The last closing parenthesis ends the name; after it come the state S and the parent 10.
  process("11", "11 (odd ) 12 name) S 10 11 10 0");  // the name holds ") " and digits
  process("20", "20 (x) S 1 20 20 0");
  process("self", "30 (x) S 20 30 30 0");  // not a process folder
  process("40", "garbage");
  std::filesystem::create_directories(proc.path() / "50");  // no stat: gone meanwhile

  ProcProcessTable table(proc.path());
  EXPECT_TRUE(table.hasChildProcess(10));
  // Only the folder named self gives 20 as a parent, and it must not be counted.
  EXPECT_FALSE(table.hasChildProcess(20));
  // The number 12 occurs only inside a process name.
  EXPECT_FALSE(table.hasChildProcess(12));
  EXPECT_FALSE(table.hasChildProcess(0));
  EXPECT_FALSE(ProcProcessTable(proc.path() / "missing").hasChildProcess(10));
}

TEST(ProcProcessTable, SeesTheRealParentOfThisProcess) {
  ProcProcessTable table;
  // This process is itself a child of its parent, so at least one is bound to be found.
  EXPECT_TRUE(table.hasChildProcess(getppid()));
}

TEST(ProcProcessTable, ReadsTheArgumentsAProcessWasStartedWith) {
  files::TemporaryDirectory proc("larchwise-proc");
  std::filesystem::create_directories(proc.path() / "10");
  using namespace std::string_literals;
  // Arguments are separated by NUL bytes, so the one with spaces stays whole. The s suffix keeps
  // those bytes; a plain literal would end after xterm.
  std::ofstream(proc.path() / "10" / "cmdline", std::ios::binary) << "xterm\0-e\0sh\0-c\0echo 'a b'; exec sleep 9\0"s;
  ProcProcessTable table(proc.path());
  EXPECT_EQ(table.commandLine(10), (std::vector<std::string>{"xterm", "-e", "sh", "-c", "echo 'a b'; exec sleep 9"}));
  EXPECT_TRUE(table.commandLine(11).empty());
  EXPECT_TRUE(table.commandLine(0).empty());
}

TEST(ProcProcessTable, LivenessNeverCountsProcessGroups) {
  ProcProcessTable table;
  EXPECT_TRUE(table.isRunning(getpid()));
  EXPECT_FALSE(table.isRunning(0));   // a null signal to 0 reaches our whole group
  EXPECT_FALSE(table.isRunning(-1));  // and to -1 every process we may signal
}

TEST(ProcProcessTable, OpenFilesAreResolvedPathsWithoutDeletedOnes) {
  files::TemporaryDirectory dir;
  std::filesystem::create_directories(dir.path() / "real");
  std::filesystem::create_directory_symlink(dir.path() / "real", dir.path() / "link");
  std::ofstream(dir.path() / "real" / ".parentlock") << "";
  std::ofstream(dir.path() / "doomed") << "";
  // Opened through the symlink, but expected below under the real folder.
  int held = ::open((dir.path() / "link" / ".parentlock").c_str(), O_RDONLY | O_CLOEXEC);
  int doomed = ::open((dir.path() / "doomed").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_GE(doomed, 0);
  // The descriptor stays open, and the kernel now marks its path as deleted; such a path must not
  // be listed.
  std::filesystem::remove(dir.path() / "doomed");

  ProcProcessTable table;
  auto open = table.openFilePaths(getpid());
  auto has = [&](const std::string& path) { return std::find(open.begin(), open.end(), path) != open.end(); };
  EXPECT_TRUE(has(std::filesystem::canonical(dir.path() / "real" / ".parentlock").string()));
  for (const auto& path : open) {
    // Sockets and pipes also have descriptors, but their names do not start with a slash.
    EXPECT_TRUE(path.starts_with('/')) << path;
    EXPECT_EQ(path.find("doomed"), std::string::npos) << path;
  }
  ::close(held);
  ::close(doomed);
  EXPECT_TRUE(table.openFilePaths(0).empty());
  EXPECT_TRUE(ProcProcessTable(dir.path()).openFilePaths(getpid()).empty());
}

}  // namespace
}  // namespace lw::platform
