// Which running Firefox holds a profile, read from a fake /proc tree whose descriptor links point
// into a temporary profile tree.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "base/files.h"
#include "base/log.h"
#include "base/settings.h"
#include "capture/browser_profile_detector.h"
#include "platform/apps/linux/proc_process_table.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// The real /proc reader over a fake tree; liveness from the tree too, since its ids are made up.
class FakeProcTree final : public platform::ProcessTable {
 public:
  // Members are initialised in declaration order, so root_ is filled before proc_ reads it. proc_
  // takes the member because the parameter has already been moved from.
  explicit FakeProcTree(fs::path root) : root_(std::move(root)), proc_(root_) {}
  bool hasChildProcess(pid_t parent) const override { return proc_.hasChildProcess(parent); }
  // A process counts as running while its folder exists and its id is not in gone. Putting an id
  // in gone therefore ends the process but leaves its descriptor links readable, as when it exits
  // between two reads.
  bool isRunning(pid_t pid) const override { return fs::exists(root_ / std::to_string(pid)) && !gone.contains(pid); }
  std::vector<std::string> openFilePaths(pid_t pid) const override { return proc_.openFilePaths(pid); }
  std::vector<std::string> commandLine(pid_t pid) const override { return proc_.commandLine(pid); }
  std::vector<std::int32_t> firefoxMainProcesses() const override { return proc_.firefoxMainProcesses(); }

  // Returns void because ASSERT_TRUE needs it. Each id can be added once per tree, since
  // create_symlink throws when the link is already there.
  void addFirefox(int pid, const std::vector<fs::path>& openFiles) {
    fs::path folder = root_ / std::to_string(pid);
    fs::create_directories(folder / "fd");
    fs::create_symlink("/usr/lib/firefox-esr/firefox-esr", folder / "exe");
    // The length is passed because a plain C string would stop at the first NUL: 11 + 1 for the
    // program, 2 + 1 for -P and 1 + 1 for x make 17 bytes.
    ASSERT_TRUE(files::writeAtomically(folder / "cmdline", std::string("firefox-esr\0-P\0x\0", 17)));
    int fd = 3;
    // Numbers start at 3, after the three standard streams. A symlink may point at a file that
    // does not exist, so the tests never have to create the lock files.
    for (const auto& file : openFiles) fs::create_symlink(file, folder / "fd" / std::to_string(fd++));
  }

  std::set<pid_t> gone;

 private:
  fs::path root_;
  platform::ProcProcessTable proc_;
};

struct RunningInstances : ::testing::Test {
  files::TemporaryDirectory dir;
  files::XdgDirs folders = files::XdgDirs::underRoot(dir.path());
  // Derived from folders, and the detector below is built from settings, folders and proc, so the
  // declaration order of these members matters.
  fs::path data = folders.home / ".mozilla/firefox";
  FakeProcTree proc{dir.path() / "proc"};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  BrowserProfileDetector detector{*settings, folders, proc};

  void SetUp() override {
    fs::create_directories(dir.path() / "proc");
    fs::create_directories(data / "w.work");
    fs::create_directories(data / "p.play");
    fs::create_directories(dir.path() / "real/linked.target");
    // The "linked" profile is listed through a symlinked folder; the kernel reports the real path.
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
    ASSERT_TRUE(files::writeAtomically(
        data / "profiles.ini",
        "[Profile0]\nName=work\nPath=w.work\n[Profile1]\nName=play\nPath=p.play\n[Profile2]\nName=linked\nPath=" +
            (dir.path() / "link/linked.target").string() + "\nIsRelative=0\n"));
  }
  // The path is built from the folder name under the Firefox data folder, not from the profile's
  // display name.
  fs::path lock(const char* folder) const { return data / folder / ".parentlock"; }
};

TEST_F(RunningInstances, AListedProfileHeldByOneProcessGivesThatProcess) {
  proc.addFirefox(100, {"/dev/null", lock("p.play")});
  proc.addFirefox(200, {lock("w.work"), data / "w.work" / "places.sqlite"});
  EXPECT_EQ(detector.runningFirefoxProfilesByPID("work"), 200);
  EXPECT_EQ(detector.runningFirefoxProfilesByPID("w.work"), 200) << "by folder name";
  EXPECT_EQ(detector.runningFirefoxProfilesByPID("play"), 100);
  // The descriptor link to the lock stays in the tree, so the empty answer below comes from the
  // liveness check and not from a lost match.
  proc.gone.insert(200);
  EXPECT_EQ(detector.runningFirefoxProfilesByPID("work"), std::nullopt) << "gone in the meantime";
}

TEST_F(RunningInstances, AListedProfileHeldByNoneGivesNothingEvenWithOneFirefox) {
  proc.addFirefox(100, {lock("p.play")});
  log::Capture logs;
  EXPECT_EQ(detector.runningFirefoxProfilesByPID("work"), std::nullopt);
  EXPECT_EQ(logs.count("retrying"), 0u) << "the process named a profile, just another one";
}

TEST_F(RunningInstances, AnUnlistedProfileGivesTheOnlyFirefox) {
  proc.addFirefox(100, {});
  EXPECT_EQ(detector.runningFirefoxProfilesByPID("elsewhere"), 100);
  EXPECT_EQ(detector.runningFirefoxProfilesByPID(""), 100);
  // With one process there was nothing to choose between; a second one makes the choice ambiguous,
  // and no process is returned rather than the first.
  proc.addFirefox(101, {});
  EXPECT_EQ(detector.runningFirefoxProfilesByPID("elsewhere"), std::nullopt);
}

TEST_F(RunningInstances, TwoHoldersGiveNothing) {
  proc.addFirefox(100, {lock("w.work")});
  proc.addFirefox(101, {lock("w.work")});
  EXPECT_EQ(detector.runningFirefoxProfilesByPID("work"), std::nullopt);
}

TEST_F(RunningInstances, AProfileBehindASymlinkedFolderStillMatches) {
  // The link holds the resolved path while profiles.ini names the one through "link", so comparing
  // the two as plain text would miss the match.
  proc.addFirefox(100, {dir.path() / "real/linked.target/.parentlock"});
  EXPECT_EQ(detector.runningFirefoxProfilesByPID("linked"), 100);
}

TEST_F(RunningInstances, OnlyTheLockFileItselfCounts) {
  // The first name merely ends in the lock's name, and the second carries the suffix the kernel
  // adds to a deleted file, so a match on either end of the name would be wrong here.
  proc.addFirefox(100, {data / "w.work" / "x.parentlock"});
  proc.addFirefox(101, {fs::path(lock("w.work").string() + " (deleted)")});
  log::Capture logs;
  EXPECT_EQ(detector.runningFirefoxProfilesByPID("work"), std::nullopt);
  // Two processes run and neither names a profile, hence two lines; a process that does name one
  // causes no retry.
  EXPECT_EQ(logs.count("🦊 [FIREFOX/PID] profile lookup unavailable; retrying once"), 2u);
}

TEST_F(RunningInstances, NoFirefoxRunningGivesNothing) {
  EXPECT_EQ(detector.runningFirefoxProfilesByPID("work"), std::nullopt);
  EXPECT_EQ(detector.runningFirefoxProfilesByPID("elsewhere"), std::nullopt);
}

}  // namespace
}  // namespace lw
