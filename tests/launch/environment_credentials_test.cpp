// Environment credentials become the launch's overlay; setup commands run with what was gathered
// before them and never hold up the launch.

#include "launch/environment_credentials.h"
#include "launch/launch_timings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "base/files.h"
#include "base/log.h"
#include "model/browser_profile.h"
#include "model/launch_rules.h"
#include "platform/process/fake_process_runner.h"
#include "platform/process/linux/posix_process_runner.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using Overlay = LaunchEnvironment::Overlay;

AppOption entry(std::string name, AppOptionType type, std::string value, bool enabled = true) {
  AppOption o;
  o.name = std::move(name);
  o.type = type;
  o.value = std::move(value);
  o.isEnabled = enabled;
  return o;
}

BrowserProfile withCredentials(std::vector<AppOption> entries) {
  BrowserProfile p;
  p.environmentCredentials = std::move(entries);
  return p;
}

// The parser only splits lines into raw pairs, and `environmentVariableKey` only reshapes an
// entry's name. Neither refuses anything: a name such as BAD-KEY survives both and is turned away
// later, when the overlay is built.
TEST(LaunchRules, DotEnvLinesAndVariableKeys) {
  auto parsed = launch::parseDotEnv(
      "DB_NAME = 'orders'\n"
      "# KEY=commented\n"
      "KEY='a'b''\n"
      "no equals sign\n"
      "\n"
      "  EMPTY=\n"
      "URL=\"https://example.com/?a=b\"\r\n"
      "export BAD-KEY=x");
  // Quotes are stripped from both ends until none is left there: `'a'b''` loses one in front and
  // two behind, giving `a'b`. Only the first `=` splits, so the URL keeps its `?a=b`. Blank lines,
  // `#` lines and lines without `=` give no pair, while `EMPTY=` gives one with an empty value.
  EXPECT_EQ(parsed, (std::vector<std::pair<std::string, std::string>>{{"DB_NAME", "orders"},
                                                                      {"KEY", "a'b"},
                                                                      {"EMPTY", ""},
                                                                      {"URL", "https://example.com/?a=b"},
                                                                      {"export BAD-KEY", "x"}}));
  // Every newline character ends a line, and white space is trimmed in the Unicode sense.
  EXPECT_EQ(launch::parseDotEnv("A=1\rB=2\u2028C=3\u0085\u00A0D\u3000=\u20034"),
            (std::vector<std::pair<std::string, std::string>>{{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}}));
  // Letters go to upper case and a space becomes an underscore, but a hyphen stays, so the result
  // can still be a name the overlay refuses.
  EXPECT_EQ(launch::environmentVariableKey("aws profile"), "AWS_PROFILE");
  EXPECT_EQ(launch::environmentVariableKey("Api-Key"), "API-KEY");
}

struct CredentialsFixture : ::testing::Test {
  files::TemporaryDirectory dir;
  platform::FakeProcessRunner runner;
  EnvironmentCredentials credentials{{runner, "/bin/sh"}};
  LaunchEnvironment environment;
  // The entries refused, by name.
  std::vector<std::string> failures() const {
    // Only the first half of each refusal is kept. A bad line inside a file shows up under the
    // file entry's name, not under the variable's.
    std::vector<std::string> out;
    for (const auto& refusal : environment.refusals()) out.push_back(refusal.first);
    return out;
  }

  CredentialsFixture() { environment.open(); }

  std::string write(const std::string& name, const std::string& text) {
    // EXPECT, because a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(files::writeAtomically(dir.path() / name, text));
    return (dir.path() / name).string();
  }
};

