#include "platform/apps/linux/proc_process_table.h"

#include <gtest/gtest.h>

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
  process("11", "11 (odd ) 12 name) S 10 11 10 0");  // the name holds ") " and digits
  process("20", "20 (x) S 1 20 20 0");
  process("self", "30 (x) S 20 30 30 0");  // not a process folder
  process("40", "garbage");
  std::filesystem::create_directories(proc.path() / "50");  // no stat: gone meanwhile

  ProcProcessTable table(proc.path());
  EXPECT_TRUE(table.hasChildProcess(10));
  EXPECT_FALSE(table.hasChildProcess(20));
  EXPECT_FALSE(table.hasChildProcess(12));
  EXPECT_FALSE(table.hasChildProcess(0));
  EXPECT_FALSE(ProcProcessTable(proc.path() / "missing").hasChildProcess(10));
}

TEST(ProcProcessTable, SeesTheRealParentOfThisProcess) {
  ProcProcessTable table;
  EXPECT_TRUE(table.hasChildProcess(getppid()));
}

TEST(ProcProcessTable, LivenessNeverCountsProcessGroups) {
  ProcProcessTable table;
  EXPECT_TRUE(table.isRunning(getpid()));
  EXPECT_FALSE(table.isRunning(0));   // a null signal to 0 reaches our whole group
  EXPECT_FALSE(table.isRunning(-1));  // and to -1 every process we may signal
}

}  // namespace
}  // namespace lw::platform
