// The real host program over pipes, this test playing the extension (and, as the host's parent, the
// Firefox process), with the application's real bridge client on the other side.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <nlohmann/json.hpp>
#include <set>

#include "base/clock.h"
#include "base/files.h"
#include "capture/firefox_capture_bridge.h"
#include "host/host_program.h"
#include "support/own_processes.h"
#include "support/process.h"

// POSIX leaves this declaration to the program.
extern char** environ;

namespace lw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// Owns one running host and the test's ends of its two pipes. Messages go out through send or
// sendRaw and come back through receive; the destructor ends a host that has not been seen to
// exit.
class HostProcess {
 public:
  // The first argument is the program's path, used as it stands with no search in PATH.
  HostProcess(std::vector<std::string> args, const fs::path& home) {
    int in[2], out[2];
    // Close-on-exec keeps the test's ends out of the hosts. A host that inherited the write end of
    // its own input would never see it close, and the same holds for a second host started beside
    // it. The duplicates on standard input and output lose the flag and stay open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Firefox gives the host an environment of its own; the folder must not depend on it.
    std::vector<std::string> env = {"HOME=" + home.string(), "XDG_CACHE_HOME=" + (home / "elsewhere").string()};
    // The two variables set above are left out here, so that each appears once with the test's
    // value.
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_CACHE_HOME=", 15) != 0) env.emplace_back(*e);
    // These pointers refer to the text inside args and env, so neither may change before the
    // spawn.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    // The parent then gives up the child's ends. With its own copy of out[1] open, it would never
    // read end of file after the host has gone.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toHost_ = in[1];
    fromHost_ = out[0];
    if (rc != 0) throw std::runtime_error("cannot start the host");
  }
  ~HostProcess() {
    closeInput();
    if (fromHost_ >= 0) ::close(fromHost_);
    // A host that was already waited for must not be signalled, as its process id may belong to
    // another process by now. Otherwise the wait after the kill keeps it from staying as a zombie.
    if (!exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // A failed check here ends this function but not the calling test. A text larger than the pipe's
  // buffer blocks until the host has read enough of it.
  void sendRaw(const std::string& bytes) {
    ASSERT_EQ(::write(toHost_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // A given length replaces the true one, to make broken frames: frame("{}", 10) announces ten
  // bytes and carries two.
  static std::string frame(const std::string& text, std::optional<std::uint32_t> length = {}) {
    std::uint32_t n = length.value_or(static_cast<std::uint32_t>(text.size()));
    std::string out(4, '\0');
    std::memcpy(out.data(), &n, 4);
    return out + text;
  }
  void send(const json& message) { sendRaw(frame(message.dump())); }
  // Gives the host end of input. It may be called again, as -1 marks the pipe as closed, and the
  // destructor relies on that.
  void closeInput() {
    if (toHost_ >= 0) ::close(toHost_);
    toHost_ = -1;
  }

  // The next message from the host, or nothing within the limit.
  std::optional<json> receive(std::chrono::milliseconds limit = 10s) {
    // The limit counts for the length and again for the body, so a slow message may take up to
    // twice as long.
    auto length = readExact(4, limit);
    if (!length) return std::nullopt;
    std::uint32_t n = 0;
    std::memcpy(&n, length->data(), 4);
    auto body = readExact(n, limit);
    if (!body) return std::nullopt;
    return json::parse(*body);
  }

  // Returns the exit code, -1 if a signal ended the host, or nothing if it still runs at the
  // limit. The process is reaped on success, so a second call would find nothing to wait for.
  std::optional<int> waitForExit(std::chrono::milliseconds limit = 10s) {
    int status = 0;
    bool done = testing::waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!done) return std::nullopt;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // One deadline covers all the reads, so a host that sends byte by byte cannot stretch the wait.
  // End of file gives nothing, even after part of the data.
  std::optional<std::string> readExact(std::size_t n, std::chrono::milliseconds limit) {
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (out.size() < n) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fromHost_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char buf[4096];
      // Takes no more than is still wanted, leaving the bytes of a following message in the pipe.
      ssize_t got = ::read(fromHost_, buf, std::min(sizeof buf, n - out.size()));
      if (got <= 0) return std::nullopt;
      out.append(buf, static_cast<std::size_t>(got));
    }
    return out;
  }

  pid_t pid_ = -1;
  int toHost_ = -1;
  int fromHost_ = -1;
  bool exited_ = false;
};

class HostEndToEnd : public ::testing::Test {
 public:
  // A write to a host that has already ended would otherwise kill the whole test program; now it
  // returns an error that sendRaw can check.
  static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }

  HostEndToEnd() : home(dir.path() / "home"), browserPID(static_cast<std::int32_t>(::getpid())) {
    fs::create_directories(home);
    // The bridge is told that this test is the one running Firefox, because a host works for the
    // process that started it.
    bridge = std::make_unique<FirefoxCaptureBridge>(FirefoxCaptureBridge::Dependencies{
        .clock = SystemClock::shared(),
        .cacheRoot = FirefoxCaptureBridge::defaultCacheRoot(home),
        .runningFirefoxProcesses = [this] { return std::vector<std::int32_t>{browserPID}; },
        .processIsRunning = [this](std::int32_t pid) { return processes.isRunning(pid); },
    });
  }

  // Passes what Firefox passes: the path of the manifest and then the id of the add-on that asks.
  std::unique_ptr<HostProcess> startHost(std::string addonId = lwhost::kCompanionAddonId) {
    return std::make_unique<HostProcess>(
        std::vector<std::string>{LARCHWISE_FIREFOX_HOST_PATH, "/usr/lib/mozilla/native-messaging-hosts/x.json",
                                 addonId},
        home);
  }
  fs::path folder() const { return bridge->folderFor(browserPID); }
  bool connected() const {
    return testing::waitFor([&] { return bridge->liveConnection(browserPID).has_value(); });
  }

  // Declared before home, whose initial value is taken from it.
  files::TemporaryDirectory dir;
  fs::path home;
  std::int32_t browserPID;
  testing::OwnProcessTable processes;
  // Declared last and so destroyed first, while the members its callbacks use still exist.
  std::unique_ptr<FirefoxCaptureBridge> bridge;
};

TEST_F(HostEndToEnd, RefusesAnyCallerButTheCompanion) {
  std::string upper = lwhost::kCompanionAddonId;
  // The same id in capitals must be refused, so the comparison has to respect case.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(startHost(upper)->waitForExit(), 1);
  HostProcess twoArguments({LARCHWISE_FIREFOX_HOST_PATH, "/x.json"}, home);
  EXPECT_EQ(twoArguments.waitForExit(), 1);
  // The caller is checked before any folder is made, so a refused start leaves no trace in the
  // home.
  EXPECT_FALSE(fs::exists(home / ".cache"));
}

TEST_F(HostEndToEnd, UnusableBridgeFolderEndsTheHostBeforeItReadsAnything) {
  // The folder is made ahead of the host, so that the host meets one with permissions it did not
  // choose.
  fs::create_directories(folder());
  fs::permissions(folder(), fs::perms::all);  // writable by anyone: not ours to trust
  auto host = startHost();
  auto status = host->waitForExit();
  ASSERT_TRUE(status);
  EXPECT_NE(*status, 0);
  // The host has exited, so its output is at end of file and this returns at once unless something
  // was written.
  EXPECT_FALSE(host->receive(100ms)) << "nothing on standard output";
  EXPECT_FALSE(fs::exists(folder() / "connection.json"));
}

TEST_F(HostEndToEnd, CapturesTabsAndSkipsANonWebUrl) {
  auto host = startHost();
  EXPECT_TRUE(bridge->needsCompanionSetup());
  host->send({{"type", "status"}});  // unknown messages are skipped
  host->send({{"type", "hello"}, {"version", 1}});
  ASSERT_TRUE(connected());
  EXPECT_FALSE(bridge->needsCompanionSetup());
  // The host was started with XDG_CACHE_HOME pointing elsewhere, yet its folder is under .cache in
  // the home, where the bridge looks.
  EXPECT_TRUE(fs::exists(home / ".cache/larchwise/FirefoxBridge" / std::to_string(browserPID) / "connection.json"));

  // captureTabs waits for the answer, so it runs on another thread while this one plays the
  // extension. The reply must carry the id of the request it answers.
  auto capture = std::async(std::launch::async, [&] { return bridge->captureTabs(browserPID, Seconds(10)); });
  auto ask = host->receive();
  ASSERT_TRUE(ask);
  EXPECT_EQ((*ask)["type"], "capture");
  host->send({{"type", "capture"},
              {"id", (*ask)["id"]},
              {"windows", json::array({json::array({"https://a.example/", "http://b.example/x"}), json::array()})},
              {"excluded", 1}});
  auto result = capture.get();
  ASSERT_TRUE(result.windows);
  // A window without tabs is kept as an empty list and not dropped.
  EXPECT_EQ(*result.windows, (std::vector<std::vector<std::string>>{{"https://a.example/", "http://b.example/x"}, {}}));
  EXPECT_EQ(result.excluded, 1);
  EXPECT_FALSE(fs::exists(folder() / "request.json"));
  EXPECT_FALSE(fs::exists(folder() / "response.json"));

  auto skipped = std::async(std::launch::async, [&] { return bridge->captureTabs(browserPID, Seconds(10)); });
  ask = host->receive();
  ASSERT_TRUE(ask);
  // This answer gives no count of its own. The about:blank entry is taken out on the application's
  // side and counted there, which makes excluded 1.
  host->send({{"type", "capture"},
              {"id", (*ask)["id"]},
              {"windows", json::array({json::array({"https://a.example/", "about:blank"})})}});
  result = skipped.get();
  EXPECT_EQ(result.windows, (std::vector<std::vector<std::string>>{{"https://a.example/"}}));
  EXPECT_EQ(result.excluded, 1);
  EXPECT_FALSE(fs::exists(folder() / "request.json"));
  EXPECT_FALSE(fs::exists(folder() / "response.json"));

  // End of input is the normal way for a host to end: it exits with 0 and takes its heartbeat file
  // along, but leaves the folder.
  host->closeInput();
  EXPECT_EQ(host->waitForExit(), 0);
  EXPECT_FALSE(fs::exists(folder() / "connection.json"));
  EXPECT_TRUE(fs::is_directory(folder())) << "nobody removes the folder";
}

// A Chromium-family browser runs all its profiles in one process and starts a host for each
// profile's companion: both answer, neither takes the other's place, and each host's folder goes
// with it.
TEST_F(HostEndToEnd, EachChromiumProfilesHostAnswersInAFolderOfItsOwn) {
  const std::string origin = lwhost::kChromiumCompanionOrigin;
  // A Chromium browser names the calling extension by its origin in the first argument. Both hosts
  // have this test as their parent, so they share one browser process id.
  HostProcess work({LARCHWISE_FIREFOX_HOST_PATH, origin}, home);
  HostProcess personal({LARCHWISE_FIREFOX_HOST_PATH, origin}, home);
  for (HostProcess* host : {&work, &personal}) host->send({{"type", "hello"}, {"version", 1}});
  ASSERT_TRUE(testing::waitFor([&] { return bridge->liveConnections(browserPID).size() == 2; }));
  const auto folders = bridge->companionFolders(browserPID);
  // The list starts with the Firefox-style folder, whether it exists or not, followed by one for
  // each of the two hosts.
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_FALSE(fs::exists(folders[0])) << "no Firefox-style folder for a Chromium browser";

  auto capture =
      std::async(std::launch::async, [&] { return bridge->captureTabsOfEachCompanion(browserPID, Seconds(10)); });
  // Each host receives a request of its own, and its reply uses the id from that request.
  for (auto [host, url] : {std::pair{&work, "https://work.example/"}, {&personal, "https://home.example/"}}) {
    auto ask = host->receive();
    ASSERT_TRUE(ask);
    host->send({{"type", "capture"}, {"id", (*ask)["id"]}, {"windows", json::array({json::array({url})})}});
  }
  const auto answers = capture.get();
  ASSERT_EQ(answers.size(), 2u);
  // A set, because the order of the answers does not matter here.
  std::set<std::string> urls;
  for (const auto& answer : answers) urls.insert(answer.windows->at(0).at(0));
  EXPECT_EQ(urls, (std::set<std::string>{"https://work.example/", "https://home.example/"}));

  work.closeInput();
  EXPECT_EQ(work.waitForExit(), 0);
  EXPECT_EQ(bridge->liveConnections(browserPID).size(), 1u);
  // From three folders to two: the work host removed its own, and the personal host still runs.
  EXPECT_EQ(bridge->companionFolders(browserPID).size(), 2u) << "the ended host's folder is gone";
}

// Each case first connects properly and then sends one bad frame. The host treats it as the end of
// the stream and exits with 0, just as for closed input.
TEST_F(HostEndToEnd, BadInputEndsTheHostAndRemovesItsHeartbeat) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"length past the limit", HostProcess::frame("", lwhost::kMaxMessageBytes + 1)},
      {"zero length", HostProcess::frame("")},
      {"array body", HostProcess::frame("[1,2]")},
      {"bare string body", HostProcess::frame("\"hello\"")},
      {"not JSON", HostProcess::frame("{nope")},
      {"input ends inside a body", HostProcess::frame("{}", 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = startHost();
    host->send({{"type", "hello"}, {"version", 1}});
    ASSERT_TRUE(connected());
    host->sendRaw(c.bytes);
    // Ten bytes are announced and two sent, so the host waits for the other eight until its input
    // closes. The other cases must end it with the pipe still open.
    if (std::string(c.name) == "input ends inside a body") host->closeInput();
    EXPECT_EQ(host->waitForExit(), 0);
    // This also leaves the next case without an old heartbeat file in the folder they share.
    EXPECT_FALSE(fs::exists(folder() / "connection.json"));
  }
}

TEST_F(HostEndToEnd, AnAnswerNestedTooDeepEndsTheHostInsteadOfItsStack) {
  auto host = startHost();
  host->send({{"type", "hello"}, {"version", 1}});
  ASSERT_TRUE(connected());
  // No usable answer will come, so the limit is short.
  auto capture = std::async(std::launch::async, [&] { return bridge->captureTabs(browserPID, Seconds(2)); });
  auto ask = host->receive();
  ASSERT_TRUE(ask);
  // Built as text around the real id, so that the 100000 nested arrays are what is wrong with the
  // answer. The brackets match, which keeps it valid JSON.
  std::string body = R"({"type":"capture","id":")" + (*ask)["id"].get<std::string>() + R"(","windows":)" +
                     std::string(100000, '[') + std::string(100000, ']') + "}";
  host->sendRaw(HostProcess::frame(body));
  // waitForExit gives -1 for a signal, so 0 shows that the host did not crash by running out of
  // stack.
  EXPECT_EQ(host->waitForExit(), 0) << "ends as for any bad input, not by a signal";
  EXPECT_FALSE(capture.get().windows);
  EXPECT_FALSE(fs::exists(folder() / "connection.json"));
}

}  // namespace
}  // namespace lw