TEST_F(CredentialsFixture, ValuesSecretsFilesAndFoldersBecomeTheOverlay) {
  // The bad key sits between two good ones to show that refusing one line keeps the rest of the
  // file. The file is read as variables although its name ends in `.local`.
  auto dotEnv = write("project.env.local", "DB_PASSWORD='hunter2'\n# nope\nBAD-KEY=x\nDB_NAME=orders\n");
  auto gitconfig = write(".gitconfig", "[user]\n");
  auto json = write("credentials.json", "{}");
  fs::create_directory(dir.path() / "keys");
  {
    log::Capture lines;
    credentials.applyEnvironmentCredentials(
        withCredentials({
            entry("aws profile", AppOptionType::textField, "dev"),
            entry("api token", AppOptionType::secretField, "s3cr3t"),
            entry("region", AppOptionType::dropdown, "eu"),
            entry("off", AppOptionType::textField, "x", false),
            entry("empty", AppOptionType::textField, ""),
            entry("env", AppOptionType::file, dotEnv),
            entry("git", AppOptionType::file, gitconfig),
            entry("json", AppOptionType::file, json),
            entry("missing", AppOptionType::file, (dir.path() / "nope.env").string()),
            entry("ssh keys", AppOptionType::folder, (dir.path() / "keys").string()),
            entry("no folder", AppOptionType::folder, (dir.path() / "none").string()),
            entry("2fa", AppOptionType::secretField, "123"),
            entry("link", AppOptionType::deeplink, "x://y"),
        }),
        environment);
    // Text, secret and dropdown values go under the entry's own key, a folder under its key plus
    // `_PATH`, and a dotenv file gives its inner variables. `.gitconfig` is passed by path, and
    // the JSON file is only logged. Disabled, empty and missing entries and the deep link add
    // nothing.
    EXPECT_EQ(environment.overlay(), (Overlay{{"AWS_PROFILE", "dev"},
                                              {"API_TOKEN", "s3cr3t"},
                                              {"REGION", "eu"},
                                              {"DB_PASSWORD", "hunter2"},
                                              {"DB_NAME", "orders"},
                                              {"GIT_CONFIG_GLOBAL", gitconfig},
                                              {"SSH_KEYS_PATH", (dir.path() / "keys").string()}}));
    // `env` is here for the BAD-KEY line in its file, `2fa` because its key would start with a
    // digit. A missing file or folder is logged but does not count as a refusal.
    EXPECT_EQ(failures(), (std::vector<std::string>{"env", "2fa"})) << "names no shell accepts are refused";
    EXPECT_TRUE(lines.contains("🔐 Setting up environment credentials..."));
    EXPECT_TRUE(lines.contains("🔑 Setting secret credential: api token"));
    EXPECT_TRUE(lines.contains("🔧 Loaded env variable: DB_PASSWORD"));
    EXPECT_TRUE(lines.contains("✅ Credential file available: json"));
    EXPECT_TRUE(lines.contains("⚠️ Credential file not found: "));
    EXPECT_TRUE(lines.contains("⚠️ Credential folder not found: "));
    // `contains` matches part of a line, so these checks also catch a secret embedded in longer
    // text.
    EXPECT_FALSE(lines.contains("s3cr3t"));
    EXPECT_FALSE(lines.contains("hunter2"));
    EXPECT_FALSE(lines.contains("off"));
    EXPECT_EQ(std::getenv("API_TOKEN"), nullptr) << "the application's own environment stays as it was";
  }

  log::Capture quiet;
  LaunchEnvironment untouched;
  // With no enabled entry the call logs nothing, not even the opening line checked above.
  credentials.applyEnvironmentCredentials(withCredentials({entry("off", AppOptionType::textField, "x", false)}),
                                          untouched);
  EXPECT_TRUE(quiet.lines().empty());
}

