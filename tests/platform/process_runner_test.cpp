// The posix_spawn runner with real child processes.

#include "platform/process/linux/posix_process_runner.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "base/files.h"
#include "base/log.h"
#include "support/process.h"

namespace lw::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Both graces are cut to half a second so that the tests which use one up stay short.
struct ProcessRunnerTest : ::testing::Test {
  files::TemporaryDirectory dir;
  PosixProcessRunner runner{SystemClock::shared(), {.terminationGrace = Seconds(0.5), .outputGrace = Seconds(0.5)}};

  // Waits for content, not just existence, because the shell creates the file before echo writes
  // to it. If no number comes, the result is 0, and gone(0) is false because that asks about our
  // own process group, so the caller's check fails too.
  pid_t pidIn(const fs::path& file) {
    pid_t pid = 0;
    EXPECT_TRUE(testing::waitFor([&] { return fs::exists(file) && fs::file_size(file) > 0; }));
    std::ifstream(file) >> pid;
    return pid;
  }
  // Signal 0 delivers nothing and only asks whether the process exists. A zombie still exists, so
  // true means that the child has also been reaped.
  static bool gone(pid_t pid) { return ::kill(pid, 0) != 0; }
};

TEST_F(ProcessRunnerTest, OutputOfBothStreamsAndTheExitStatus) {
  auto outcome = runner.run({"sh", "-c", "echo out; echo oops >&2; exit 3"}, {}, Seconds(10));
  EXPECT_EQ(outcome.end, RunOutcome::End::exited);
  // The shell ended normally, so the signal is 0, but the status 3 still makes the run
  // unsuccessful.
  EXPECT_EQ(outcome.exit, (ProcessExit{.exitCode = 3, .signal = 0}));
  EXPECT_EQ(outcome.output, "out\noops\n");
  EXPECT_FALSE(outcome.succeeded());
}

TEST_F(ProcessRunnerTest, EmptyOrNonUtf8OutputGivesNothing) {
  auto empty = runner.run({"true"}, {}, Seconds(10));
  EXPECT_TRUE(empty.succeeded());
  EXPECT_EQ(empty.output, std::nullopt);
  // The octal escapes become the bytes 0xFF 0xFE, which never occur in UTF-8. The run still
  // succeeds; only its output is dropped.
  auto binary = runner.run({"printf", "\\377\\376"}, {}, Seconds(10));
  EXPECT_TRUE(binary.succeeded());
  EXPECT_EQ(binary.output, std::nullopt);
}

TEST_F(ProcessRunnerTest, AProgramThatCannotStartIsReportedAsSuch) {
  auto outcome = runner.run({"/nonexistent/program"}, {}, Seconds(10));
  EXPECT_EQ(outcome.end, RunOutcome::End::failedToStart);
  EXPECT_FALSE(outcome.error.empty());
  // An empty command line has no program to start and must fail as a result, not crash.
  EXPECT_FALSE(runner.run({}, {}, Seconds(10)).succeeded());
  EXPECT_FALSE(runner.spawn({"/nonexistent/program"}, {}, {}));
}

TEST_F(ProcessRunnerTest, TheOverlayReachesTheChildThroughItsEnvironmentOnly) {
  // The quote, backslash, command substitution and newline would be altered if the value ever
  // passed through shell text.
  const std::string value = "it's \\ $(touch x)\nline";
  auto outcome = runner.run({"sh", "-c", "printf '%s|%s' \"$LW_VALUE\" \"$HOME\""},
                            {{"LW_VALUE", value}, {"HOME", "/elsewhere"}}, Seconds(10));
  EXPECT_EQ(outcome.output, value + "|/elsewhere");
  // Environment entries are split at the first equals sign, so this one would read as A with the
  // value B=x.
  EXPECT_FALSE(runner.run({"true"}, {{"A=B", "x"}}, Seconds(10)).succeeded()) << "a name holding '='";
}

TEST_F(ProcessRunnerTest, AtTheLimitTheGroupIsTerminatedAndNothingReturned) {
  log::Capture logs;
  // exec keeps the shell's pid, so the file names the very process that must be gone at the limit.
  // The word partial is printed in time and is still discarded.
  auto outcome = runner.run(
      {"sh", "-c", "echo $$ > " + (dir.path() / "pid").string() + "; echo partial; exec sleep 30"}, {}, Seconds(0.5));
  EXPECT_EQ(outcome.end, RunOutcome::End::timedOut);
  EXPECT_EQ(outcome.output, std::nullopt);
  EXPECT_TRUE(gone(pidIn(dir.path() / "pid"))) << "terminated and reaped";
  EXPECT_EQ(logs.count("⏱️ sh did not return within 0.5s — giving up"), 1u);
}

