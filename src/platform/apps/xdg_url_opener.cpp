/*
 * Hands URLs to xdg-open and asks xdg-mime for default applications, starting both through the
 * process runner. Input is checked before it becomes an argument, and xdg-mime's answer is checked
 * before it is returned. open() waits for an exit that a callback reports, while hasHandler() and
 * defaultApplicationId() both end in queryDefault().
 */
#include "platform/apps/xdg_url_opener.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>

#include "base/log.h"
#include "platform/process/process_runner.h"

namespace lw::platform {

UrlOpener::Result XdgUrlOpener::open(const std::string& url) {
  // xdg-open takes its one argument as an option when it starts with "-".
  if (url.empty() || url.front() == '-') {
    log::line("❌ Not handing xdg-open a text that is not a URL");
    return Result::failed;
  }
  struct Wait {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<ProcessExit> exit;
  };
  // Shared between this call and the exit callback, because the callback may run after open() has
  // returned "pending". State on the stack would be gone by then.
  auto wait = std::make_shared<Wait>();
  auto pid = runner_.spawn({"xdg-open", url}, {}, [wait](ProcessExit exit) {
    std::lock_guard lock(wait->mutex);
    wait->exit = exit;
    wait->ended.notify_all();
  });
  if (!pid) {
    log::line("❌ xdg-open could not start: " + pid.error().message);
    return Result::failed;
  }
  std::unique_lock lock(wait->mutex);
  // The deadline is fixed once, so an early wake-up does not lengthen the wait. The exit is tested
  // under the mutex before the first wait, so a child that has already ended is noticed at once.
  Instant deadline = clock_.monotonicNow() + toSteady(wait_);
  while (!wait->exit && clock_.monotonicNow() < deadline) clock_.waitUntil(lock, wait->ended, deadline);
  if (!wait->exit) {
    std::ostringstream seconds;
    seconds << wait_.count();
    log::line("⏳ xdg-open still running after " + seconds.str() + "s — not waiting longer");
    return Result::pending;
  }
  return wait->exit->succeeded() ? Result::opened : Result::failed;
}

namespace {

// The cast matters: the character functions are undefined for negative values, which a plain char
// can hold.
bool isSchemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// A MIME type of RFC 6838 characters only ("type/subtype"): it goes onto xdg-mime's command line.
bool isMimeType(const std::string& text) {
  auto isNameChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           std::string_view("!#$&-^_.+").find(c) != std::string_view::npos;
  };
  const auto slash = text.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == text.size()) return false;
  if (std::isalnum(static_cast<unsigned char>(text.front())) == 0) return false;
  // Only the first slash is exempt, and '/' is not a name character, so a second one fails:
  // "text/plain" passes, "a/b/c" does not. The check above has already refused a leading '-',
  // which could read as an option.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != slash && !isNameChar(text[i])) return false;
  return true;
}

}  // namespace

std::optional<std::string> XdgUrlOpener::queryDefault(const std::string& mimeType) {
  auto outcome = runner_.run({"xdg-mime", "query", "default", mimeType}, {}, Seconds(10.0));
  if (!outcome.succeeded() || !outcome.output) return std::nullopt;
  // The answer is a desktop-file id; anything else (an empty answer, a complaint) is no handler.
  std::string answer = *outcome.output;
  while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back())) != 0) answer.pop_back();
  // ".desktop" is 8 characters long, so the size test refuses a bare suffix without a name. A line
  // break or a slash means the text is not a single id.
  if (answer.size() > 8 && answer.ends_with(".desktop") && answer.find('\n') == std::string::npos &&
      answer.find('/') == std::string::npos)
    return answer;
  return std::nullopt;
}

bool XdgUrlOpener::hasHandler(const std::string& scheme) {
  // An RFC 3986 scheme only: the text becomes part of a MIME type on xdg-mime's command line.
  if (scheme.empty() || std::isalpha(static_cast<unsigned char>(scheme.front())) == 0 ||
      !std::all_of(scheme.begin(), scheme.end(), isSchemeChar))
    return false;
  // Schemes are case-insensitive, so "HTTPS" is asked for as "x-scheme-handler/https".
  std::string lower = scheme;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return queryDefault("x-scheme-handler/" + lower).has_value();
}

std::optional<std::string> XdgUrlOpener::defaultApplicationId(const std::string& mimeType) {
  if (!isMimeType(mimeType)) return std::nullopt;
  return queryDefault(mimeType);
}

}  // namespace lw::platform
