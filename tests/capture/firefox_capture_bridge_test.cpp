/*
 * Plays both ends of the file exchange that captureTabs uses, with no Firefox and no host running.
 * The tests write connection.json and response.json into a temporary folder named after the
 * browser's process id, and the bridge writes request.json beside them. Each sleep of the scripted
 * clock first runs a callback that reads the request and may write the answer, so one thread can
 * act for both sides. A fresh heartbeat has to be on disk before a capture, which otherwise
 * returns at once. The tests at the end need no bridge: they check the address filter and the scan
 * for Firefox processes on a made-up proc tree.
 */
#include "capture/firefox_capture_bridge.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <thread>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "platform/apps/linux/firefox_processes.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using Bridge = FirefoxCaptureBridge;
using Windows = std::vector<std::vector<std::string>>;

// No process with these ids has to exist, because the bridge asks the fixture's alive set instead
// of the system.
constexpr std::int32_t kFirefox = 4711;
constexpr std::int32_t kHost = 4712;
const std::string kSession = "7C9A4F2E-1B3D-4E5F-8A6B-9C0D1E2F3A4B";

// A FakeClock whose sleeps first give the test a turn: the place where a scripted host answers.
class ScriptedClock final : public Clock {
 public:
  WallTime wallNow() const override { return fake.wallNow(); }
  Instant monotonicNow() const override { return fake.monotonicNow(); }
  // The callback runs on the thread that sleeps and before the time moves, so an answer it writes
  // is already on disk when the bridge wakes and looks again.
  void sleepFor(Seconds d) override {
    if (onSleep) onSleep();
    fake.sleepFor(d);
  }
  // This wait does not call onSleep, so code that waits here instead of sleeping gets no scripted
  // answer.
  void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Instant deadline) override {
    fake.waitUntil(lock, cv, deadline);
  }

  FakeClock fake;
  std::function<void()> onSleep;
};

class BridgeTest : public ::testing::Test {
 public:
  BridgeTest() {
    root = dir.path() / "FirefoxBridge";
    // The callbacks given to the bridge read alive and running at each call, so a test can end or
    // start a process after the bridge has been built.
    alive = {kFirefox, kHost};
    bridge = std::make_unique<Bridge>(Bridge::Dependencies{
        .clock = clock,
        .cacheRoot = root,
        .runningFirefoxProcesses = [this] { return running; },
        .processIsRunning = [this](std::int32_t pid) { return alive.count(pid) > 0; },
    });
  }

  double now() const { return clock.now().unixSeconds(); }
  fs::path folder(std::int32_t pid = kFirefox) const { return root / std::to_string(pid); }

  // The folder is made private because a folder that others can write to is refused. A failed
  // ASSERT leaves only this helper, and the calling test runs on.
  void writeConnection(Bridge::Connection c, std::int32_t pid = kFirefox) {
    ASSERT_TRUE(files::createDirectories(folder(pid), 0700));
    ASSERT_TRUE(files::writeAtomically(folder(pid) / "connection.json", json::dumpCompact(c.toJson())));
  }
  // The heartbeat carries the scripted time of this call. Under the 3 second rule it goes stale as
  // the clock advances, so a test that has let time pass must write a new one.
  Bridge::Connection fresh(std::int32_t pid = kFirefox) const {
    return {.session = kSession, .hostPID = kHost, .browserPID = pid, .updated = now(), .version = 1};
  }

  std::optional<json::Json> request() const {
    auto text = files::readWholeFile(folder() / "request.json");
    if (!text) return std::nullopt;
    return json::parse(text.value());
  }

  // Plays the host: answers the current request with `answer`, "id" and "session" filled in unless set.
  void answerWith(json::Json answer) {
    // The id answered last lives inside the closure. It starts as null, which equals no string id,
    // so the first request always gets its answer, and a new call of answerWith starts afresh.
    clock.onSleep = [this, answer, answered = json::Json()]() mutable {
      auto req = request();
      if (!req || (*req)["id"] == answered) return;  // one answer per request, as the host writes it
      answered = (*req)["id"];
      json::Json out = answer;
      if (!out.contains("id")) out["id"] = (*req)["id"];
      if (!out.contains("session")) out["session"] = kSession;
      ASSERT_TRUE(files::writeAtomically(folder() / "response.json", json::dumpCompact(out)));
    };
  }

