/*
 * Takes the crash path from end to end: a forked child dies of a real SIGSEGV and leaves a file,
 * and a tracker started later in the parent either posts that file to a loopback server or deletes
 * it, depending on the analytics_opted_in setting. CrashRig joins tracker, reporter, in-memory
 * settings and a fake capture around one temporary directory, so real signal handlers are only
 * installed in the child. Order matters in these tests: the file and the setting come first, then
 * start(), then drain(), and only then are the server's requests read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "platform/crash/crash_capture.h"
#include "support/loopback_http_server.h"
#include "support/telemetry_fakes.h"
#include "telemetry/crash_report_tracker.h"
#include "telemetry/http_crash_reporter.h"

namespace lw {
namespace {

using testing::LoopbackHttpServer;
using testing::RecordingCrashReporter;

// The handler's behaviour only shows in a process that really dies.
std::filesystem::path crashAChild(const std::filesystem::path& dir) {
  // The child leaves only through the signal or _exit, which skips the exit handlers and stdio
  // buffers copied from the parent. Code 3 means install failed, 4 means raise returned without
  // killing the process.
  const pid_t child = ::fork();
  if (child == 0) {
    auto capture = platform::makeSignalCrashCapture();
    if (!capture->install(dir)) ::_exit(3);
    // The line break in the phase checks that a tag value cannot split a line of the text file;
    // the parent reads it back as "placement second line".
    capture->setTags({{"restore_in_flight", "true"}, {"restore_phase", "placement\nsecond line"}});
    ::raise(SIGSEGV);
    ::_exit(4);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The exit code is only printed when this check fails, which is when the child left by itself,
  // so 3 or 4 names the step that went wrong.
  EXPECT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  }
  // Expects exactly one report, so callers must pass a directory that holds none yet. With no file
  // the result is an empty path, which keeps front() off an empty vector.
  const auto files = platform::pendingCrashFiles(dir);
  EXPECT_EQ(files.size(), 1u);
  return files.empty() ? std::filesystem::path() : files.front();
}

// Stands in for the signal handlers: it only records whether the reporter switched capture on and
// which tags it passed, and its install cannot fail.
class FakeCapture final : public platform::CrashCapture {
 public:
  bool install(const std::filesystem::path&) override { return installed = true; }
  void uninstall() override { installed = false; }
  bool isInstalled() const override { return installed; }
  void setTags(const std::map<std::string, std::string>& t) override { tags = t; }
  bool installed = false;
  std::map<std::string, std::string> tags;
};

TEST(CrashCapture, AChildsFatalSignalLeavesAPrivateReportAndStillDies) {
  files::TemporaryDirectory dir;
  const auto file = crashAChild(dir.path() / "crashes");
  ASSERT_FALSE(file.empty());
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: 0600 lets the owner read and
  // write and gives group and others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto report = platform::parseCrashFile(files::readWholeFile(file).value());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->signal, SIGSEGV);
  EXPECT_EQ(report->signalName, "SIGSEGV");
  EXPECT_EQ(report->tags, (std::map<std::string, std::string>{{"restore_in_flight", "true"},
                                                              {"restore_phase", "placement second line"}}));
  // Only the presence of frames is checked, since their content changes with the build and the
  // machine.
  EXPECT_FALSE(report->frames.empty());
}

// Three separate reasons to refuse: no text at all, the right header without a signal line, and a
// signal line under a wrong header.
TEST(CrashCapture, MalformedFilesAreNoReport) {
  EXPECT_FALSE(platform::parseCrashFile(""));
  EXPECT_FALSE(platform::parseCrashFile("larchwise-crash 1\nname SIGSEGV\n"));
  EXPECT_FALSE(platform::parseCrashFile("something else\nsignal 11\n"));
}

// Member order matters: the tracker is destroyed before the reporter and settings it refers to,
// and the reporter before the capture whose address it holds.
struct CrashRig {
  explicit CrashRig(const std::string& dsn) {
    // The same "crashes" subdirectory is passed to crashAChild by the tests, which is how the
    // reporter finds the child's file.
    reporter = std::make_unique<HttpCrashReporter>(SystemClock::shared(), &capture,
                                                   HttpCrashReporter::Options{dir.path() / "crashes", "1.4.0"});
    // The closing false says this is not an internal machine. With true the reporter would start
    // with hooks that drop events, as the tracker test further down shows.
    tracker = std::make_unique<CrashReportTracker>(CrashReportTracker::Dependencies{*defaults, *reporter, dsn, false});
  }
  files::TemporaryDirectory dir;
  FakeCapture capture;
  std::unique_ptr<Settings> defaults = Settings::inMemory();
  std::unique_ptr<HttpCrashReporter> reporter;
  std::unique_ptr<CrashReportTracker> tracker;
};

TEST(CrashReporting, TheNextStartSendsTheReportOnlyWithOptIn) {
  LoopbackHttpServer server;
  // The user part of the URL is the key and its path is the request target; both are checked
  // below, one as a header and one on the request line.
  const std::string dsn = "http://public-key@127.0.0.1:" + std::to_string(server.port()) + "/api/7/store/";

  CrashRig optedIn(dsn);
  crashAChild(optedIn.dir.path() / "crashes");
  // Must be set before start(), which decides at that moment whether the waiting file is sent or
  // deleted.
  optedIn.defaults->setBool("analytics_opted_in", true);
  log::Capture capture;
  optedIn.tracker->start();
  EXPECT_TRUE(capture.contains("✅ Crash reporting initialized successfully"));
  EXPECT_TRUE(optedIn.capture.installed);
  // Lets the queued post finish; without it the server's request count could be read too early.
  optedIn.reporter->drain();
  ASSERT_EQ(server.requests().size(), 1u);
  const auto request = server.requests()[0];
  EXPECT_EQ(request.target, "/api/7/store/");
  EXPECT_EQ(request.headers.at("x-larchwise-crash-key"), "public-key");
  const auto body = json::parse(request.body);
  EXPECT_EQ(body["message"], "crash: SIGSEGV");
  EXPECT_EQ(body["tags"]["restore_in_flight"], "true");
  EXPECT_EQ(body["contexts"]["crash"]["signal"], SIGSEGV);
  // A delivered report is removed, or the next start would send it again.
  EXPECT_TRUE(platform::pendingCrashFiles(optedIn.dir.path() / "crashes").empty());

  // Without opt-in the waiting file is deleted unsent, so a later opt-in cannot upload a crash
  // from before it. Both rigs share the server, so its count stays at the 1 from the first.
  CrashRig optedOut(dsn);
  crashAChild(optedOut.dir.path() / "crashes");
  optedOut.tracker->start();
  optedOut.reporter->drain();
  EXPECT_FALSE(optedOut.capture.installed);
  EXPECT_TRUE(platform::pendingCrashFiles(optedOut.dir.path() / "crashes").empty());
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(CrashReporting, AFailedPostKeepsTheFileForTheNextStart) {
  LoopbackHttpServer server;
  server.setStatus(500);
  CrashRig rig("http://k@127.0.0.1:" + std::to_string(server.port()) + "/");
  crashAChild(rig.dir.path() / "crashes");
  rig.defaults->setBool("analytics_opted_in", true);
  rig.tracker->start();
  rig.reporter->drain();
  // One request and one file left over: the failed post is not repeated within this run, and the
  // report stays on disk to be found again.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(platform::pendingCrashFiles(rig.dir.path() / "crashes").size(), 1u);
}

TEST(CrashReporting, OptingInAndOutStartsAndStopsTheClient) {
  LoopbackHttpServer server;
  CrashRig rig("http://k@127.0.0.1:" + std::to_string(server.port()) + "/");
  rig.tracker->start();
  // Must be dropped and not held back for later; the count of exactly one request after opt-in
  // proves it.
  rig.reporter->captureMessage("before opt-in", {});
  EXPECT_FALSE(rig.capture.installed);

  // No second start() and no drain(): the running tracker reacts to the setting before setBool
  // returns.
  rig.defaults->setBool("analytics_opted_in", true);
  EXPECT_TRUE(rig.capture.installed);
  // A change to the lasting scope is passed on to the capture as well, so a later crash file would
  // carry the phase.
  rig.reporter->configureScope([](CrashScope& s) { crash_scope::setRestorePhase(s, "preflight"); });
  EXPECT_EQ(rig.capture.tags.at("restore_phase"), "preflight");
  rig.reporter->captureMessage("restore_main_thread_stall", [](CrashScope& s) {
    // The values are, in order, longest stall, total stalled time, hangs over two seconds, worst
    // phase and samples, so 1500 has to come back as max_stall_ms.
    crash_scope::setRestoreStallContext(s, {1500, 2000, 0, "placement", 9});
  });
  rig.reporter->drain();
  ASSERT_EQ(server.requests().size(), 1u);
  const auto body = json::parse(server.requests()[0].body);
  EXPECT_EQ(body["message"], "restore_main_thread_stall");
  EXPECT_EQ(body["tags"]["worst_phase"], "placement");
  EXPECT_EQ(body["contexts"]["restore_responsiveness"]["max_stall_ms"], 1500);

  // Planted by hand while the client runs, to show that opting out deletes waiting reports as well
  // as stopping the capture.
  ASSERT_TRUE(
      files::writeAtomically(rig.dir.path() / "crashes" / "crash-1-1-11.crash", "larchwise-crash 1\nsignal 11\n"));
  rig.defaults->setBool("analytics_opted_in", false);
  EXPECT_FALSE(rig.capture.installed);
  EXPECT_TRUE(platform::pendingCrashFiles(rig.dir.path() / "crashes").empty());
  rig.reporter->captureMessage("after opt-out", {});
  rig.reporter->drain();
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(CrashReporting, KeysOffTheListNeverLeaveTheMachine) {
  LoopbackHttpServer server;
  CrashRig rig("http://k@127.0.0.1:" + std::to_string(server.port()) + "/");
  rig.defaults->setBool("analytics_opted_in", true);
  rig.tracker->start();
  log::Capture lines;
  // Set straight on the reporter's scope, past the writers' fixed keys.
  rig.reporter->captureMessage("cloudkit_sync_error", [](CrashScope& s) {
    s.setTag("restore_phase", "placement");
    s.setTag("workspace", "Jane's taxes");
    // The list works key by key: cloudkit_sync keeps error_type and loses error, while profile has
    // no listed key and vanishes from the body altogether.
    s.setContext("cloudkit_sync", {{"error_type", std::string("other")}, {"error", std::string("server said: x")}});
    s.setContext("profile", {{"path", std::string("/home/jane/.mozilla")}});
  });
  rig.reporter->drain();
  ASSERT_EQ(server.requests().size(), 1u);
  const auto body = json::parse(server.requests()[0].body);
  // Whole objects are compared, so any extra tag or context fails the test too.
  EXPECT_EQ(body["tags"], json::parse(R"({"restore_phase":"placement"})"));
  EXPECT_EQ(body["contexts"], json::parse(R"({"cloudkit_sync":{"error_type":"other"}})"));
  EXPECT_TRUE(
      lines.contains("left out of the report, not on the list: tag workspace, cloudkit_sync.error, profile.path"));
}

TEST(CrashReportTracker, UnconfiguredOrInternalMachinesSayWhy) {
  log::Capture capture;
  {
    auto defaults = Settings::inMemory();
    defaults->setBool("analytics_opted_in", true);
    RecordingCrashReporter reporter;
    CrashReportTracker tracker({*defaults, reporter, "", false});
    tracker.start();
    EXPECT_TRUE(reporter.starts.empty());
    EXPECT_TRUE(capture.contains("crash reporting is not configured"));
  }
  auto defaults = Settings::inMemory();
  defaults->setBool("analytics_opted_in", true);
  RecordingCrashReporter reporter;
  CrashReportTracker tracker({*defaults, reporter, "https://k@crash.example.com/1", true});
  tracker.start();
  EXPECT_TRUE(capture.contains("🚫 Crash reporting started but suppressed — internal device"));
  // The log capture spans both halves of the test, so neither the unconfigured nor the internal
  // machine may claim success.
  EXPECT_FALSE(capture.contains("✅"));
  ASSERT_EQ(reporter.starts.size(), 1u);
  // On an internal machine the reporter does start, but sessions and traces are off and each hook
  // returns an empty result, which drops the item.
  const auto& options = reporter.starts[0];
  EXPECT_FALSE(options.enableAutoSessionTracking);
  EXPECT_EQ(options.tracesSampleRate, 0.0);
  EXPECT_FALSE(options.beforeSend(CrashEvent{}));
  EXPECT_FALSE(options.beforeBreadcrumb(CrashBreadcrumb{}));
  EXPECT_FALSE(options.beforeSendSpan());

  const auto normal = CrashReportTracker::configureOptions(false, "https://k@crash.example.com/1");
  EXPECT_TRUE(normal.enableAutoSessionTracking);
  EXPECT_EQ(normal.tracesSampleRate, 1.0);
  EXPECT_EQ(normal.sessionTrackingIntervalMs, 30000);
  EXPECT_EQ(normal.environment, "production");
  // Here the hook itself is empty, so normal events pass unfiltered; the checks above call the
  // hook and test its result.
  EXPECT_FALSE(normal.beforeSend);
}

}  // namespace
}  // namespace lw
