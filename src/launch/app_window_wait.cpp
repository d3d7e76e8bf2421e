#include "launch/app_window_wait.h"

#include <cmath>
#include <memory>

#include "base/executor.h"
#include "base/log.h"
#include "launch/browser_launcher.h"
#include "platform/apps/running_applications.h"
#include "platform/windows/window_system.h"

namespace lw {

namespace {

void logTimeout(Seconds timeout) {
  log::line("[SpaceLaunch] Timeout (" + std::to_string(static_cast<long long>(timeout.count())) +
            "s) waiting for windows — switching space anyway");
}

}  // namespace

int AppWindowWait::pollCount(Seconds timeout) {
  double polls = std::floor(timeout.count() * 1000.0 / 300.0);
  return polls > 0 ? static_cast<int>(std::min(polls, 1.0e6)) : 0;
}

bool AppWindowWait::allHaveWindows(const std::vector<std::string>& identities) const {
  if (!deps_.windows.isTrusted()) return false;
  const auto running = deps_.apps.runningApplications();
  for (const auto& identity : identities) {
    auto app = std::find_if(running.begin(), running.end(),
                            [&](const platform::RunningApplication& a) { return a.bundleIdentifier == identity; });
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
  const int polls = pollCount(timeout);
  auto identities = std::make_shared<std::vector<std::string>>();
  for (const auto& app : apps)
    if (auto id = deps_.bundleIdentifierAtPath ? deps_.bundleIdentifierAtPath(app.path) : std::nullopt)
      identities->push_back(*id);
  if (identities->empty()) {
    deps_.main.postAfter(nothingToWaitFor, std::move(done));
    return;
  }
  if (polls == 0) {
    logTimeout(timeout);
    done();
    return;
  }
  poll(std::move(identities), 0, polls, timeout, std::move(done));
}

void AppWindowWait::poll(std::shared_ptr<const std::vector<std::string>> identities, int index, int polls,
                         Seconds timeout, std::function<void()> done) {
  deps_.launcher.runPlacement(
      [this, identities] { return allHaveWindows(*identities); },
      [this, identities, index, polls, timeout, done = std::move(done)](bool ready) mutable {
        if (ready) {
          log::line("[SpaceLaunch] All " + std::to_string(identities->size()) + " app(s) have windows after " +
                    std::to_string(index * 300) + "ms — switching space");
          deps_.main.postAfter(pollInterval, std::move(done));
          return;
        }
        deps_.main.postAfter(pollInterval, [this, identities, index, polls, timeout, done = std::move(done)]() mutable {
          if (index + 1 < polls) {
            poll(identities, index + 1, polls, timeout, std::move(done));
            return;
          }
          logTimeout(timeout);
          done();
        });
      });
}

}  // namespace lw
