#pragma once
// The guard around platform calls that may raise a PlatformException: it turns such an exception
// into an error value. Any other exception is not caught and reaches the caller.
//
// Header-only so that platform backends can guard their calls without linking the core library.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace lw {

// What a platform call raises instead of returning a failure: a name and, usually, a reason.
// Deliberately not a std::exception, so the guard never swallows ordinary errors.
struct PlatformException {
  std::string name;
  std::optional<std::string> reason;
};

// The error value the guard makes of a caught PlatformException.
struct CaughtError {
  std::string domain;
  int code = 0;
  std::string localizedDescription;  // the exception's reason
  std::string exceptionName;
};

class ExceptionCatcher {
 public:
  static constexpr std::string_view kErrorDomain = "lw.ExceptionCatcher";
  static constexpr std::string_view kNoReasonDescription = "The exception gave no reason";

  // Runs the block. True when it finished normally; false when it raised a PlatformException,
  // which is then stored in *error when error is not null.
  template <class Block>
  static bool catchException(Block&& block, std::optional<CaughtError>* error) {
    try {
      std::forward<Block>(block)();
      return true;
    } catch (const PlatformException& exception) {
      if (error) {
        *error = CaughtError{std::string(kErrorDomain), -1,
                             exception.reason.value_or(std::string(kNoReasonDescription)), exception.name};
      }
      return false;
    }
  }
};

}  // namespace lw
