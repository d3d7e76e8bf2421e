/*
 * Describes running applications by joining two sources: the window system, which tells which
 * windows a pid owns, and the process folder, which gives the executable, the short name and the
 * start time. Queries collect windows and the active window into a Snapshot, then describe() turns
 * one pid and that Snapshot into a RunningApplication, or into nothing when the pid owns no window
 * there. Actions such as hide or terminate work on the pid's windows directly, without describing
 * it.
 */
#include "platform/apps/linux/linux_running_applications.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "base/executor.h"
#include "platform/apps/app_identity.h"
#include "platform/apps/application_index.h"
#include "platform/windows/window_system.h"

namespace lw::platform {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::optional<std::string> firstLine(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line) || line.empty()) return std::nullopt;
  return line;
}

// The process start time (clock ticks since boot), for launch order.
unsigned long long startTime(const std::filesystem::path& procDir) {
  auto stat = firstLine(procDir / "stat");
  if (!stat) return 0;
  auto close = stat->rfind(')');
  if (close == std::string::npos) return 0;
  // The name before the last ')' may hold spaces, so words are counted only after it. The text
  // then begins with field 3, the state, which is why i starts at 3 and the 20th word read is
  // field 22.
  std::istringstream rest(stat->substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) return std::stoull(field);
  return 0;
}

std::optional<std::filesystem::path> resolvedPath(const std::filesystem::path& p) {
  std::error_code ec;
  // canonical() follows every symbolic link and fails when the target does not exist or cannot be
  // read. The error code turns that into "none" instead of an exception.
  auto c = std::filesystem::canonical(p, ec);
  if (ec) return std::nullopt;
  return c;
}

}  // namespace

// One reading of the window system, so that every pid described from it is judged against the same
// windows and the same active window.
struct LinuxRunningApplications::Snapshot {
  std::vector<WindowListEntry> windows;  // front to back, every desktop
  std::optional<WindowNumber> active;
};

LinuxRunningApplications::LinuxRunningApplications(WindowSystem& windows,
                                                   std::shared_ptr<const apps::ApplicationIndex> index,
                                                   std::vector<std::filesystem::path> executableSearchPath,
                                                   std::filesystem::path procRoot)
    : windows_(windows),
      index_(std::move(index)),
      searchPath_(std::move(executableSearchPath)),
      procRoot_(std::move(procRoot)) {}

std::optional<RunningApplication> LinuxRunningApplications::describe(pid_t pid, const Snapshot& snapshot) const {
  if (pid <= 0) return std::nullopt;
  RunningApplication app;
  app.pid = pid;
  auto procDir = procRoot_ / std::to_string(pid);
  if (auto exe = resolvedPath(procDir / "exe")) app.executablePath = exe->string();

  std::optional<std::string> wmClass;
  bool anyWindow = false, allMinimized = true;
  for (const auto& w : snapshot.windows) {
    if (w.ownerPid != pid) continue;
    // The list runs front to back, so the class of the front-most window names the application.
    if (!anyWindow) wmClass = w.ownerName;
    anyWindow = true;
    // A single window that is not minimised makes this false for good. It starts as true, so it
    // means something only once a window was found; the check after the loop guarantees that.
    allMinimized = allMinimized && w.isMinimized;
    if (snapshot.active == w.windowNumber) app.isActive = true;
  }
  if (!anyWindow) return std::nullopt;
  app.isHidden = allMinimized;

  // Which installed application this is: its window class, then its desktop id, then its executable.
  const apps::DesktopEntry* entry = nullptr;
  // The class is tried as given and then in lower case: "Gimp" that matches no entry is looked up
  // again as "gimp".
  if (index_ && wmClass) {
    entry = index_->findByStartupWMClass(*wmClass);
    if (!entry) entry = index_->find(*wmClass);
    if (!entry) entry = index_->find(lower(*wmClass));
  }
  if (index_ && !entry && app.executablePath) {
    for (const auto& e : index_->entries()) {
      auto exe = apps::entryExecutable(e, searchPath_);
      // Both sides have their links resolved, so an entry that names a link still matches the real
      // file the process runs. An entry whose program does not resolve equals no path.
      if (exe && resolvedPath(*exe) == std::filesystem::path(*app.executablePath)) {
        entry = &e;
        break;
      }
    }
  }
  if (entry) {
    app.appIdentity = apps::appIdentityForAppId(entry->appId());
    app.bundlePath = entry->path.string();
    app.localizedName = entry->name;
    if (!entry->icon.empty()) app.iconName = entry->icon;
  } else {
    // Without a desktop entry the identity comes from the executable alone, and the name falls
    // back from the window class to the process's comm line and finally to the pid's digits.
    if (app.executablePath)
      if (auto known = apps::appIdentityForExecutable(*app.executablePath)) app.appIdentity = std::string(*known);
    app.bundlePath = app.executablePath;
    app.localizedName = wmClass ? *wmClass : firstLine(procDir / "comm").value_or(std::to_string(pid));
  }
  return app;
}

