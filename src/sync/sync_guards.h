#pragma once
// The guards around setting up the sync server connection: the preflight (is a sync server
// configured at all), the exception handler that turns anything thrown by the set-up into an error
// value, and the crash guard whose persistent flag recognises a set-up that killed the process.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/cloud/sync_database.h"
#include "platform/exception_catcher.h"

namespace lw {

class Settings;

class SyncAccountPreflight {
 public:
  class Failure {
   public:
    enum class Case { cannotInspect, notConfigured };
    explicit Failure(Case c) : case_(c) {}
    Case kind() const { return case_; }
    std::string message() const;
    bool operator==(const Failure&) const = default;

   private:
    Case case_;
  };

  // None when a sync server is configured.
  static std::optional<Failure> run(SyncContainerFactory& factory);
};

// An error made of something thrown.
struct GuardedError {
  std::string domain;
  int code = 0;
  std::string localizedDescription;
  std::map<std::string, std::string> userInfo;

  // The error written out in full (no payload: only the exception's own texts).
  std::string fullText() const;
};

class SyncExceptionHandler {
 public:
  static constexpr std::string_view kDomain = "CloudKitException";
  static constexpr std::string_view kNoReasonDescription = "Unknown CloudKit exception";
  static constexpr std::string_view kUnreadableMessage = "A standard exception was raised with an unreadable message";
  static constexpr std::string_view kOtherDescription =
      "An exception of another kind was raised while the sync server connection was set up";

  // Runs the block. True when it finished; false when it threw anything, which is then stored in
  // *error when error is not null. Nothing is rethrown.
  template <class Block>
  static bool safeExecute(Block&& block, std::optional<GuardedError>* error) {
    try {
      std::forward<Block>(block)();
      return true;
    } catch (const PlatformException& exception) {
      store(error, fromPlatformException(exception));
    } catch (const std::exception& exception) {
      store(error, fromStandardException(exception.what()));
    } catch (...) {
      store(error, fromOtherException());
    }
    return false;
  }

  static GuardedError fromPlatformException(const PlatformException& exception);
  static GuardedError fromStandardException(std::string_view message);
  static GuardedError fromOtherException();

 private:
  static void store(std::optional<GuardedError>* slot, GuardedError error) {
    if (slot) *slot = std::move(error);
  }
};

// "CloudKitCrashGuardActive" in the user defaults: true from begin until end or reset, and still
// true at the next launch when the process died in between. One flag, not a count.
class SyncCrashGuard {
 public:
  static constexpr const char* kActiveKey = "CloudKitCrashGuardActive";

  // The first call installs the termination hook for the rest of the process.
  static void begin(Settings& settings);
  static void end(Settings& settings);
  static void reset(Settings& settings) { end(settings); }
  static bool didCrashOnPreviousAttempt(const Settings& settings);

  // The process-wide termination handler: one "[SyncCrashGuard] ..." line on standard error
  // naming the cause, then the handler installed before it, then abort.
  static void terminateHook();
};

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace lw
