/*
 * Drives a HostRelay with a fake clock, a temporary bridge folder and a send callback that records
 * messages, then checks the files left behind. Data goes round in a loop: a test writes the
 * request file, heartbeatTick reads it and hands a capture message to the callback, and the answer
 * given to handleMessage ends up in the response file. A version 1 hello has to come before any of
 * that. The remaining tests call prepareBridgeFolder, readJsonObject and argumentsAccepted
 * directly, for folder permissions, odd request files and the host's command line.
 */
#include "host/host_relay.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "base/files.h"
#include "host/host_program.h"

namespace lwhost {
namespace {

using nlohmann::json;
// Must have the form of a UUID, because the relay refuses ids such as "capture-1". Raw JSON texts
// further down repeat it, so that the id is not what gets them refused.
const std::string kRequestID = "0F8B5D2A-3C4E-4A6B-9D8E-7F1A2B3C4D5E";

class RelayTest : public ::testing::Test {
 public:
  // The relay takes the host's process id, 4712, before the browser's, 4711; the marker check in
  // HeartbeatAfterHello would catch a swap. The browser's id also selects the bridge paths.
  RelayTest()
      : paths(BridgePaths::forBrowser(dir.path(), 4711)),
        relay(
            paths, "SESSION-1", 4712, 4711, [this] { return now(); },
            [this](const json& m) {
              sent.push_back(m);
              return true;
            }) {
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a constructor. The
    // folder has to exist before the first writeRequest.
    EXPECT_TRUE(prepareBridgeFolder(paths.root));
  }