std::vector<RunningApplication> LinuxRunningApplications::runningApplications() const {
  Snapshot snapshot{windows_.windowList(false), windows_.activeWindow()};
  std::vector<pid_t> pids;
  // An application with several windows appears once per window in the list, so each pid is kept
  // only the first time.
  for (const auto& w : snapshot.windows)
    if (w.ownerPid > 0 && std::find(pids.begin(), pids.end(), w.ownerPid) == pids.end()) pids.push_back(w.ownerPid);
  std::vector<std::pair<unsigned long long, RunningApplication>> found;
  for (auto pid : pids)
    if (auto app = describe(pid, snapshot))
      found.emplace_back(startTime(procRoot_ / std::to_string(pid)), std::move(*app));
  // Equal start times are ordered by pid. A start time that could not be read is 0 and therefore
  // sorts first.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.pid < b.second.pid;
  });
  std::vector<RunningApplication> out;
  for (auto& [_, app] : found) out.push_back(std::move(app));
  return out;
}

// A process's own windows, front to back: its lookups never describe every other window.
std::vector<WindowListEntry> LinuxRunningApplications::windowsFrontToBack(pid_t pid) const {
  auto owned = windows_.windowsOfProcess(pid);
  auto stack = windows_.stackingOrder();
  // A window missing from the stack gets the stack's size as its rank and so goes last. With a
  // stack of {7, 3}, window 3 ranks 1 and window 9 ranks 2; the stable sort keeps unranked windows
  // in their given order.
  auto rank = [&](WindowNumber w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
  std::stable_sort(owned.begin(), owned.end(), [&](auto a, auto b) { return rank(a) < rank(b); });
  return windows_.describeWindows(owned);
}

std::optional<RunningApplication> LinuxRunningApplications::application(pid_t pid) const {
  if (pid <= 0) return std::nullopt;
  // This Snapshot holds only the pid's own windows, which is enough because describe() skips the
  // others anyway.
  return describe(pid, Snapshot{windowsFrontToBack(pid), windows_.activeWindow()});
}

std::optional<RunningApplication> LinuxRunningApplications::frontmostApplication() const {
  Snapshot snapshot{windows_.windowList(false), windows_.activeWindow()};
  if (!snapshot.active) return std::nullopt;
  auto pid = windows_.pidOfWindow(*snapshot.active);
  if (!pid) return std::nullopt;
  return describe(*pid, snapshot);
}

bool LinuxRunningApplications::activate(pid_t pid) {
  // The application's front-most window stands for the application.
  if (pid <= 0) return false;
  auto owned = windowsFrontToBack(pid);
  return !owned.empty() && windows_.activate(owned.front().windowNumber);
}

void LinuxRunningApplications::activateAsync(pid_t pid, Executor& on, std::function<void(bool)> done) {
  // A pid of 0 or below takes the same path as one without windows: the answer false is posted to
  // the executor, not called from inside this function.
  auto owned = pid > 0 ? windowsFrontToBack(pid) : std::vector<WindowListEntry>{};
  if (owned.empty()) {
    on.post([done = std::move(done)] {
      if (done) done(false);
    });
    return;
  }
  windows_.activateAsync(owned.front().windowNumber, on, std::move(done));
}

bool LinuxRunningApplications::hide(pid_t pid) {
  auto owned = windows_.windowsOfProcess(pid);
  bool any = false;
  // The compound assignment calls setMinimized for every window. A short-circuiting || would stop
  // at the first success and leave the rest on screen.
  for (auto w : owned) any |= windows_.setMinimized(w, true);
  return any;
}

bool LinuxRunningApplications::unhide(pid_t pid) {
  bool any = false;
  // Windows that are not minimised are left alone, so the result is false when there was nothing
  // to restore.
  for (auto w : windows_.windowsOfProcess(pid))
    if (windows_.isMinimized(w) == true) any |= windows_.setMinimized(w, false);
  return any;
}

// The pid comes from a window property any client can set: never signal the init process,
// ourselves, or a process group.
bool LinuxRunningApplications::signalable(pid_t pid) const { return pid > 1 && pid != ::getpid(); }

bool LinuxRunningApplications::terminate(pid_t pid) {
  bool asked = false;
  // Every window is asked, even after one accepted. True means that a request went out, not that
  // the process has ended.
  for (auto w : windows_.windowsOfProcess(pid)) asked |= windows_.close(w);
  if (asked) return true;
  // Reached only when no window took the request. kill() returning 0 says that the signal was
  // sent, not that the process obeyed.
  return signalable(pid) && ::kill(pid, SIGTERM) == 0;
}

bool LinuxRunningApplications::forceTerminate(pid_t pid) { return signalable(pid) && ::kill(pid, SIGKILL) == 0; }

}  // namespace lw::platform
