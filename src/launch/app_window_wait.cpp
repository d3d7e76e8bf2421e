#include "launch/app_window_wait.h"

#include <memory>
#include <utility>

#include "base/executor.h"
#include "base/log.h"
#include "launch/launch_queues.h"
#include "launch/launch_timings.h"
#include "platform/apps/running_applications.h"
#include "platform/windows/window_system.h"

namespace lw {

namespace {

void logTimeout(Seconds timeout) {
  log::line("[SpaceLaunch] Timeout (" + std::to_string(static_cast<long long>(timeout.count())) +
            "s) waiting for windows — switching space anyway");
}

}  // namespace

bool AppWindowWait::allHaveWindows(const std::vector<std::string>& identities) const {
  if (!deps_.windows.isTrusted()) return false;
  const auto running = deps_.apps.runningApplications();
  for (const auto& identity : identities) {
    auto app = std::find_if(running.begin(), running.end(),
                            [&](const platform::RunningApplication& a) { return a.appIdentity == identity; });
    if (app == running.end() || deps_.windows.windowsOfProcess(app->pid).empty()) return false;
  }
  return true;
}

void AppWindowWait::waitForAppWindows(const std::vector<ApplicationInfo>& apps, Seconds timeout,
                                      std::function<void()> done) {
  if (apps.empty()) {
    done();
    return;
  }
  std::vector<std::string> identities;
  for (const auto& app : apps)
    if (auto id = deps_.appIdentityAtPath ? deps_.appIdentityAtPath(app.path) : std::nullopt) identities.push_back(*id);
  if (identities.empty()) {
    deps_.queues.main().postAfter(launch_timings::desktopNothingToWaitFor, std::move(done));
    return;
  }
  if (timeout.count() <= 0) {
    logTimeout(timeout);
    done();
    return;
  }
  // Whichever of the two answers runs first takes `done`.
  auto once = std::make_shared<std::function<void()>>(std::move(done));
  auto finish = [main = &deps_.queues.main(), once] {
    if (auto d = std::exchange(*once, nullptr)) main->post(std::move(d));
  };
  const auto count = identities.size();
  deps_.queues.arrivals().whenArrived(
      std::nullopt, timeout, [this, identities = std::move(identities)] { return allHaveWindows(identities); },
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