TEST_F(CredentialsFixture, SetupCommandsRunInTheShellWithTheOverlaySoFar) {
  using End = platform::RunOutcome::End;
  // Handed out in order, one per terminal command: `login` exits with 0, `fails` with 2, `hangs`
  // times out and `broken` does not start.
  runner.runOutcomes = {
      {.end = End::exited, .exit = {.exitCode = 0}},
      {.end = End::exited, .exit = {.exitCode = 2}},
      {.end = End::timedOut},
      {.end = End::failedToStart, .error = "no such shell"},
  };
  log::Capture lines;
  credentials.applyEnvironmentCredentials(withCredentials({
                                              entry("token", AppOptionType::secretField, "s3cr3t"),
                                              entry("login", AppOptionType::terminalCommand, "vault login"),
                                              entry("later", AppOptionType::textField, "after"),
                                              entry("fails", AppOptionType::terminalCommand, "exit 2"),
                                              entry("hangs", AppOptionType::terminalCommand, "sleep 100"),
                                              entry("broken", AppOptionType::terminalCommand, "x"),
                                          }),
                                          environment);
  auto calls = runner.calls();
  // A nonzero exit or a timeout does not keep the entries after it from running. The check is
  // fatal because the lines below index into the calls.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"/bin/sh", "-c", "vault login"}));
  // Entries are applied in profile order, so a command sees only what stands above it: `login`
  // gets TOKEN but not LATER, which first shows in the next call.
  EXPECT_EQ(calls[0].environment, (Overlay{{"TOKEN", "s3cr3t"}}));
  EXPECT_EQ(calls[0].timeLimit, launch_timings::setupCommandLimit);
  EXPECT_EQ(calls[1].environment, (Overlay{{"TOKEN", "s3cr3t"}, {"LATER", "after"}}));
  EXPECT_TRUE(lines.contains("✅ Credential setup command executed successfully"));
  EXPECT_TRUE(lines.contains("❌ Credential setup command failed with exit code: 2"));
  EXPECT_TRUE(lines.contains("❌ Credential setup command hangs was stopped after 30 s"));
  EXPECT_TRUE(lines.contains("❌ Failed to execute credential setup command: no such shell"));
}

TEST_F(CredentialsFixture, ARealSetupCommandGetsTheOverlay) {
  platform::PosixProcessRunner posix{SystemClock::shared()};
  EnvironmentCredentials real{{posix, std::nullopt}};
  auto out = dir.path() / "seen";
  // The shell expands `$API_TOKEN` when the command runs, so the file shows what the child really
  // received. `printf %s` adds no newline, which keeps the comparison exact.
  real.applyEnvironmentCredentials(
      withCredentials({
          entry("api token", AppOptionType::secretField, "s3cr3t"),
          entry("record", AppOptionType::terminalCommand, "printf %s \"$API_TOKEN\" > '" + out.string() + "'"),
      }),
      environment);
  // Read without waiting, so the call must return only after the command has ended. A file that
  // cannot be read counts as empty text and fails the comparison.
  EXPECT_EQ(files::readWholeFile(out).valueOr(""), "s3cr3t");
}

TEST_F(CredentialsFixture, ASetupCommandThatHangsIsStoppedAtTheLimitOnTheClock) {
  FakeClock clock;
  platform::PosixProcessRunner posix{clock};
  EnvironmentCredentials real{{posix, std::nullopt}};
  std::atomic<bool> done = false;
  // Virtual time moves on while the command runs; the command itself would take 100 s.
  std::thread ticker([&] {
    // Each turn adds 5 virtual seconds per 20 ms of real time, so the 30 s limit passes after six
    // turns, about 120 ms.
    while (!done) {
      clock.advance(Seconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  log::Capture lines;
  real.applyEnvironmentCredentials(withCredentials({entry("hangs", AppOptionType::terminalCommand, "sleep 100")}),
                                   environment);
  // Set before the join, or the ticker would loop forever. The join itself is needed because
  // destroying a joinable `std::thread` terminates the program.
  done = true;
  ticker.join();
  EXPECT_TRUE(lines.contains("❌ Credential setup command hangs was stopped after 30 s"));
  EXPECT_GE(clock.elapsed(), launch_timings::setupCommandLimit);
}

}  // namespace
}  // namespace lw
