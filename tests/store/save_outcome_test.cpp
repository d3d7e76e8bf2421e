// Saves that reach the disk or say why not: failed writes leave memory as the disk holds it, the two
// workspace files change together even when the process dies mid-save, links are written through,
// and a damaged file is backed up once.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "base/log.h"
#include "store/store_fixture.h"
#include "store/workspace_file_pair.h"
#include "support/write_limit.h"

namespace lw::testing {
namespace {

using SaveOutcome = StoreFixture;

// Returns the names in the store's own order, so comparing with a one-element vector checks the
// count and the name together.
std::vector<std::string> workspaceNames(const std::vector<BrowserProfile>& profiles) {
  std::vector<std::string> out;
  for (const auto& p : profiles) out.push_back(p.name);
  return out;
}

// Each pass saves one workspace while writes work, limits the folder, and then tries every kind of
// change in turn. Every one must report failure, and afterwards the list, the selection and the
// conflict policy must be what they were before.
TEST_F(SaveOutcome, AFailedWriteIsReportedWithItsFolderAndTheWorkspacesStayAsOnDisk) {
  enum class Limit { readOnly, full };
  for (Limit limit : {Limit::readOnly, Limit::full}) {
    SCOPED_TRACE(limit == Limit::readOnly ? "read-only folder" : "full disk");
    // The second pass must not load the first pass's files, so the folder goes before the limit is
    // set up on it.
    fs::remove_all(tmp.path() / "share");
    WriteLimit folder(dataDir());
    if (!folder.usable()) GTEST_SKIP() << "root without the right to mount: no write can be made to fail";
    auto store = makeStore();
    ASSERT_TRUE(store->addProfile(workspace("Kept"), WorkspaceCreationSource::manual));
    const BrowserProfile kept = store->profiles().front();
    store->setSelectedProfileId(kept.id);
    // Work queued by the setup has to run before the recorded events are cleared, or it would show
    // up later as if a failed change had caused it.
    mainThread.runUntilIdle();
    analytics.events.clear();
    // Sync is on only for the failing part. With it off, the empty request list checked below
    // would prove nothing.
    settings->setBool("CloudKitSyncEnabled", true);
    syncEngine.syncRequests.clear();

    limit == Limit::readOnly ? folder.makeReadOnly() : folder.fill();
    SaveResult added = store->addProfile(workspace("Lost"), WorkspaceCreationSource::capture);
    EXPECT_FALSE(added.reachedDisk());
    EXPECT_EQ(added.folder(), dataDir());
    // Without a mount of its own the folder fails with a permission error in both passes. With
    // one, the two limits give their own system messages.
    const char* reason = !folder.mounted()          ? "Permission denied"
                         : limit == Limit::readOnly ? "Read-only file system"
                                                    : "No space left on device";
    EXPECT_EQ(added.reason(), reason);
    EXPECT_EQ(added.message(), "Could not write to " + dataDir().string() + ": " + reason + ".");

    // A changed copy, so that kept remains the reference for the comparisons below.
    BrowserProfile renamed = kept;
    renamed.name = "Renamed";
    EXPECT_FALSE(store->updateProfile(renamed));
    EXPECT_FALSE(store->renameProfile(kept.id, "Renamed"));
    EXPECT_FALSE(store->deleteProfile(kept));
    EXPECT_FALSE(store->createNewProfile());
    // Preparing a replacement is expected to work even now; it is the commit that must fail.
    auto replacement = store->prepareWorkspaceReplacement(kept.id, workspace("Captured"));
    ASSERT_TRUE(replacement);
    EXPECT_FALSE(store->commitWorkspaceReplacement(*replacement).saved);
    EXPECT_FALSE(store->setSpaceConflictPolicy(SpaceConflictPolicy::alwaysMoveAll, kept.id));
    // Changes from other computers are taken back too: the sync engine fetches them again.
    EXPECT_FALSE(store->applyRemoteProfile(workspace("From elsewhere").splitForSync().first));
    EXPECT_FALSE(store->applyRemoteProfile(renamed.splitForSync().first));
    EXPECT_FALSE(store->applyRemoteDeletion(kept.id));

    EXPECT_EQ(workspaceNames(store->profiles()), std::vector<std::string>{"Kept"});
    EXPECT_EQ(store->profiles().front(), kept);
    EXPECT_EQ(store->selectedProfileId(), kept.id);
    EXPECT_EQ(store->spaceConflictPolicy(kept.id), SpaceConflictPolicy::alwaysAskUser);
    // Events or uploads posted to the main thread would stay unseen until it runs, so it is
    // drained before the lists are checked.
    mainThread.runUntilIdle();
    EXPECT_TRUE(analytics.events.empty()) << "nothing that did not happen is counted";
    EXPECT_TRUE(syncEngine.syncRequests.empty()) << "nothing this computer did not keep is uploaded";
    EXPECT_TRUE(syncEngine.deletions.empty());

    folder.lift();
    // Copied before the store is destroyed. The limit is lifted first, so the restarted store
    // works on a normal folder.
    const auto shown = store->profiles();
    store.reset();
    auto restarted = makeStore();
    EXPECT_EQ(restarted->profiles(), shown) << "what was shown is what the next start loads";
    // The settings outlive the pass, so sync is switched off again for the next pass's setup.
    settings->setBool("CloudKitSyncEnabled", false);
  }
}

// One workspace whose name and window state (in the overlay) both carry the save's number.
BrowserProfile savedGeneration(BrowserProfile p, std::int64_t n) {
  // The prefix is exactly four characters long, which generationIn relies on to read the number
  // back.
  p.name = "gen " + std::to_string(n);
  DeviceSpaceMap map;
  map.displayUUID = "D";
  map.lastSeenSpaceCount = n;
  p.spaceMapsByDisplay = std::map<std::string, DeviceSpaceMap>{{"D", map}};
  return p;
}

// Skips "gen ", so "gen 12" gives 12. A name without digits after the prefix makes stoll throw.
std::int64_t generationIn(const BrowserProfile& p) { return std::stoll(p.name.substr(4)); }

// A child process saves rising numbers without pause and reports each finished one through a pipe.
// The parent kills it at a random moment, loads the files as the next start would, and checks that
// both files carry the same number and that it is not below the last one reported.
TEST_F(SaveOutcome, KilledDuringSavesTheFilesAlwaysHoldOneSaveAndEveryAcknowledgedOne) {
  // Memory-backed where there is one: the process dies, the machine does not.
  std::error_code ec;
  // Declared outside the branch so that the folder lasts until the test ends.
  std::optional<files::TemporaryDirectory> shm;
  if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
    const char* given = std::getenv("TMPDIR");
    // The value is copied because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::optional<std::string> saved = given ? std::optional<std::string>(given) : std::nullopt;
    ::setenv("TMPDIR", "/dev/shm", 1);
    // TMPDIR points to /dev/shm only while this folder is created. It is then put back, or unset
    // if it was not set before.
    shm.emplace("larchwise-kill");
    saved ? ::setenv("TMPDIR", saved->c_str(), 1) : ::unsetenv("TMPDIR");
    // makeStore and dataDir read this member at each call, so everything below works in the new
    // folder.
    paths = ProfileStorePaths{shm->path() / "share", std::nullopt};
  }
  const BrowserProfile first = savedGeneration(workspace("gen 0"), 0);
  writeStore({first}, {{first.id, first.splitForSync().second}});

