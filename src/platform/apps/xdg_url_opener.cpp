#include "platform/apps/xdg_url_opener.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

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

}  // namespace lw::platform