  files::TemporaryDirectory dir;
  fs::path root;
  ScriptedClock clock;
  std::vector<std::int32_t> running;
  std::set<std::int32_t> alive;
  // Declared last and so destroyed first, while the sets its callbacks read still exist.
  std::unique_ptr<Bridge> bridge;
};

// Every row starts from a valid heartbeat and spoils one thing. The age limit is strict and works
// both ways: 2.9 s passes, while 3.0 s and 3 s ahead of the clock do not. Pid 0 is put into the
// alive set on purpose, so the refusal has to come from the number itself and not from the process
// check.
TEST_F(BridgeTest, LiveConnectionRule) {
  struct Case {
    const char* name;
    // Edits the heartbeat before it is written, whereas world below acts on processes and files
    // once everything is in place. An empty function means no change.
    std::function<void(Bridge::Connection&)> change;
    std::function<void(BridgeTest&)> world;
    bool live;
  };
  const std::vector<Case> cases = {
      {"fresh", {}, {}, true},
      {"2.9 s old", [](auto& c) { c.updated -= 2.9; }, {}, true},
      {"3.0 s old", [](auto& c) { c.updated -= 3.0; }, {}, false},
      {"3 s in the future", [](auto& c) { c.updated += 3.0; }, {}, false},
      {"version 2", [](auto& c) { c.version = 2; }, {}, false},
      {"another browser", [](auto& c) { c.browserPID = kFirefox + 1; }, {}, false},
      {"host gone", {}, [](BridgeTest& t) { t.alive.erase(kHost); }, false},
      {"browser gone", {}, [](BridgeTest& t) { t.alive.erase(kFirefox); }, false},
      {"host pid 0 (a group, not a process)", [](auto& c) { c.hostPID = 0; }, [](BridgeTest& t) { t.alive.insert(0); },
       false},
      {"folder writable by others", {}, [](BridgeTest& t) { fs::permissions(t.folder(), fs::perms::all); }, false},
      {"bridge folder writable by others", {}, [](BridgeTest& t) { fs::permissions(t.root, fs::perms::all); }, false},
      {"folder is a link to another private folder",
       {},
       [](BridgeTest& t) {
         // The moved folder keeps its valid heartbeat and can still be reached through the link,
         // so the link itself is the only ground for refusal.
         fs::rename(t.folder(), t.dir.path() / "elsewhere");
         fs::create_symlink(t.dir.path() / "elsewhere", t.folder());
       },
       false},
      {"heartbeat is a link",
       {},
       [](BridgeTest& t) {
         fs::rename(t.folder() / "connection.json", t.dir.path() / "connection.json");
         fs::create_symlink(t.dir.path() / "connection.json", t.folder() / "connection.json");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The loop shares one fixture, so each row rebuilds it. remove_all deletes a link without
    // following it, which is why the targets that the link rows moved away are removed separately.
    alive = {kFirefox, kHost};
    fs::remove_all(root);
    fs::remove_all(dir.path() / "elsewhere");
    fs::remove(dir.path() / "connection.json");
    auto connection = fresh();
    // For "another browser" the changed pid is 4712, which is the host's and alive. That row can
    // therefore fail only because the heartbeat names a different browser than the one asked for.
    if (c.change) c.change(connection);
    writeConnection(connection);
    // Sets both folders to owner only whatever the umask was, so a row is refused only for what it
    // changes itself.
    fs::permissions(root, fs::perms::owner_all);
    fs::permissions(folder(), fs::perms::owner_all);
    if (c.world) c.world(*this);
    EXPECT_EQ(bridge->liveConnection(kFirefox).has_value(), c.live);
  }
}

// Broken input has to come back as no connection and not as an exception. The texts cover a wrong
// root type, a missing field, a number given as text, 1e999, which does not fit a double, and 300
// nested arrays.
TEST_F(BridgeTest, UnreadableOrIncompleteHeartbeatIsNoConnection) {
  EXPECT_FALSE(bridge->liveConnection(kFirefox)) << "no folder";
  ASSERT_TRUE(files::createDirectories(folder(), 0700));
  std::string oversized = json::dumpCompact(fresh().toJson());
  // The added spaces keep the JSON valid and the heartbeat fresh, so only its length can rule it
  // out.
  oversized.append(Bridge::kMaxConnectionBytes, ' ');
  for (std::string text :
       {std::string("not json"), std::string("[]"),
        std::string(R"({"session":"x","hostPID":4712,"browserPID":4711,"version":1})"),
        std::string(R"({"session":"x","hostPID":"4712","browserPID":4711,"updated":0,"version":1})"),
        std::string(R"({"session":"x","hostPID":4712,"browserPID":4711,"updated":1e999,"version":1})"),
        std::string(R"({"session":"x","hostPID":4712,"browserPID":4711,"updated":0,"version":1,"x":)") +
            std::string(300, '[') + std::string(300, ']') + "}",
        oversized}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(files::writeAtomically(folder() / "connection.json", text));
    EXPECT_FALSE(bridge->liveConnection(kFirefox));
  }
  // mkfifo fails if the name is taken, so the last text goes first. A plain blocking open of a
  // FIFO waits for a writer, so a mistake here would show as a hanging test.
  fs::remove(folder() / "connection.json");
  ASSERT_EQ(::mkfifo((folder() / "connection.json").c_str(), 0600), 0);
  EXPECT_FALSE(bridge->liveConnection(kFirefox)) << "a FIFO is refused without waiting for a writer";
}

TEST_F(BridgeTest, AnOddAddressCostsOnlyItsOwnTab) {
  writeConnection(fresh());
  answerWith(json::parse(
      R"({"windows":[["https://a.example","not a url","https://x/?q=100%"],["about:blank"],["file:///etc/passwd","https://b.example"]],"excluded":2})"));
  auto start = clock.fake.elapsed();
  auto result = bridge->captureTabs(kFirefox, Seconds(4.0));
  // The window that held only about:blank stays as an empty list, so windows keep their number and
  // order. The bare percent sign in the first window passes through unchanged.
  EXPECT_EQ(result.windows, (Windows{{"https://a.example", "https://x/?q=100%"}, {}, {"https://b.example"}}));
  EXPECT_EQ(result.excluded, 5) << "the companion's 2 and the 3 left out here";
  EXPECT_LT((clock.fake.elapsed() - start).count(), 1.0) << "no wait for the deadline";
}

TEST_F(BridgeTest, CapturesTabsAndCleansUp) {
  writeConnection(fresh());
  mode_t requestMode = 0;
  json::Json seenRequest;
  clock.onSleep = [&] {
    struct stat st {};
    // The mask drops the file type bits of st_mode and leaves the permissions to compare with
    // 0600.
    if (::stat((folder() / "request.json").c_str(), &st) == 0) requestMode = st.st_mode & 0777;
    // The request has to be copied during the sleep, because captureTabs deletes the file before
    // it returns.
    seenRequest = *request();
    json::Json answer = json::parse(
        R"({"type":"capture","windows":[["https://a.example/x","HTTP://B.EXAMPLE"],["http://c.example"]],"excluded":3})");
    answer["id"] = seenRequest["id"];
    answer["session"] = kSession;
    ASSERT_TRUE(files::writeAtomically(folder() / "response.json", json::dumpCompact(answer)));
  };
  log::Capture lines;

  auto result = bridge->captureTabs(kFirefox, Seconds(4.0));

  ASSERT_TRUE(result.windows);
  EXPECT_EQ(*result.windows, (Windows{{"https://a.example/x", "HTTP://B.EXAMPLE"}, {"http://c.example"}}));
  EXPECT_EQ(result.excluded, 3);
  EXPECT_EQ(seenRequest["session"], kSession);
  EXPECT_TRUE(Uuid::parse(seenRequest["id"].get<std::string>()));
  // The tolerance covers the time that polling adds to the clock after the request was stamped.
  EXPECT_NEAR(seenRequest["created"].get<double>(), now(), 1.0);
  EXPECT_EQ(requestMode, 0600u);
  // Three tabs are the two of the first window plus the one of the second. Adding the 3 excluded
  // ones would give 6.
  EXPECT_TRUE(lines.contains("🦊 [FIREFOX/CAPTURE] PID=4711 windows=2 tabs=3"));
  EXPECT_FALSE(fs::exists(folder() / "request.json"));
  EXPECT_FALSE(fs::exists(folder() / "response.json"));
  // The heartbeat must survive the cleanup, or the next capture would find no connection.
  EXPECT_TRUE(fs::exists(folder() / "connection.json"));
}

TEST_F(BridgeTest, EmptyWindowsAreAnAnswerAndMissingExcludedIsZero) {
  writeConnection(fresh());
  answerWith(json::parse(R"({"windows":[]})"));
  log::Capture lines;
  auto result = bridge->captureTabs(kFirefox, Seconds(4.0));
  // An empty list inside a set optional is a success with nothing open. A capture that failed
  // leaves the optional unset.
  ASSERT_TRUE(result.windows);
  EXPECT_TRUE(result.windows->empty());
  EXPECT_EQ(result.excluded, 0);
  EXPECT_TRUE(lines.contains("PID=4711 windows=0 tabs=0"));
}

TEST_F(BridgeTest, WithoutLiveConnectionReturnsAtOnceAndWritesNothing) {
  auto stale = fresh();
  stale.updated -= 10;
  writeConnection(stale);
  // The scripted host stands ready to answer, so a missing result shows that it was never asked.
  answerWith(json::parse(R"({"windows":[["https://a.example"]]})"));
  auto before = clock.fake.elapsed();
  auto result = bridge->captureTabs(kFirefox, Seconds(4.0));
  EXPECT_FALSE(result.windows);
  EXPECT_EQ(result.excluded, 0);
  EXPECT_EQ(clock.fake.elapsed(), before) << "no polling without a connection";
  EXPECT_FALSE(fs::exists(folder() / "request.json"));

  EXPECT_FALSE(bridge->captureTabs(1234, Seconds(4.0)).windows) << "no folder at all";
  // Looking for a connection must not create the folder it looks in.
  EXPECT_FALSE(fs::exists(folder(1234)));
}

// A bad answer does not end the wait: the bridge goes on polling for a good one until the deadline
// and then cleans up as after a success.
TEST_F(BridgeTest, RejectedAnswersTimeOutAndAreRemoved) {
  struct Case {
    const char* name;
    const char* answer;
  };
  const std::vector<Case> cases = {
      {"error beside good windows", R"({"windows":[["https://a.example"]],"error":"boom"})"},
      {"no windows", R"({"excluded":2})"},
      {"left over from another attempt", R"({"id":"11111111-2222-4333-8444-555555555555","windows":[[]]})"},
      {"another host session", R"({"session":"OLD-SESSION","windows":[[]]})"},
      {"windows of the wrong shape", R"({"windows":["https://a.example"]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case uses up at least 4 s of scripted time, more than a heartbeat lasts, so every round
    // needs a new one.
    writeConnection(fresh());
    answerWith(json::parse(c.answer));
    auto start = clock.fake.elapsed();
    auto result = bridge->captureTabs(kFirefox, Seconds(4.0));
    EXPECT_FALSE(result.windows);
    // The second case reports two excluded tabs, yet the count stays 0, because nothing is taken
    // from a rejected answer.
    EXPECT_EQ(result.excluded, 0);
    // The heartbeat is not renewed meanwhile and passes its 3 s limit before the deadline, but the
    // capture that has begun still runs its full time.
    EXPECT_GE((clock.fake.elapsed() - start).count(), 4.0) << "polled until the deadline";
    EXPECT_FALSE(fs::exists(folder() / "request.json"));
    EXPECT_FALSE(fs::exists(folder() / "response.json"));
  }
}

// The limit is inclusive: an answer of exactly kMaxResponseBytes is read, and one byte more is
// refused.
TEST_F(BridgeTest, ResponseSizeLimit) {
  for (std::size_t size : {Bridge::kMaxResponseBytes, Bridge::kMaxResponseBytes + 1}) {
    SCOPED_TRACE(size);
    writeConnection(fresh());
    clock.onSleep = [&] {
      auto req = request();
      if (!req) return;
      json::Json answer = json::parse(R"({"windows":[["https://a.example"]]})");
      answer["id"] = (*req)["id"];
      answer["session"] = kSession;
      std::string text = json::dumpCompact(answer);
      // Fills the text up to exactly size bytes. The subtraction is unsigned, so size must not be
      // smaller than the unpadded answer.
      text.append(size - text.size(), ' ');  // padding keeps it valid JSON
      ASSERT_TRUE(files::writeAtomically(folder() / "response.json", text));
    };
    EXPECT_EQ(bridge->captureTabs(kFirefox, Seconds(1.0)).windows.has_value(), size == Bridge::kMaxResponseBytes);
  }
}

TEST_F(BridgeTest, ConcurrentCapturesRunOneAfterTheOther) {
  writeConnection(fresh());
  std::mutex seenMutex;
  std::vector<std::string> seenIDs;  // the request id at every poll, in order
  clock.onSleep = [&] {
    auto req = request();
    if (!req) return;
    std::string id = (*req)["id"];
    {
      // The callback runs on whichever capturing thread is asleep, so the list of ids needs a
      // lock.
      std::lock_guard lock(seenMutex);
      seenIDs.push_back(id);
      // Answer only on the second poll, so an unserialised second capture would overwrite the request.
      if (std::count(seenIDs.begin(), seenIDs.end(), id) < 2) return;
    }
    json::Json answer = json::parse(R"({"windows":[[]]})");
    answer["id"] = id;
    answer["session"] = kSession;
    ASSERT_TRUE(files::writeAtomically(folder() / "response.json", json::dumpCompact(answer)));
  };
  Bridge::TabCapture a, b;
  std::thread first([&] { a = bridge->captureTabs(kFirefox, Seconds(4.0)); });
  std::thread second([&] { b = bridge->captureTabs(kFirefox, Seconds(4.0)); });
  first.join();
  second.join();
  EXPECT_TRUE(a.windows);
  EXPECT_TRUE(b.windows);
  // Two captures with two polls each make four entries. Either thread may come first, so only the
  // grouping is checked: a pair of one id, then a pair of another. Both threads have been joined,
  // so no lock is needed here.
  ASSERT_EQ(seenIDs.size(), 4u);
  EXPECT_EQ(seenIDs[0], seenIDs[1]);
  EXPECT_EQ(seenIDs[2], seenIDs[3]);
  EXPECT_NE(seenIDs[0], seenIDs[2]);
}

TEST_F(BridgeTest, NeedsCompanionSetupWhenAnyFirefoxLacksAConnection) {
  constexpr std::int32_t kOther = 5000;
  // A heartbeat counts only while the browser it names is alive, so the second browser has to be
  // in the set before its connection can.
  alive.insert(kOther);
  EXPECT_FALSE(bridge->needsCompanionSetup()) << "no Firefox running";
  running = {kFirefox, kOther};
  EXPECT_TRUE(bridge->needsCompanionSetup()) << "none connected";
  writeConnection(fresh());
  EXPECT_TRUE(bridge->needsCompanionSetup()) << "one of two connected";
  writeConnection(fresh(kOther), kOther);
  EXPECT_FALSE(bridge->needsCompanionSetup()) << "both connected";
}

TEST_F(BridgeTest, RemoveExchangeFilesIgnoresMissingFiles) {
  ASSERT_TRUE(files::createDirectories(folder()));
  ASSERT_TRUE(files::writeAtomically(folder() / "response.json", "{}"));
  // The missing request is passed first, so a cleanup that stopped at its first failure would
  // leave the response behind.
  Bridge::removeExchangeFiles(folder() / "request.json", folder() / "response.json");
  EXPECT_FALSE(fs::exists(folder() / "response.json"));
}

TEST(WebTabUrl, AcceptsExactlyWhatTheCompanionAccepts) {
  // The companion's own test reads the same table.
  auto table = json::parse(files::readWholeFile(fs::path(LARCHWISE_TEST_FIXTURES) / "web_tab_urls.json").value());
  // Without this an empty table would pass, since the loop below would check nothing.
  ASSERT_GT(table.size(), 20u);
  for (const auto& c : table) EXPECT_EQ(isWebTabUrl(c["url"].get<std::string>()), c["web"].get<bool>()) << c["url"];
}

TEST(FirefoxProcesses, CountsMainProcessesOnly) {
  files::TemporaryDirectory proc;
  // Builds one entry as Linux lays it out under /proc: exe is a link to the program, and cmdline
  // holds the arguments, each ended by a NUL. The link may point nowhere, so no Firefox has to be
  // installed.
  auto add = [&](const std::string& pid, const std::string& exe, std::vector<std::string> args) {
    fs::create_directories(proc.path() / pid);
    fs::create_symlink(exe, proc.path() / pid / "exe");
    std::string cmdline;
    for (const auto& a : args) cmdline += a + '\0';
    ASSERT_TRUE(files::writeAtomically(proc.path() / pid / "cmdline", cmdline));
  };
  add("300", "/usr/lib/firefox-esr/firefox-esr", {"/usr/lib/firefox-esr/firefox-esr"});
  add("301", "/usr/lib/firefox-esr/firefox-esr",
      {"/usr/lib/firefox-esr/firefox-esr", "-contentproc", "-childID", "1", "300", "tab"});
  add("302", "/usr/lib/firefox-esr/firefox-esr", {"/usr/lib/firefox-esr/firefox-esr", "-forkserver"});
  // Running helpers rewrite their command line into one text with spaces.
  add("303", "/usr/lib/firefox-esr/firefox-esr", {"/usr/lib/firefox-esr/firefox-esr -contentproc -parentPid 300 tab"});
  // Linux adds " (deleted)" to the exe link when the program file was removed while running, as an
  // update can do. Such a Firefox still counts.
  add("45", "/opt/firefox/firefox-bin (deleted)", {"/opt/firefox/firefox-bin", "-P", "work"});
  add("46", "/usr/bin/bash", {"bash"});
  add("47", "/usr/lib/larchwise/larchwise-firefox-host", {"larchwise-firefox-host"});
  fs::create_directories(proc.path() / "self");
  // The ids come back in numeric order, 45 before 300, although 300 was added first and would also
  // sort first as text. The entry "self" is no number and is skipped.
  EXPECT_EQ(platform::runningFirefoxMainProcesses(proc.path()), (std::vector<std::int32_t>{45, 300}));
  EXPECT_TRUE(platform::runningFirefoxMainProcesses(proc.path() / "missing").empty());

  // Given the display, another session's Firefox (or one whose start display cannot be told) is left out.
  using namespace std::string_literals;
  // The entries are separated by NULs, so the texts below carry the s suffix: a plain literal
  // turned into a string would end at the first NUL.
  auto environment = [&](const std::string& pid, const std::string& text) {
    ASSERT_TRUE(files::writeAtomically(proc.path() / pid / "environ", text));
  };
  environment("300", "HOME=/home/a\0DISPLAY=:1.0\0"s);
  environment("45", "DISPLAY=:7\0"s);
  add("48", "/usr/bin/firefox", {"/usr/bin/firefox"});
  // XDISPLAY only ends in the wanted name. Its value would match :1, so process 48 would show up
  // below if the name were not compared whole.
  environment("48", "XDISPLAY=:1\0"s);
  EXPECT_EQ(platform::runningFirefoxMainProcesses(proc.path(), ":1"), (std::vector<std::int32_t>{300}));
  EXPECT_EQ(platform::runningFirefoxMainProcesses(proc.path(), "unix:7.0"), (std::vector<std::int32_t>{45}));
}

// The screen after the dot is ignored, and an empty host, "unix" and "localhost" all mean this
// machine. The display number is compared whole, so :1 is not :10. A name without a number matches
// nothing, not even itself.
TEST(FirefoxProcesses, DisplayNamesAreComparedByHostAndNumber) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  for (const auto& c :
       {Case{":1", ":1.0", true}, Case{":1", "unix:1", true}, Case{"localhost:1.1", ":1", true},
        Case{":1", ":10", false}, Case{"other:1", ":1", false}, Case{"", ":0", false}, Case{":", ":", false}})
    EXPECT_EQ(platform::sameXDisplay(c.a, c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace lw