  // A fixed seed repeats the same choices in each run, though the moment a kill lands still
  // depends on scheduling.
  std::mt19937 random(73);
  int mismatched = 0, lost = 0, unreadable = 0;
  std::int64_t lastSeen = 0;
  for (int kill = 0; kill < 300; ++kill) {
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this block: it loops until killed or ends with _exit. Returning would
    // run the fixture's destructors in the child and delete the folder the parent still uses.
    if (child == 0) {
      ::close(acks[0]);
      std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
      (void)quiet;
      auto store = makeStore();
      BrowserProfile p = store->profiles().front();
      // Numbering goes on from what the disk holds: after loading "gen 41" the first save is 42,
      // so numbers keep rising from one child to the next.
      for (std::int64_t n = generationIn(p) + 1;; ++n) {
        if (SaveResult saved = store->updateProfile(savedGeneration(p, n)); !saved) {
          std::fprintf(stderr, "save %lld failed: %s\n", static_cast<long long>(n), saved.message().c_str());
          ::_exit(3);
        }
        // Sent only after the save has returned success, so a number in the pipe stands for a save
        // that must survive the kill.
        if (::write(acks[1], &n, sizeof n) != sizeof n) ::_exit(4);
      }
    }
    ::close(acks[1]);
    // Starting from lastSeen means that a child must not lose what an earlier one left. The parent
    // has closed its own write end; otherwise the read loop after the kill would wait forever
    // instead of ending once the buffered numbers are taken.
    std::int64_t acknowledged = lastSeen, n = 0;
    // Let it finish a save or two, then strike at some point of the next.
    for (int saves = 1 + static_cast<int>(random() % 2); saves > 0; --saves)
      if (::read(acks[0], &n, sizeof n) == sizeof n) acknowledged = n;
    ::usleep(static_cast<useconds_t>(random() % 3000));
    ::kill(child, SIGKILL);
    while (::read(acks[0], &n, sizeof n) == sizeof n) acknowledged = n;
    ::close(acks[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit codes 3 and 4 mean that a save or a pipe write failed in the child. Those are ordinary
    // exits, not the signal expected here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << status;

    auto store = makeStore();
    // Without exactly one loaded workspace there is no number to compare, so the loop ends here.
    if (!store->lastLoadStatus().isSuccess() || store->profiles().size() != 1) {
      ++unreadable;
      break;
    }
    const BrowserProfile& loaded = store->profiles().front();
    const std::int64_t gen = generationIn(loaded);
    const auto& maps = loaded.spaceMapsByDisplay;
    // A name of "gen 7" beside a window state of 6 means that the two files come from different
    // saves.
    if (!maps || !maps->contains("D") || maps->at("D").lastSeenSpaceCount != gen) ++mismatched;
    // Being ahead is fine: with 12 acknowledged, 13 may load because the kill fell between the
    // save and its report. Loading 11 would be a loss.
    if (gen < acknowledged) ++lost;
    lastSeen = gen;
  }
  EXPECT_EQ(unreadable, 0);
  EXPECT_EQ(mismatched, 0) << "workspaces loaded with another save's window state";
  EXPECT_EQ(lost, 0) << "acknowledged saves missing after the kill";
  // The parent waits for at least one report before each kill, so 300 children starting from 0
  // must bring the number to 300 or more.
  EXPECT_GE(lastSeen, 300) << "every child saved";
}

// The journal is the commit point: with it the next load finishes the replacement, and without it
// the old pair stays.
TEST_F(SaveOutcome, ASaveInterruptedAfterItsCommitIsCompletedByTheNextLoad) {
  writeStore({workspace("Old")});
  const std::string oldSynced = read(syncableFile()), oldOverlay = read(overlayFile());
  // The uncommitted pass has to come first, because the committed one replaces the contents that
  // oldSynced and oldOverlay describe.
  for (bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "after the journal" : "before the journal");
    // The callback returning false stops the write once the new contents and the journal are in
    // place but neither file is replaced, which is the state a process dying there leaves.
    auto stage = writeWorkspaceFilePair({dataDir(), "[\"new synced\"]", "[\"new overlay\"]", [] { return false; }});
    ASSERT_TRUE(stage);
    // Taking the journal away turns this into a save that died before its commit.
    if (!committed) fs::remove(dataDir() / kWorkspaceSaveJournalFileName);
    EXPECT_EQ(read(syncableFile()), oldSynced) << "nothing is replaced before the commit";
    finishInterruptedPairWrite(dataDir());
    EXPECT_EQ(read(syncableFile()), committed ? "[\"new synced\"]" : oldSynced);
    EXPECT_EQ(read(overlayFile()), committed ? "[\"new overlay\"]" : oldOverlay);
    EXPECT_FALSE(fs::exists(dataDir() / kWorkspaceSaveJournalFileName));
  }
  // A journal naming files other than a staged copy of ours beside them renames nothing.
  write(dataDir() / "victim", "keep");
  // The victim file exists and lies in the right folder, but it is not a staged copy, so it must
  // neither be moved nor become the workspace file.
  write(dataDir() / kWorkspaceSaveJournalFileName,
        "{\"syncable_profiles.json\":\"" + (dataDir() / "victim").string() + "\"}");
  finishInterruptedPairWrite(dataDir());
  EXPECT_EQ(read(dataDir() / "victim"), "keep");
  // Still the content from the committed pass.
  EXPECT_EQ(read(syncableFile()), "[\"new synced\"]");
}

TEST_F(SaveOutcome, SymlinkedDataFilesKeepTheirLinksAndTheTargetsTakeTheSave) {
  const fs::path dotfiles = tmp.path() / "dotfiles" / "larchwise";
  fs::create_directories(dotfiles);
  fs::create_directories(dataDir());
  writeStore({workspace("Old")});
  for (const char* name : {"syncable_profiles.json", "device_overlay.json"}) {
    fs::rename(dataDir() / name, dotfiles / name);
    // A relative link resolves from the folder that holds it, so two steps up from the data folder
    // have to reach the temporary root.
    fs::create_symlink(fs::path("../../dotfiles/larchwise") / name, dataDir() / name);
  }
  auto store = makeStore();
  ASSERT_EQ(workspaceNames(store->profiles()), std::vector<std::string>{"Old"});
  ASSERT_TRUE(store->renameProfile(store->profiles().front().id, "New"));

  for (const char* name : {"syncable_profiles.json", "device_overlay.json"}) {
    // Renaming a new file over the link itself would leave a plain file here and the target
    // outdated.
    EXPECT_TRUE(fs::is_symlink(dataDir() / name)) << name;
    EXPECT_EQ(fs::read_symlink(dataDir() / name), fs::path("../../dotfiles/larchwise") / name);
  }
  EXPECT_NE(read(dotfiles / "syncable_profiles.json").find("\"New\""), std::string::npos);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dotfiles)) ++entries;
  EXPECT_EQ(entries, 2u) << "no temporary file is left beside the targets";
  store.reset();
  EXPECT_EQ(workspaceNames(makeStore()->profiles()), std::vector<std::string>{"New"});
}

