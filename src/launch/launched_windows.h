#pragma once
// What each application start of a launch did (the processes it spawned, or the running instance
// it brought forward) and the windows there were just before it, so that the placement moves the
// windows the start opened and never one that was open already. Read and written from any queue.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "platform/process_id.h"
#include "platform/windows/launch_windows.h"
#include "platform/windows/window_system.h"

namespace lw {

class Executor;

class LaunchedWindows {
 public:
  struct Start {
    std::int64_t generation = -1;
    platform::LaunchStart windows;
    // A running instance was brought forward instead of a new one started.
    std::optional<pid_t> broughtForward;
  };

  // The variable a start hands its program, so that the windows it maps carry the id.
  static constexpr const char* kStartupIdVariable = "DESKTOP_STARTUP_ID";

  // Just before the application is started: the windows that exist now are not the start's.
  // Answers the startup id the program is to be started with.
  std::string beginStart(const std::string& identity, std::int64_t generation, const platform::WindowSystem& windows);
  // What the start begun last for the identity did; nothing when none was begun.
  void recordSpawned(const std::string& identity, pid_t pid);
  void recordBroughtForward(const std::string& identity, pid_t pid);
  // The application's start in that launch, if it had one.
  std::optional<Start> startOf(const std::string& identity, std::int64_t generation) const;

 private:
  mutable std::mutex lock_;
  std::uint64_t startCount_ = 0;
  std::map<std::string, Start> starts_;  // by identity; one launch at a time keeps its own
};

// The windows a placement of one application may move, in the order its saved frames go to them.
struct PlaceableWindows {
  enum class Source {
    started,         // the windows the launch's start opened, oldest first
    broughtForward,  // a single instance was brought forward: its windows on this Desktop
    present,         // nothing was started: the application's windows on this Desktop
  };
  Source source = Source::present;
  std::vector<platform::WindowNumber> windows;
  pid_t pid = 0;  // the process the windows were looked up by (0: none)
};
const char* placeableSourceName(PlaceableWindows::Source source);

// `applicationPids`: the processes running under the application's identity. `onThisDesktop`
// answers whether a window shows on the Desktop in front (sticky ones included); windows already
// there are taken front to back.
PlaceableWindows placeableWindows(const platform::WindowSystem& windows,
                                  const std::optional<LaunchedWindows::Start>& start,
                                  const std::vector<pid_t>& applicationPids,
                                  const std::function<bool(platform::WindowNumber)>& onThisDesktop);
// `placeableWindows` that asks for the application's processes (a read of every window and
// process) only when the windows of the start's own processes and startup id are not `enough`.
PlaceableWindows placeableWindowsStartFirst(
    const platform::WindowSystem& windows, const std::optional<LaunchedWindows::Start>& start,
    const std::function<std::vector<pid_t>()>& applicationPids,
    const std::function<bool(platform::WindowNumber)>& onThisDesktop,
    const std::function<bool(const std::vector<platform::WindowNumber>&)>& enough);

// The window an arrangement of the application takes in that launch: the first standard window of
// `placeableWindows`; none when the launch started nothing for the application, 0 while its window
// has not appeared.
std::optional<platform::WindowNumber> launchedWindowToArrange(
    const platform::WindowSystem& windows, const LaunchedWindows& launched, const std::string& identity,
    std::int64_t generation, const std::vector<pid_t>& applicationPids,
    const std::function<bool(platform::WindowNumber)>& onThisDesktop);

// Waits for the windows a launch's starts open, on the window system's arrival events rather than
// after fixed pauses: a wait is checked when it begins and again whenever a window arrives that its
// start may own (never one that was there before the start), and is given up at its bound. Checks,
// answers and bounds run on one queue (the placement queue); no thread blocks while waiting.
// Without arrival events the waits look again every `lookAgain`, still within their bounds.
class LaunchArrivals {
 public:
  static constexpr Seconds lookAgain{0.3};

  LaunchArrivals(platform::WindowSystem& windows, Executor& queue);
  ~LaunchArrivals();
  LaunchArrivals(const LaunchArrivals&) = delete;
  LaunchArrivals& operator=(const LaunchArrivals&) = delete;

  // Whether this window system tells when windows arrive.
  bool hearsArrivals() const;

  // `ready` runs on the queue at the first `check` that passes: at once, then after each arrival
  // `start` may own (any arrival when there is no start); `givenUp` runs there at `bound` when
  // none passed. Callable from any thread.
  void whenArrived(std::optional<platform::LaunchStart> start, Seconds bound, std::function<bool()> check,
                   std::function<void()> ready, std::function<void()> givenUp);

  // For a step that already runs on a queue and reads windows in a loop: the arrivals heard so
  // far, and a pause until one more than `heard` is heard or the clock reaches `deadline` (on a
  // fake clock the time passes at once, as its sleeps do).
  std::uint64_t heard() const;
  void awaitArrivalAfter(std::uint64_t heard, Instant deadline, Clock& clock) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace lw
