#include "launch/desktop_reading.h"

#include <algorithm>

#include "launch/launch_run.h"

namespace lw {

DesktopReading DesktopReading::read(const platform::WindowSystem& windows, const platform::RunningApplications& apps) {
  DesktopReading reading;
  for (auto w : windows.stackingOrder()) reading.windows.insert(w);
  reading.running = apps.runningApplications();
  reading.windowsByProcess = windows.windowsOfProcesses();
  return reading;
}

const platform::RunningApplication* DesktopReading::application(const std::string& identity) const {
  auto it = std::find_if(running.begin(), running.end(),
                         [&](const platform::RunningApplication& a) { return a.bundleIdentifier == identity; });
  return it == running.end() ? nullptr : &*it;
}

std::vector<platform::WindowNumber> DesktopReading::windowsOf(pid_t pid) const {
  auto it = windowsByProcess.find(pid);
  return it == windowsByProcess.end() ? std::vector<platform::WindowNumber>{} : it->second;
}

std::shared_ptr<const DesktopReading> desktopReading(LaunchRun& run, const platform::WindowSystem& windows,
                                                     const platform::RunningApplications& apps) {
  return run.desktop([&] { return DesktopReading::read(windows, apps); });
}

}  // namespace lw
