/*
 * Decides whether the sync server connection may be set up, and turns what goes wrong there into
 * values. The preflight maps the factory's answer to an optional failure, and the exception
 * handler builds errors coded -1, -2 and -3 for platform, standard and other exceptions. The crash
 * guard needs begin before the risky step and end after it, so a flag still true at the next
 * launch means that step never finished. A termination hook, installed by the first begin, prints
 * the cause of an uncaught exception on standard error.
 */
#include "sync/sync_guards.h"

#include <cxxabi.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

#include "base/settings.h"
#include "base/utf8.h"

namespace lw {

// ---- preflight ----

std::string SyncAccountPreflight::Failure::message() const {
  switch (case_) {
    case Case::cannotInspect:
      return "unable to inspect the sync server settings";
    case Case::notConfigured:
      return "no sync server configured";
  }
  return "no sync server configured";
}

std::optional<SyncAccountPreflight::Failure> SyncAccountPreflight::run(SyncContainerFactory& factory) {
  switch (factory.preflight()) {
    case SyncContainerFactory::Preflight::configured:
      return std::nullopt;
    case SyncContainerFactory::Preflight::notConfigured:
      return Failure(Failure::Case::notConfigured);
    case SyncContainerFactory::Preflight::cannotInspect:
      return Failure(Failure::Case::cannotInspect);
  }
  // A value outside the enumerators counts as a failed inspection, so the caller does not go on as
  // if a server were configured.
  return Failure(Failure::Case::cannotInspect);
}

// ---- exception handler ----

std::string GuardedError::fullText() const {
  // userInfo is a std::map, so its pairs come out in key order: ExceptionName before
  // ExceptionType, whatever the order they were given in.
  std::string text = "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + localizedDescription + "\"";
  if (!userInfo.empty()) {
    text += " UserInfo={";
    bool first = true;
    for (const auto& [key, value] : userInfo) {
      text += (first ? "" : ", ") + key + "=" + value;
      first = false;
    }
    text += "}";
  }
  return text;
}

GuardedError SyncExceptionHandler::fromPlatformException(const PlatformException& exception) {
  return GuardedError{std::string(kDomain),
                      -1,
                      exception.reason.value_or(std::string(kNoReasonDescription)),
                      {{"ExceptionType", "PlatformException"}, {"ExceptionName", exception.name}}};
}

GuardedError SyncExceptionHandler::fromStandardException(std::string_view message) {
  // what() may hold arbitrary bytes. Text that is not valid UTF-8 is replaced as a whole, so both
  // the description and ExceptionDetails stay printable.
  std::string text = utf8::isValid(message) ? std::string(message) : std::string(kUnreadableMessage);
  return GuardedError{
      std::string(kDomain), -2, text, {{"ExceptionType", "std::exception"}, {"ExceptionDetails", text}}};
}

GuardedError SyncExceptionHandler::fromOtherException() {
  return GuardedError{std::string(kDomain), -3, std::string(kOtherDescription), {{"ExceptionType", "unknown"}}};
}

// ---- crash guard ----

namespace {

std::terminate_handler previousTerminateHandler = nullptr;
std::once_flag terminateHookInstalled;

// Must run while an exception is being handled, as in the catch-all below; otherwise the runtime
// reports no type. The demangler allocates with malloc, hence std::free as the deleter, and the
// mangled name is used when demangling fails.
std::string demangledCurrentExceptionType() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return "<unknown>";
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                       &std::free);
  if (status != 0 || !readable) return type->name() ? std::string(type->name()) : "<unknown>";
  return readable.get();
}

std::string describeCurrentException() {
  std::exception_ptr current = std::current_exception();
  if (!current) return "terminate called with no current exception";
  try {
    // Rethrowing is how the stored exception gets sorted by type; the catch-all at the end keeps
    // it from leaving this function.
    std::rethrow_exception(current);
  } catch (const PlatformException& exception) {
    return "uncaught PlatformException: " + exception.name + " \u2014 " + exception.reason.value_or("(no reason)");
  } catch (const std::exception& exception) {
    return std::string("uncaught std::exception: ") + exception.what();
  } catch (...) {
    return "uncaught exception of type " + demangledCurrentExceptionType();
  }
}

}  // namespace

void SyncCrashGuard::terminateHook() {
  std::string line = "[CloudKitCrashGuard] " + describeCurrentException() + "\n";
  std::fputs(line.c_str(), stderr);
  // Flushed before the earlier handler runs, since that one may end the process without returning
  // here.
  std::fflush(stderr);
  // The flag needs no flush here: every settings write reaches the disk when it is made.
  if (previousTerminateHandler) previousTerminateHandler();
  // A termination handler must not return, so abort covers both a missing earlier handler and one
  // that comes back.
  std::abort();
}

void SyncCrashGuard::begin(Settings& settings) {
  // Installing twice would save terminateHook as its own predecessor and make it call itself
  // without end; call_once rules that out across threads too.
  std::call_once(terminateHookInstalled, [] { previousTerminateHandler = std::set_terminate(&terminateHook); });
  settings.setBool(kActiveKey, true);
}

void SyncCrashGuard::end(Settings& settings) { settings.setBool(kActiveKey, false); }

// Ask before the next begin, which sets the same flag and hides what the previous attempt left.
bool SyncCrashGuard::didCrashOnPreviousAttempt(const Settings& settings) { return settings.boolValue(kActiveKey); }

}  // namespace lw
