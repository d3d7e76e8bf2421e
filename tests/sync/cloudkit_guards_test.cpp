/*
 * Tests the three guards around the sync container: the preflight that reports why sync cannot
 * start, the handler that turns anything thrown into a GuardedError, and the crash flag kept in
 * settings. The first two run against fake or unbuilt factories and throwing lambdas. The crash
 * flag is tested in memory and then across a real process death, with a settings file as the only
 * link between child and parent.
 */
#include "sync/cloudkit_guards.h"

#include <gtest/gtest.h>

#include <exception>

#include "base/files.h"
#include "base/log.h"
#include "base/settings.h"
#include "platform/cloud/fake_sync_server.h"
#include "platform/cloud/unbuilt_sync_container_factory.h"

namespace lw {
namespace {

TEST(CloudKitEntitlementPreflight, ASyncServerMustBeConfigured) {
  // The fake's default answer lets the preflight pass, which shows as an empty result; each later
  // answer must give a failure.
  FakeSyncContainerFactory factory(nullptr);
  EXPECT_FALSE(CloudKitEntitlementPreflight::run(factory));
  factory.preflightAnswer = SyncContainerFactory::Preflight::notConfigured;
  EXPECT_EQ(CloudKitEntitlementPreflight::run(factory)->message(), "no sync server configured");
  factory.preflightAnswer = SyncContainerFactory::Preflight::cannotInspect;
  EXPECT_EQ(CloudKitEntitlementPreflight::run(factory)->kind(),
            CloudKitEntitlementPreflight::Failure::Case::cannotInspect);

  // A build without a server backend is simply not configured, and says why.
  log::Capture capture;
  UnbuiltSyncContainerFactory unbuilt;
  EXPECT_EQ(CloudKitEntitlementPreflight::run(unbuilt)->kind(),
            CloudKitEntitlementPreflight::Failure::Case::notConfigured);
  EXPECT_TRUE(capture.contains("sync server support not built yet"));
}

TEST(CloudKitExceptionHandler, EveryKindOfThrowBecomesAnError) {
  std::optional<GuardedError> error;
  EXPECT_TRUE(CloudKitExceptionHandler::safeExecute([] {}, &error));
  EXPECT_FALSE(error);
  // The caller may pass no error slot; the false result is then the only sign of the throw.
  EXPECT_FALSE(CloudKitExceptionHandler::safeExecute([] { throw 1; }, nullptr));  // no slot: nothing stored

  struct Case {
    const char* what;
    std::function<void()> block;
    int code;
    std::string description;
    std::map<std::string, std::string> userInfo;
  };
  // Expected in place of text that is not valid UTF-8. In the case below, 0xC3 opens a two-byte
  // sequence but 0x28 cannot continue it, so both the description and the details are replaced.
  const std::string unreadable(CloudKitExceptionHandler::kUnreadableMessage);
  // The codes tell the kinds apart: -1 for a platform exception, -2 for a standard one, -3 for
  // anything else. A platform exception without a reason gets a fixed description but keeps its
  // name.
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
       std::string(CloudKitExceptionHandler::kOtherDescription),
       {{"ExceptionType", "unknown"}}},
  };
  for (const auto& c : cases) {
    // Cleared so that an error from the case before cannot satisfy the assertion below.
    error.reset();
    EXPECT_FALSE(CloudKitExceptionHandler::safeExecute(c.block, &error)) << c.what;
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->domain, "CloudKitException") << c.what;
    EXPECT_EQ(error->code, c.code) << c.what;
    EXPECT_EQ(error->localizedDescription, c.description) << c.what;
    // Whole maps are compared, so an extra key fails as surely as a missing one.
    EXPECT_EQ(error->userInfo, c.userInfo) << c.what;
  }
}

TEST(CloudKitCrashGuard, OneFlagNotACount) {
  auto settings = Settings::inMemory();
  EXPECT_FALSE(CloudKitCrashGuard::didCrashOnPreviousAttempt(*settings));
  CloudKitCrashGuard::begin(*settings);
  EXPECT_TRUE(CloudKitCrashGuard::didCrashOnPreviousAttempt(*settings));
  // A second begin before a single end: a counter would still stand at 1 here, while a flag is
  // cleared.
  CloudKitCrashGuard::begin(*settings);
  CloudKitCrashGuard::end(*settings);
  EXPECT_FALSE(CloudKitCrashGuard::didCrashOnPreviousAttempt(*settings));
  CloudKitCrashGuard::begin(*settings);
  // reset clears the flag just as end does.
  CloudKitCrashGuard::reset(*settings);
  EXPECT_FALSE(CloudKitCrashGuard::didCrashOnPreviousAttempt(*settings));
}

TEST(CloudKitCrashGuardDeathTest, TerminationInsideTheGuardLeavesTheFlagOnDisk) {
  // The fast style forks at the death statement, so the child inherits the folder's path. The
  // threadsafe style would run the test again from its start and create another folder.
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this test's folder
  files::TemporaryDirectory dir;
  auto file = dir.path() / "defaults.json";
  EXPECT_DEATH(
      {
        Settings settings(std::make_unique<JsonFileSettingsBackend>(file));
        CloudKitCrashGuard::begin(settings);
        try {
          throw std::runtime_error("container exploded");
        } catch (...) {
          // Called inside the handler, while the exception is still current, so the terminate
          // handler can name its type and message. No destructor of the settings runs, so begin
          // must have written the flag to disk itself.
          std::terminate();
        }
      },
      "\\[CloudKitCrashGuard\\] uncaught std::exception: container exploded");
  // The child's memory is gone, so a fresh backend on the same file shows what really reached the
  // disk.
  Settings reread(std::make_unique<JsonFileSettingsBackend>(file));
  EXPECT_TRUE(CloudKitCrashGuard::didCrashOnPreviousAttempt(reread));
}

}  // namespace
}  // namespace lw
