#pragma once
// What the launcher hands a run to: the preparation (the windows read before anything changes,
// minimised windows restored, quitting, credentials) and the two ways of launching, on the
// current Desktop and across the workspace's Desktops. Each way ends the run it is given.

#include <functional>
#include <string>

namespace lw {

class LaunchRun;

class LaunchPreparation {
 public:
  virtual ~LaunchPreparation() = default;
  // Main thread; returns at once. `then` runs on the main thread once the preparation is done
  // (`appsWereQuit`: applications were asked to quit), unless the run was stopped by then.
  virtual void prepare(LaunchRun& run, std::function<void(bool appsWereQuit)> then) = 0;
};

class LaunchStrategy {
 public:
  virtual ~LaunchStrategy() = default;
  // Main thread; returns at once.
  virtual void launch(LaunchRun& run, const std::string& source) = 0;
};

}  // namespace lw