  // The relay reads the time through this same method, so tests can compare timestamps for
  // equality instead of within a tolerance.
  double now() const { return clock.now().unixSeconds(); }
  // A positive age, in seconds, puts "created" in the past: 7.9 gives now() - 7.9. A failed ASSERT
  // leaves only this helper, so the calling test runs on but is marked as failed.
  void writeRequest(const std::string& id, double age = 0, const std::string& session = "SESSION-1") {
    ASSERT_TRUE(writeJsonFile(paths.request, json{{"id", id}, {"session", session}, {"created", now() - age}}));
  }
  std::optional<json> response() const { return readJsonObject(paths.response); }
  // The hello puts nothing in sent, so a test can count forwarded requests from zero after this
  // call.
  void becomeReady() { relay.handleMessage(json{{"type", "hello"}, {"version", 1}}); }
  // The extension's answer to the forwarded request.
  json answer(const std::string& id) const {
    // "extra" is a key the relay has no use for; it is there to show that answers are passed on
    // whole.
    json out = json::parse(R"({"type":"capture","windows":[["https://a.example"]],"excluded":1,"extra":true})");
    out["id"] = id;
    return out;
  }

  // Members are built in this order and destroyed in reverse. paths is computed from dir, and the
  // relay's callbacks reach clock and sent through this, so relay has to stay last.
  lw::files::TemporaryDirectory dir;
  lw::FakeClock clock;
  BridgePaths paths;
  std::vector<json> sent;
  HostRelay relay;
};

TEST_F(RelayTest, BeforeHelloNothingIsBeatOrForwarded) {
  // A good request is already on disk, so the silence checked below can only come from the missing
  // hello.
  writeRequest(kRequestID);
  // Neither a different version nor a hello without one makes the relay ready.
  relay.handleMessage(json{{"type", "hello"}, {"version", 2}});
  relay.handleMessage(json{{"type", "hello"}});
  relay.heartbeatTick();
  EXPECT_FALSE(relay.ready());
  EXPECT_FALSE(std::filesystem::exists(paths.marker));
  EXPECT_TRUE(sent.empty());
  relay.handleMessage(answer(kRequestID));
  EXPECT_FALSE(response()) << "nothing is pending, so no answer matches";
}

TEST_F(RelayTest, HeartbeatAfterHello) {
  becomeReady();
  relay.heartbeatTick();
  auto marker = readJsonObject(paths.marker);
  ASSERT_TRUE(marker);
  // Compares the whole object, so a field added to or dropped from the marker fails here too.
  EXPECT_EQ(
      *marker,
      (json{{"session", "SESSION-1"}, {"hostPID", 4712}, {"browserPID", 4711}, {"updated", now()}, {"version", 1}}));
  struct stat st {};
  ASSERT_EQ(::stat(paths.marker.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds, leaving just the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(paths.root.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  clock.advance(lw::Seconds(0.25));
  relay.heartbeatTick();
  EXPECT_EQ((*readJsonObject(paths.marker))["updated"], now());
}

TEST_F(RelayTest, ForwardsEachRequestOnce) {
  becomeReady();
  writeRequest(kRequestID);
  // The ticks fall at 0, 0.25 and 0.5 s, well inside the 8 s limit, so it is the repeated id and
  // not the request's age that stops the second and third forward.
  for (int i = 0; i < 3; ++i) {
    relay.heartbeatTick();
    clock.advance(lw::Seconds(0.25));
  }
  ASSERT_EQ(sent.size(), 1u);
  // Only the type and id go to the extension; the request's session and creation time are not
  // passed on.
  EXPECT_EQ(sent[0], (json{{"type", "capture"}, {"id", kRequestID}}));
  EXPECT_EQ(relay.pending(), kRequestID);

  // A new id takes over as pending even though the first request was not answered.
  const std::string next = "1A2B3C4D-5E6F-4A1B-8C2D-3E4F5A6B7C8D";
  writeRequest(next);
  relay.heartbeatTick();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["id"], next);
  EXPECT_EQ(relay.pending(), next);
}

TEST_F(RelayTest, RequestsThatAreNotForwarded) {
  struct Case {
    const char* name;
    json request;
  };
  const double t = 0;  // replaced by now() below
  // A numeric "created" here is an offset in seconds from the current time: -8.0 means 8 s old and
  // 8.0 means 8 s ahead.
  const std::vector<Case> cases = {
      {"another host run's session", {{"id", kRequestID}, {"session", "OLD"}, {"created", t}}},
      {"id that is not a UUID", {{"id", "capture-1"}, {"session", "SESSION-1"}, {"created", t}}},
      {"id not a string", {{"id", 7}, {"session", "SESSION-1"}, {"created", t}}},
      {"no created", {{"id", kRequestID}, {"session", "SESSION-1"}}},
      {"created as text", {{"id", kRequestID}, {"session", "SESSION-1"}, {"created", "now"}}},
      {"8.0 s old", {{"id", kRequestID}, {"session", "SESSION-1"}, {"created", -8.0}}},
      {"8.0 s ahead", {{"id", kRequestID}, {"session", "SESSION-1"}, {"created", 8.0}}},
  };
  becomeReady();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json request = c.request;
    // The contains check goes first because operator[] on a non-const json inserts a null for a
    // missing key, which would spoil the "no created" case. Text is left as it is.
    if (request.contains("created") && request["created"].is_number())
      request["created"] = now() + request["created"].get<double>();
    ASSERT_TRUE(writeJsonFile(paths.request, request));
    relay.heartbeatTick();
    // sent is not cleared between cases, so it has to stay empty through the whole loop.
    EXPECT_TRUE(sent.empty());
  }
  ASSERT_TRUE(lw::files::writeAtomically(paths.request, "not json"));
  relay.heartbeatTick();
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(std::filesystem::exists(paths.marker)) << "the heartbeat goes on regardless";

  // Together with the 8.0 s case this pins the limit: 7.9 passes and 8.0 does not. The id was also
  // used in refused requests above, so a refusal must not mark an id as already forwarded.
  writeRequest(kRequestID, 7.9);
  relay.heartbeatTick();
  EXPECT_EQ(sent.size(), 1u) << "7.9 s old is still fresh";
}

TEST_F(RelayTest, AcceptedAnswerKeepsEveryKeyAndCarriesThisSession) {
  becomeReady();
  writeRequest(kRequestID);
  relay.heartbeatTick();
  json first = answer(kRequestID);
  // The session in an answer is not taken over: the relay writes its own in its place.
  first["session"] = "FORGED";
  relay.handleMessage(first);
  auto written = response();
  ASSERT_TRUE(written);
  // Only the session may differ from what was sent, so "windows", "excluded" and "extra" must
  // arrive unchanged.
  json expected = first;
  expected["session"] = "SESSION-1";
  EXPECT_EQ(*written, expected);
  struct stat st {};
  ASSERT_EQ(::stat(paths.response.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The request stays pending after its first answer, so a later one with the same id replaces the
  // response file.
  json second = answer(kRequestID);
  second["windows"] = json::array();
  relay.handleMessage(second);
  EXPECT_EQ((*response())["windows"], json::array()) << "a second answer for the same request wins";
}

TEST_F(RelayTest, AnswersThatAreDropped) {
  struct Case {
    const char* name;
    std::function<void(RelayTest&)> change;
    std::string answerID;
  };
  // Each change happens between forwarding and answering. The relay therefore has to look at the
  // request file and its age again when the answer arrives, not just at the pending id.
  const std::vector<Case> cases = {
      {"not the pending id", {}, "1A2B3C4D-5E6F-4A1B-8C2D-3E4F5A6B7C8D"},
      {"request removed", [](RelayTest& t) { std::filesystem::remove(t.paths.request); }, kRequestID},
      {"request rewritten with another id",
       [](RelayTest& t) { t.writeRequest("1A2B3C4D-5E6F-4A1B-8C2D-3E4F5A6B7C8D"); }, kRequestID},
      {"request 8.0 s old", [](RelayTest& t) { t.clock.advance(lw::Seconds(8.0)); }, kRequestID},
  };
  becomeReady();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Writes the request anew with the current time, which undoes what the previous case did to
    // the file or the clock. The id repeats, so the check below looks at pending and not at the
    // number of messages sent.
    writeRequest(kRequestID);
    relay.heartbeatTick();
    ASSERT_EQ(relay.pending(), kRequestID);
    // The first case has an empty std::function, and calling that would throw.
    if (c.change) c.change(*this);
    relay.handleMessage(answer(c.answerID));
    // Nothing removes a response between cases, so one wrongly written answer would show in this
    // and each later case.
    EXPECT_FALSE(response());
  }
  relay.handleMessage(json{{"type", "capture"}, {"id", 5}});
  relay.handleMessage(json{{"type", "status"}, {"id", kRequestID}});
  EXPECT_FALSE(response());
}

TEST_F(RelayTest, FinishRemovesOnlyItsOwnHeartbeat) {
  becomeReady();
  relay.heartbeatTick();
  relay.finish();
  EXPECT_FALSE(std::filesystem::exists(paths.marker));

  // Puts another session's marker at the same path, as happens when two runs serve the same
  // browser process id.
  ASSERT_TRUE(writeJsonFile(paths.marker, json{{"session", "NEWER-RUN"}}));
  relay.finish();
  EXPECT_TRUE(std::filesystem::exists(paths.marker)) << "a newer run for the same browser owns it";
}

TEST(BridgeFolder, TrustedOnlyWhenPrivateToThisUser) {
  lw::files::TemporaryDirectory dir;
  auto root = dir.path() / "home/.cache/larchwise/FirefoxBridge/4711";
  // None of the folders below the temporary one exist yet, so this call has to create the whole
  // chain.
  EXPECT_TRUE(prepareBridgeFolder(root));
  EXPECT_TRUE(prepareBridgeFolder(root)) << "an existing folder is fine";
  // This is mode 0702. A single write bit for others is enough for refusal, and the folder is not
  // repaired.
  std::filesystem::permissions(root, std::filesystem::perms::owner_all | std::filesystem::perms::others_write);
  EXPECT_FALSE(prepareBridgeFolder(root));
  EXPECT_FALSE(prepareBridgeFolder("relative/4711"));
  ASSERT_TRUE(lw::files::writeAtomically(dir.path() / "file", "x"));
  EXPECT_FALSE(prepareBridgeFolder(dir.path() / "file"));
}

TEST(BridgeFolder, EveryFolderFromTheCacheFolderDownMustBeOursAndReal) {
  namespace stdfs = std::filesystem;
  struct Case {
    const char* name;
    // Each case receives the app's cache folder, two levels above the <pid> folder, and spoils one
    // link of the chain while the rest stays as prepared.
    std::function<void(const fs::path& cache)> damage;
  } cases[] = {
      {"FirefoxBridge open to all", [](auto& cache) { ::chmod((cache / "FirefoxBridge").c_str(), 0777); }},
      {"our cache folder group-writable", [](auto& cache) { ::chmod(cache.c_str(), 0770); }},
      {"<pid> is a link to another private folder",
       [](auto& cache) {
         stdfs::create_directory(cache / "other");
         // remove deletes only an empty directory, which holds here because nothing has been
         // written into it.
         stdfs::remove(cache / "FirefoxBridge/4711");
         stdfs::create_directory_symlink(cache / "other", cache / "FirefoxBridge/4711");
       }},
      {"FirefoxBridge is a link",
       [](auto& cache) {
         // The <pid> folder moves along, so the full path still resolves to the folder prepared
         // earlier; only the link on the way is wrong.
         stdfs::rename(cache / "FirefoxBridge", cache / "moved");
         stdfs::create_directory_symlink(cache / "moved", cache / "FirefoxBridge");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case keeps one kind of damage from reaching the next.
    lw::files::TemporaryDirectory dir;
    fs::path cache = dir.path() / "home/.cache/larchwise";
    ASSERT_TRUE(prepareBridgeFolder(cache / "FirefoxBridge/4711"));
    c.damage(cache);
    EXPECT_FALSE(prepareBridgeFolder(cache / "FirefoxBridge/4711"));
  }
}

TEST_F(RelayTest, BridgeFilesThatAreNotPlainSmallJsonAreNotRead) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& request)> make;
  } cases[] = {
      // A FIFO held the heartbeat in open() under the relay lock, so the host never ended.
      {"FIFO", [](auto& request) { ::mkfifo(request.c_str(), 0600); }},
      {"link to a good request",
       [this](auto& request) {
         // Starts from a request that would be accepted and then moves it, so the link is the only
         // reason left to refuse it.
         writeRequest(kRequestID);
         std::filesystem::rename(request, dir.path() / "elsewhere.json");
         std::filesystem::create_symlink(dir.path() / "elsewhere.json", request);
       }},
      {"nested too deep",
       [](auto& request) {
         // The 300 brackets are balanced, so the text is well-formed JSON and only its depth can
         // make the read fail.
         std::string text = R"({"id":"0F8B5D2A-3C4E-4A6B-9D8E-7F1A2B3C4D5E","session":"SESSION-1","x":)";
         ASSERT_TRUE(lw::files::writeAtomically(request, text + std::string(300, '[') + std::string(300, ']') + "}"));
       }},
      {"number out of range",
       [](auto& request) {
         // 1e999 is beyond the largest double, about 1.8e308. The read has to end in an empty
         // result and not in an exception.
         ASSERT_TRUE(lw::files::writeAtomically(
             request, R"({"id":"0F8B5D2A-3C4E-4A6B-9D8E-7F1A2B3C4D5E","session":"SESSION-1","created":1e999})"));
       }},
      {"larger than a message",
       [this](auto& request) {
         writeRequest(kRequestID);
         // JSON allows trailing spaces, so the request still parses. Its size is now the limit
         // plus its own length, and that alone rules it out.
         std::ofstream(request, std::ios::app) << std::string(kMaxMessageBytes, ' ');
       }},
  };
  becomeReady();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // mkfifo and create_symlink fail if the path exists, so the previous case's file has to go
    // first. For a link, this removes the link and not its target.
    std::filesystem::remove(paths.request);
    c.make(paths.request);
    relay.heartbeatTick();
    EXPECT_TRUE(sent.empty());
    // Asks the reader directly, which shows that the file itself is refused, apart from any check
    // on the request's fields.
    EXPECT_FALSE(readJsonObject(paths.request));
  }
}

TEST(HostArguments, OnlyTheCompanionMayStartTheHost) {
  std::string id = kCompanionAddonId;
  std::string upper = id;
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char. The
  // changed case shows that the id is compared exactly.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_FALSE(argumentsAccepted({"host"}));
  EXPECT_FALSE(argumentsAccepted({"host", "/path/app.larchwise.firefox.json"}));
  EXPECT_FALSE(argumentsAccepted({"host", "/path/app.larchwise.firefox.json", upper}));
  // Firefox starts a native host with the manifest path and then the add-on id, so the id is
  // expected in third place.
  EXPECT_TRUE(argumentsAccepted({"host", "/path/app.larchwise.firefox.json", id}));

  // A Chromium-family browser names the caller's origin, exactly.
  std::string origin = kChromiumCompanionOrigin;
  EXPECT_TRUE(argumentsAccepted({"host", origin}));
  // One character short must fail, which rules out a prefix match.
  EXPECT_FALSE(argumentsAccepted({"host", origin.substr(0, origin.size() - 1)}));
  EXPECT_FALSE(argumentsAccepted({"host", "chrome-extension://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/"}));
  // The origin counts only as the first argument after the program name, not in the place of the
  // add-on id.
  EXPECT_FALSE(argumentsAccepted({"host", "/path/app.larchwise.firefox.json", origin}));
}

}  // namespace
}  // namespace lwhost