TEST_F(ProcessRunnerTest, AChildThatIgnoresTermIsKilled) {
  // The shell ignores SIGTERM and keeps looping, so it outlives the first signal and only SIGKILL
  // after the grace ends it.
  auto outcome = runner.run(
      {"sh", "-c", "trap '' TERM; echo $$ > " + (dir.path() / "pid").string() + "; while :; do sleep 0.1; done"}, {},
      Seconds(0.5));
  EXPECT_EQ(outcome.end, RunOutcome::End::timedOut);
  EXPECT_TRUE(gone(pidIn(dir.path() / "pid")));
}

TEST_F(ProcessRunnerTest, ABackgroundChildHoldingTheOutputDoesNotHoldTheCaller) {
  log::Capture logs;
  // The background sleep inherits the output and keeps it open after the shell exits, so the end
  // of output would take 30 seconds. The output grace ends the wait earlier.
  auto outcome =
      runner.run({"sh", "-c", "sleep 30 & echo $! > " + (dir.path() / "pid").string() + "; echo hi"}, {}, Seconds(10));
  pid_t background = pidIn(dir.path() / "pid");
  EXPECT_EQ(outcome.end, RunOutcome::End::exited);
  EXPECT_TRUE(outcome.exit.succeeded());
  EXPECT_EQ(outcome.output, std::nullopt) << "the output never ended";
  EXPECT_TRUE(logs.contains("⏱️ sh output never reached EOF — giving up"));
  ::kill(background, SIGKILL);
}

TEST_F(ProcessRunnerTest, SpawnedChildrenAreReapedWithTheirStatus) {
  // Starts at a value no exit status can have, and is atomic because this thread polls it while
  // the callback may run on another.
  std::atomic<int> code{-100};
  auto pid = runner.spawn({"sh", "-c", "exit 7"}, {}, [&](ProcessExit e) { code = e.exitCode; });
  ASSERT_TRUE(pid);
  EXPECT_TRUE(testing::waitFor([&] { return code == 7; }));
  // A child still running would give 0 and an unreaped one its own pid; -1 means that there is no
  // such child any more.
  EXPECT_EQ(::waitpid(pid.value(), nullptr, WNOHANG), -1) << "already reaped: no zombie";

  std::atomic<int> signal{0};
  auto sleeper = runner.spawn({"sleep", "30"}, {}, [&](ProcessExit e) { signal = e.signal; });
  ASSERT_TRUE(sleeper);
  ::kill(sleeper.value(), SIGTERM);
  EXPECT_TRUE(testing::waitFor([&] { return signal == SIGTERM; }));
}

// The kernel keeps one folder per thread of the process here.
std::size_t threadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST_F(ProcessRunnerTest, ManyRunningChildrenShareOneReaperAndEachGetsItsOwnEnd) {
  // The reaper exists once the first child is watched.
  ASSERT_TRUE(runner.spawn({"true"}, {}, {}));
  const std::size_t before = threadCount();
  std::mutex mutex;
  std::map<pid_t, int> signals;  // the signal each child's onExit reported
  std::map<pid_t, int> sent;
  for (int i = 0; i < 40; ++i) {
    // The pid is known only once spawn returns, but the child could end sooner. The callback
    // therefore shares this slot and blocks on the mutex until it is filled.
    auto pid = std::make_shared<pid_t>(0);
    std::lock_guard lock(mutex);  // the child's end is recorded under its own pid
    auto spawned = runner.spawn({"sleep", "30"}, {}, [&, pid](ProcessExit e) {
      std::lock_guard lock(mutex);
      signals[*pid] = e.signal;
    });
    ASSERT_TRUE(spawned);
    *pid = spawned.value();
    // Odd children get SIGTERM and even ones SIGKILL, so an end credited to the wrong child can
    // show up in the comparison.
    sent[*pid] = i % 2 ? SIGTERM : SIGKILL;
  }
  EXPECT_LE(threadCount(), before) << "no thread waits for each child";
  for (const auto& [pid, signal] : sent) ::kill(pid, signal);
  EXPECT_TRUE(testing::waitFor([&] {
    std::lock_guard lock(mutex);
    return signals.size() == sent.size();
  }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(signals, sent);
}

}  // namespace
}  // namespace lw::platform
