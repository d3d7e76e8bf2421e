/*
 * Decides whether the caller is one the host serves, and runs the relay for it. runHost() uses two
 * threads: a timer thread drives the heartbeat, while the calling thread reads messages and hands
 * them to the same HostRelay. The loop ends at the first frame that cannot be read or body that is
 * not a JSON object, after which the timer is stopped and the relay cleans up.
 */
#include "host/host_program.h"

#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace lwhost {

const char* const kCompanionAddonId = LARCHWISE_FIREFOX_ADDON_ID;
const char* const kChromiumCompanionOrigin = "chrome-extension://" LARCHWISE_CHROMIUM_EXTENSION_ID "/";

bool argumentsAccepted(const std::vector<std::string>& args) {
  if (args.size() >= 3 && args[2] == kCompanionAddonId) return true;
  return calledByChromium(args);
}

bool calledByChromium(const std::vector<std::string>& args) {
  return args.size() >= 2 && args[1] == kChromiumCompanionOrigin;
}

namespace {

// Fires at once and then every interval until cancelled; keeps its cadence from the start time.
class HeartbeatTimer {
 public:
  // thread_ is declared last, so the mutex, the condition variable and the flag exist before
  // loop() starts using them.
  HeartbeatTimer(std::chrono::milliseconds interval, std::function<void()> tick)
      : interval_(interval), tick_(std::move(tick)), thread_([this] { loop(); }) {}
  ~HeartbeatTimer() { cancel(); }

  void cancel() {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void loop() {
    auto next = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!cancelled_) {
      // The lock is released during the tick so that cancel() can set its flag meanwhile; its
      // join() still waits for that tick to finish.
      lock.unlock();
      tick_();
      lock.lock();
      // Adding to the planned time rather than to the present avoids drift: with 250 ms and a tick
      // that takes 40 ms, the next one is due at 250, not 290.
      next += interval_;
      cv_.wait_until(lock, next, [this] { return cancelled_; });
    }
  }

  std::chrono::milliseconds interval_;
  std::function<void()> tick_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool cancelled_ = false;
  std::thread thread_;
};

}  // namespace

int runHost(const HostRun& run) {
  BridgePaths paths = run.chromium ? BridgePaths::forChromiumHost(run.home, run.browserPID, run.hostPID)
                                   : BridgePaths::forBrowser(run.home, run.browserPID);
  if (!prepareBridgeFolder(paths.root)) return kBridgeFolderUnusable;

  WriteFn output = run.output;
  HostRelay relay(paths, newSessionId(), run.hostPID, run.browserPID, run.now,
                  [output](const nlohmann::json& message) { return sendMessage(output, message); });

  HeartbeatTimer timer(run.heartbeatInterval, [&relay] { relay.heartbeatTick(); });
  while (auto body = readMessage(run.input)) {
    auto message = parseObject(*body);
    if (!message) break;
    relay.handleMessage(*message);
  }
  // The timer must have stopped before finish(), or a late tick could write the marker again after
  // its removal.
  timer.cancel();
  relay.finish();
  return 0;
}

}  // namespace lwhost