// Directory order is unspecified, so taking front() of the result is meaningful only while there
// is a single copy.
std::vector<fs::path> decodeFailedCopies(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".decode-failed-") != std::string::npos) out.push_back(e.path());
  return out;
}

TEST_F(SaveOutcome, EachDamagedContentIsBackedUpOnceHoweverOftenItFailsToLoad) {
  write(syncableFile(), "{ damaged");
  for (int start = 0; start < 3; ++start) {
    auto store = makeStore();
    EXPECT_TRUE(store->lastLoadStatus().isFailed());
    ASSERT_TRUE(store->lastProfileLoadError()->backupURL());
    EXPECT_EQ(*store->lastProfileLoadError()->backupURL(), decodeFailedCopies(dataDir()).front());
    // A later time would give a second backup another timestamp, so a repeated copy could not hide
    // behind the same file name.
    clock.advance(Seconds(60));
  }
  EXPECT_EQ(decodeFailedCopies(dataDir()).size(), 1u);
  write(syncableFile(), "{ damaged otherwise");
  (void)makeStore();
  EXPECT_EQ(decodeFailedCopies(dataDir()).size(), 2u) << "another damage is another backup";
}

// The peak resident memory since the last reset, in MB.
long peakMegabytes() {
  // The kernel gives the value in kB: "VmHWM: 20480 kB" yields 20. The result is -1 where there is
  // no such line, and the caller then skips its memory check.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  return -1;
}

