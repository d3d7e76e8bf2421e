/*
 * Decides when a launch may leave its Desktop: when each entry it started there can be given a
 * window of its own, or when time runs out. waitForAppWindows settles the cases with nothing to
 * wait for, then registers allStartsHaveWindows as the condition with the arrivals queue, along
 * with one callback for success and one for the timeout. The condition gathers candidate windows
 * per entry and then matches entries to windows. Both callbacks share a single `done`, which is
 * posted to the main executor.
 */
#include "launch/app_window_wait.h"

#include <map>
#include <memory>
#include <set>
#include <utility>

#include "base/executor.h"
#include "base/log.h"
#include "launch/launch_items.h"
#include "launch/launch_queues.h"
#include "launch/launch_run.h"
#include "launch/launch_timings.h"
#include "launch/launched_windows.h"
#include "platform/apps/running_applications.h"
#include "platform/windows/window_system.h"

namespace lw {

namespace {

void logTimeout(Seconds timeout) {
  log::line("[SpaceLaunch] Timeout (" + std::to_string(static_cast<long long>(timeout.count())) +
            "s) waiting for windows — switching space anyway");
}

}  // namespace

// Without control of windows the answer stays false, so a wait ends by its timeout. Entries
// without an identity or a recorded start are passed over, and if none is left the answer is true.
bool AppWindowWait::allStartsHaveWindows(const std::vector<ApplicationInfo>& apps, const LaunchRun& run) const {
  if (!deps_.windows.isTrusted()) return false;
  std::optional<std::vector<platform::RunningApplication>> running;
  // Each started entry's candidate windows: its start's own, what the other entries hold left out.
  std::vector<std::vector<platform::WindowNumber>> candidates;
  for (const auto& app : apps) {
    const auto identity = deps_.appIdentityAtPath ? deps_.appIdentityAtPath(app.path) : std::nullopt;
    const std::string key = launchItem(app).key;
    const auto start = identity ? run.launchedWindows.startOf(key) : std::nullopt;
    if (!start) continue;
    // Read at the first started entry and reused for the rest, so all entries are judged against
    // the same processes and nothing is read when none was started.
    if (!running) running = deps_.apps.runningApplications();
    std::vector<pid_t> pids;
    for (const auto& process : *running)
      if (process.appIdentity == *identity) pids.push_back(process.pid);
    auto found = placeableWindows(deps_.windows, start, pids, nullptr, run.launchedWindows.heldByOthers(key)).windows;
    std::erase_if(found,
                  [&](platform::WindowNumber w) { return deps_.windows.kind(w) != platform::WindowKind::standard; });
    // One entry without a window settles the answer, so the matching below is not needed.
    if (found.empty()) return false;
    candidates.push_back(std::move(found));
  }
  // Entries of one application may see the same new window: it counts for one of them only, so
  // each entry needs a window of its own (a matching of entries to windows that covers them all).
  std::map<platform::WindowNumber, std::size_t> holder;
  // Finds a window for an entry, moving earlier holders if needed. Say entry 0 sees windows A and
  // B, and entry 1 only A. Entry 0 takes A; entry 1 then asks for A, entry 0 moves to B, and entry
  // 1 gets A. Taking the first free window without moving anyone would fail here. `tried` stops
  // the recursion from asking for the same window twice.
  std::function<bool(std::size_t, std::set<platform::WindowNumber>&)> assign =
      [&](std::size_t entry, std::set<platform::WindowNumber>& tried) {
        for (auto w : candidates[entry]) {
          if (!tried.insert(w).second) continue;
          auto it = holder.find(w);
          if (it == holder.end() || assign(it->second, tried)) {
            holder[w] = entry;
            return true;
          }
        }
        return false;
      };
  for (std::size_t entry = 0; entry < candidates.size(); ++entry) {
    // Starts empty for each entry, because a window that could not be freed for one entry may be
    // reachable for the next.
    std::set<platform::WindowNumber> tried;
    if (!assign(entry, tried)) return false;
  }
  return true;
}

void AppWindowWait::waitForAppWindows(const std::vector<ApplicationInfo>& apps, LaunchRun& run, Seconds timeout,
                                      std::function<void()> done) {
  if (apps.empty()) {
    done();
    return;
  }
  // Counts entries whose path yields an identity, whether or not the run started them; the success
  // line logs this number.
  std::size_t count = 0;
  for (const auto& app : apps)
    if (deps_.appIdentityAtPath && deps_.appIdentityAtPath(app.path)) ++count;
  if (count == 0) {
    deps_.queues.main().postAfter(launch_timings::desktopNothingToWaitFor, std::move(done));
    return;
  }
  // With no time to wait, `done` runs directly on the calling thread, as it does for an empty
  // list, instead of being posted.
  if (timeout.count() <= 0) {
    logTimeout(timeout);
    done();
    return;
  }
  // Whichever of the two answers runs first takes `done`.
  auto once = std::make_shared<std::function<void()>>(std::move(done));
  // The exchange empties the shared function, so the second callback to run finds null and posts
  // nothing.
  auto finish = [main = &deps_.queues.main(), once] {
    if (auto d = std::exchange(*once, nullptr)) main->post(std::move(d));
  };
  // The entries are copied because the check runs after this call has returned. `this` is captured
  // as a plain pointer, so this object has to outlive the wait.
  deps_.queues.arrivals().whenArrived(
      std::nullopt, timeout, [this, apps, run = run.self()] { return allStartsHaveWindows(apps, *run); },
      [finish, count] {
        log::line("[SpaceLaunch] All " + std::to_string(count) + " app(s) have windows — switching space");
        finish();
      },
      [finish, timeout] {
        logTimeout(timeout);
        finish();
      });
}

}  // namespace lw
