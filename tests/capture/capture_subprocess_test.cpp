// The capture's tool runner with real programs.

#include "capture/capture_subprocess.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>

#include "base/files.h"
#include "base/log.h"
#include "platform/process/fake_process_runner.h"
#include "platform/process/linux/posix_process_runner.h"
#include "support/process.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// Every call made through run() hands the fixture's own temporary directory over as the place for
// the output file, so a directory that is empty afterwards shows that the file was removed.
struct CaptureSubprocessTest : ::testing::Test {
  files::TemporaryDirectory dir;
  platform::PosixProcessRunner runner{SystemClock::shared(),
                                      {.terminationGrace = Seconds(0.5), .outputGrace = Seconds(0.5)}};

  std::optional<std::string> run(const std::string& path, const std::vector<std::string>& args,
                                 Seconds limit = Seconds(10)) {
    return runSubprocessWithTimeout(runner, path, args, limit, dir.path());
  }
  // This looks at the whole directory, so a test that puts a file of its own there has to remove
  // it before asking.
  bool leftNoFile() const { return fs::is_empty(dir.path()); }
};

TEST_F(CaptureSubprocessTest, ReturnsTheOutputOfASuccessfulTool) {
  EXPECT_EQ(run("/bin/echo", {"hello"}), "hello\n");
  EXPECT_EQ(run("/bin/sh", {"-c", "echo out; echo noise >&2"}), "out\n") << "standard error is dropped";
  EXPECT_TRUE(leftNoFile());
}

TEST_F(CaptureSubprocessTest, FailuresGiveNothingAndLeaveNoFile) {
  log::Capture lines;
  EXPECT_EQ(run("/bin/sh", {"-c", "echo partial; exit 1"}), std::nullopt);
  // The octal escapes are the bytes 0xFF and 0xFE, which UTF-8 never uses. printf itself succeeds,
  // so the encoding alone turns this result into nothing.
  EXPECT_EQ(run("/bin/sh", {"-c", "printf '\\377\\376'"}), std::nullopt) << "not UTF-8";
  EXPECT_TRUE(leftNoFile());
  EXPECT_TRUE(lines.lines().empty()) << "neither is worth a line";

  // A program that cannot be started does get a log line. The same log capture is still running,
  // so the check for no lines has to come before this call.
  EXPECT_EQ(run("/nonexistent/tool", {}), std::nullopt);
  EXPECT_TRUE(lines.contains("\U0001F4F8 [CAPTURE/PROCESS] failed: "));
  EXPECT_TRUE(leftNoFile());
}

TEST_F(CaptureSubprocessTest, ATimedOutToolIsEndedAndReaped) {
  log::Capture lines;
  const fs::path pidFile = dir.path() / "pid";
  // The tool names its own pid; the output file sits beside it until the call returns.
  EXPECT_EQ(run("/bin/sh", {"-c", "echo $$ > '" + pidFile.string() + "'; exec sleep 10"}, Seconds(0.3)), std::nullopt);
  EXPECT_TRUE(lines.contains("\U0001F4F8 [CAPTURE/PROCESS] sh timed out after 0.3s"));
  // The pid stays 0 if the file is missing or holds no number. The assertion must stop the test
  // then, because kill with pid 0 addresses the test's own process group and would succeed.
  pid_t pid = 0;
  std::ifstream(pidFile) >> pid;
  ASSERT_GT(pid, 0);
  // Signal 0 delivers nothing and merely asks whether the pid exists. A zombie still exists, so a
  // failing call shows that the child was reaped as well as ended.
  EXPECT_NE(::kill(pid, 0), 0) << "no child, not even a zombie, is left";
  fs::remove(pidFile);
  EXPECT_TRUE(leftNoFile());
}

TEST_F(CaptureSubprocessTest, SeveralMegabytesComeBackWhole) {
  auto out = run("/bin/sh", {"-c", "head -c 6000000 /dev/zero | tr '\\0' 'x'"});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size(), 6000000u);
  EXPECT_EQ(out->find_first_not_of('x'), std::string::npos);
}

TEST_F(CaptureSubprocessTest, TheOutputFileIsPrivateFromTheStartAndNeverTakesAnExistingOne) {
  platform::FakeProcessRunner fake;
  // The result is ignored, because the fake is there to record the call that the capture makes of
  // the runner.
  runSubprocessWithTimeout(fake, "/usr/bin/tool", {"-a"}, Seconds(2), dir.path());
  auto calls = fake.calls();
  ASSERT_EQ(calls.size(), 1u);
  const auto& call = calls.front();
  EXPECT_EQ(call.kind, platform::FakeProcessRunner::Call::Kind::runToFile);
  EXPECT_EQ(call.argv, (std::vector<std::string>{"/usr/bin/tool", "-a"}));
  EXPECT_EQ(call.outputFile.parent_path(), dir.path());
  EXPECT_TRUE(call.outputFile.filename().string().starts_with("larchwise-capture-"));
  // Prefix and total length are checked, but not the 36 characters after the prefix.
  EXPECT_EQ(call.outputFile.filename().string().size(), std::string("larchwise-capture-").size() + 36);

  // The real runner: mode 0600 seen by the tool itself, and a name already taken is refused.
  auto mode = run("/bin/sh", {"-c", "stat -L -c %a /proc/self/fd/1"});
  // The path names stat's own standard output, and -L follows it to the output file. The mode has
  // to be read while the tool runs, as the file is gone once the call returns.
  EXPECT_EQ(mode, "600\n");
  const fs::path taken = dir.path() / "taken";
  std::ofstream(taken) << "keep";
  // The runner is called directly here, because run() offers no way to choose the name of the
  // output file.
  auto refused = runner.runToFile({"/bin/echo", "x"}, {}, Seconds(5), taken);
  EXPECT_TRUE(refused.outputFileRefused);
  EXPECT_TRUE(fs::exists(taken)) << "a file that was not ours stays";
}

}  // namespace
}  // namespace lw