// On Linux, writing 5 here sets the peak back to the current resident size.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

TEST_F(SaveOutcome, AFileBeyondTheSizeLimitIsKeptAndRefusedWithTheReasonAndNeverReadWhole) {
  fs::create_directories(dataDir());
  { std::ofstream sparse(syncableFile()); }
  // 1 << 30 bytes are the 1024 MB named in the messages. Extending an empty file leaves a hole,
  // which takes almost no space on file systems with sparse files.
  const std::uintmax_t size = std::uintmax_t{1} << 30;
  fs::resize_file(syncableFile(), size);
  // The comma operator resets the peak first and then reads it, which gives the baseline for the
  // growth measured at the end.
  const long before = (resetPeak(), peakMegabytes());
  log::Capture lines;
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "first start: a copy is made" : "second start: the copy is found");
    auto store = makeStore();
    ASSERT_TRUE(store->lastLoadStatus().isFailed());
    EXPECT_EQ(store->lastProfileLoadError()->underlying().message,
              "syncable_profiles.json is too large (1024 MB; the limit is 64 MB)");
    EXPECT_EQ(store->lastLoadStatus().reason(),
              "Larchwise could not load your workspace data (syncable_profiles.json): too large (1024 MB; the limit is "
              "64 MB). A timestamped backup was saved in the same folder.");
    ASSERT_TRUE(store->lastProfileLoadError()->backupURL()) << "starting empty cannot lose it";
    EXPECT_EQ(fs::file_size(*store->lastProfileLoadError()->backupURL()), size);
    EXPECT_EQ(decodeFailedCopies(dataDir()).size(), 1u);
    clock.advance(Seconds(60));
  }
  EXPECT_TRUE(
      lines.contains("❌ syncable_profiles.json is too large (1024 MB; the limit is 64 MB); it is kept as it is"));
  EXPECT_EQ(fs::file_size(syncableFile()), size);
  if (before >= 0) {
    // Holding the whole file in memory even once would add about 1024 MB, far above this bound.
    EXPECT_LT(peakMegabytes() - before, 100) << "the file is compared and copied in bounded chunks";
  }
  for (const auto& b : decodeFailedCopies(dataDir())) fs::remove(b);
}

}  // namespace
}  // namespace lw::testing
