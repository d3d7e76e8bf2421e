/*
 * Checks what surrounds a sync attempt: a check made before it, a wrapper that turns throws into
 * error values, and a stored flag that outlives a crash. The preflight tests steer a fake factory
 * through its answer field and read back an optional failure. The wrapper is driven by a table of
 * throwing blocks. The flag is tested first in memory, then through a JSON file shared by a dying
 * child process and its parent.
 */
#include "sync/sync_guards.h"

#include <gtest/gtest.h>

#include <exception>

#include "base/files.h"
#include "base/log.h"
#include "base/settings.h"
#include "platform/cloud/fake_sync_server.h"
#include "platform/cloud/unbuilt_sync_container_factory.h"

namespace lw {
namespace {

TEST(SyncAccountPreflight, ASyncServerMustBeConfigured) {
  FakeSyncContainerFactory factory(nullptr);
  // An empty result means the check passed, so the fake's initial answer lets sync go ahead.
  EXPECT_FALSE(SyncAccountPreflight::run(factory));
  factory.preflightAnswer = SyncContainerFactory::Preflight::notConfigured;
  EXPECT_EQ(SyncAccountPreflight::run(factory)->message(), "no sync server configured");
  factory.preflightAnswer = SyncContainerFactory::Preflight::cannotInspect;
  EXPECT_EQ(SyncAccountPreflight::run(factory)->kind(), SyncAccountPreflight::Failure::Case::cannotInspect);

  // A build without a server backend is simply not configured, and says why.
  log::Capture capture;
  UnbuiltSyncContainerFactory unbuilt;
  EXPECT_EQ(SyncAccountPreflight::run(unbuilt)->kind(), SyncAccountPreflight::Failure::Case::notConfigured);
  EXPECT_TRUE(capture.contains("sync server support not built yet"));
}

TEST(SyncExceptionHandler, EveryKindOfThrowBecomesAnError) {
  std::optional<GuardedError> error;
  EXPECT_TRUE(SyncExceptionHandler::safeExecute([] {}, &error));
  EXPECT_FALSE(error);
  EXPECT_FALSE(SyncExceptionHandler::safeExecute([] { throw 1; }, nullptr));  // no slot: nothing stored

  struct Case {
    const char* what;
    std::function<void()> block;
    // The code tells which kind of throw was caught: -1 for a platform exception, -2 for a
    // standard one, -3 for anything else.
    int code;
    std::string description;
    // Compared as a whole map, so an extra key fails the test just as a missing one does.
    std::map<std::string, std::string> userInfo;
  };
  // Expected in place of text that is not valid UTF-8. In the case below, \xc3 opens a two-byte
  // sequence, but \x28 is a plain "(" and cannot continue it.
  const std::string unreadable(SyncExceptionHandler::kUnreadableMessage);
  const Case cases[] = {
      {"platform exception with a reason",
       [] {
         throw PlatformException{"BadContainer", "no such container"};
       },
       -1,
       "no such container",
       {{"ExceptionType", "PlatformException"}, {"ExceptionName", "BadContainer"}}},
      {"platform exception without a reason",
       [] {
         throw PlatformException{"Bare", std::nullopt};
       },
       -1,
       "Unknown CloudKit exception",
       {{"ExceptionType", "PlatformException"}, {"ExceptionName", "Bare"}}},
      {"standard exception",
       [] { throw std::runtime_error("broken pipe"); },
       -2,
       "broken pipe",
       {{"ExceptionType", "std::exception"}, {"ExceptionDetails", "broken pipe"}}},
      {"standard exception with invalid UTF-8",
       [] { throw std::runtime_error("bad \xc3\x28 text"); },
       -2,
       unreadable,
       {{"ExceptionType", "std::exception"}, {"ExceptionDetails", unreadable}}},
      {"a thrown int",
       [] { throw 7; },
       -3,
       std::string(SyncExceptionHandler::kOtherDescription),
       {{"ExceptionType", "unknown"}}},
  };
  for (const auto& c : cases) {
    // Without the reset, an error left by the previous case could satisfy the checks of this one.
    error.reset();
    EXPECT_FALSE(SyncExceptionHandler::safeExecute(c.block, &error)) << c.what;
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->domain, "CloudKitException") << c.what;
    EXPECT_EQ(error->code, c.code) << c.what;
    EXPECT_EQ(error->localizedDescription, c.description) << c.what;
    EXPECT_EQ(error->userInfo, c.userInfo) << c.what;
  }
}

TEST(SyncCrashGuard, OneFlagNotACount) {
  auto settings = Settings::inMemory();
  EXPECT_FALSE(SyncCrashGuard::didCrashOnPreviousAttempt(*settings));
  SyncCrashGuard::begin(*settings);
  EXPECT_TRUE(SyncCrashGuard::didCrashOnPreviousAttempt(*settings));
  // Two begins and one end: a counter would still stand at 1 and report a crash, while a flag is
  // cleared.
  SyncCrashGuard::begin(*settings);
  SyncCrashGuard::end(*settings);
  EXPECT_FALSE(SyncCrashGuard::didCrashOnPreviousAttempt(*settings));
  SyncCrashGuard::begin(*settings);
  SyncCrashGuard::reset(*settings);
  EXPECT_FALSE(SyncCrashGuard::didCrashOnPreviousAttempt(*settings));
}

TEST(SyncCrashGuardDeathTest, TerminationInsideTheGuardLeavesTheFlagOnDisk) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this test's folder
  files::TemporaryDirectory dir;
  auto file = dir.path() / "defaults.json";
  EXPECT_DEATH(
      {
        Settings settings(std::make_unique<JsonFileSettingsBackend>(file));
        SyncCrashGuard::begin(settings);
        try {
          throw std::runtime_error("container exploded");
        } catch (...) {
          // Terminating inside the handler keeps the exception current, so its message can still
          // be printed and matched below.
          std::terminate();
        }
      },
      "\\[CloudKitCrashGuard\\] uncaught std::exception: container exploded");
  // The child's memory is gone and terminate does not unwind its stack, so the flag is found here
  // only if begin had already written it to the file.
  Settings reread(std::make_unique<JsonFileSettingsBackend>(file));
  EXPECT_TRUE(SyncCrashGuard::didCrashOnPreviousAttempt(reread));
}

}  // namespace
}  // namespace lw
