/*
 * Checks which exceptions catchException turns into a false return and which it lets through. A
 * PlatformException is caught and its name and reason go into the caller's optional error, while a
 * std::runtime_error passes on and leaves that optional empty.
 */
#include "platform/exception_catcher.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lw {
namespace {

TEST(ExceptionCatcher, FinishedBlockLeavesTheErrorUntouched) {
  std::optional<CaughtError> error;
  int ran = 0;
  EXPECT_TRUE(ExceptionCatcher::catchException([&] { ++ran; }, &error));
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(error.has_value());
}

TEST(ExceptionCatcher, PlatformExceptionBecomesAnError) {
  std::optional<CaughtError> error;
  EXPECT_FALSE(ExceptionCatcher::catchException([] { throw PlatformException{"BadAccess", "window gone"}; }, &error));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->domain, ExceptionCatcher::kErrorDomain);
  EXPECT_EQ(error->code, -1);
  EXPECT_EQ(error->localizedDescription, "window gone");
  EXPECT_EQ(error->exceptionName, "BadAccess");

  // The slot still holds the first error, so this also shows that a later failure replaces it. A
  // missing reason is filled with the fixed description.
  EXPECT_FALSE(ExceptionCatcher::catchException([] { throw PlatformException{"NoReason", std::nullopt}; }, &error));
  EXPECT_EQ(error->localizedDescription, ExceptionCatcher::kNoReasonDescription);

  // No error slot: still caught, nothing stored anywhere.
  EXPECT_FALSE(ExceptionCatcher::catchException([] { throw PlatformException{"X", "y"}; }, nullptr));
}

TEST(ExceptionCatcher, OtherExceptionsPassThrough) {
  std::optional<CaughtError> error;
  EXPECT_THROW(ExceptionCatcher::catchException([] { throw std::runtime_error("boom"); }, &error), std::runtime_error);
  EXPECT_FALSE(error.has_value());
}

}  // namespace
}  // namespace lw
