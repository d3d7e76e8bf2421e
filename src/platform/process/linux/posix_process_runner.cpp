#include "platform/process/linux/posix_process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "base/log.h"
#include "base/utf8.h"

extern char** environ;

namespace lw::platform {

namespace {

std::string errnoText(int error) { return std::strerror(error); }

std::string programName(const std::vector<std::string>& argv) {
  return std::filesystem::path(argv.front()).filename().string();
}

std::string secondsText(Seconds s) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(1);
  out << s.count();
  return out.str();
}

ProcessExit exitFrom(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) return {.exitCode = info.si_status, .signal = 0};
  return {.exitCode = -1, .signal = info.si_status};
}

// The parent's environment with the overlay's names replaced or added.
Result<std::vector<std::string>> mergedEnvironment(const EnvironmentOverlay& overlay) {
  std::vector<std::string> out;
  for (const auto& [name, value] : overlay)
    if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos ||
        value.find('\0') != std::string::npos)
      return Error{"an environment variable name or value cannot be passed"};
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    auto equals = entry.find('=');
    std::string name(entry.substr(0, equals));
    if (!overlay.contains(name)) out.emplace_back(entry);
  }
  for (const auto& [name, value] : overlay) out.push_back(name + "=" + value);
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Default signal handling and an empty mask in the child, whatever this process changed.
  void resetSignals(short flags) {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  }
};

Result<pid_t> start(const std::vector<std::string>& argv, const EnvironmentOverlay& overlay, SpawnSetup& setup) {
  if (argv.empty() || argv.front().empty()) return Error{"no program to run"};
  auto environment = mergedEnvironment(overlay);
  if (!environment) return environment.error();
  std::vector<std::string> args = argv;
  auto argvPointers = pointers(args);
  auto envPointers = pointers(environment.value());
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, args.front().c_str(), &setup.actions, &setup.attributes, argvPointers.data(),
                          envPointers.data());
  if (rc != 0) return Error{errnoText(rc), rc};
  return pid;
}

// What the reader and the watcher threads share with the waiting caller.
struct RunState {
  std::mutex mutex;
  std::condition_variable changed;
  bool exited = false;
  bool abandoned = false;  // the caller stopped waiting: whoever sees the exit last reaps
  ProcessExit exit;
  bool readDone = false;
  std::string output;
};

// Waits for the child's end without reaping it, so its pid (and group id) stay taken until the
// caller has sent every signal.
void watchExit(std::shared_ptr<RunState> state, pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  std::lock_guard lock(state->mutex);
  state->exited = true;
  state->exit = exitFrom(info);
  if (state->abandoned) ::waitpid(pid, nullptr, 0);
  state->changed.notify_all();
}

// Reads the pipe to its end, or until the caller closes the other end of `cancel`.
void readToEnd(std::shared_ptr<RunState> state, int fd, int cancel) {
  std::string data;
  char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {cancel, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::lock_guard lock(state->mutex);
      state->output = std::move(data);
      state->readDone = true;
      break;
    }
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  ::close(cancel);
  std::lock_guard lock(state->mutex);
  state->changed.notify_all();
}

// Every spawned child is reaped by one thread: each child's pidfd waits in one epoll set, so a
// hundred running applications cost one thread, not a hundred.
class ChildReaper {
 public:
  static ChildReaper& shared() {
    // Never destroyed: children outlive every other object and are reaped until the process ends.
    static ChildReaper* reaper = new ChildReaper;
    return *reaper;
  }

  // False when the child cannot be watched by a pidfd (a kernel without them): the caller waits.
  bool watch(pid_t pid, std::function<void(ProcessExit)> onExit) {
    if (epoll_ < 0) return false;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return false;
    std::lock_guard lock(mutex_);
    watched_.emplace(fd, Child{pid, std::move(onExit)});
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
      watched_.erase(fd);
      ::close(fd);
      return false;
    }
    if (!started_) {
      std::thread([this] { reapForever(); }).detach();
      started_ = true;
    }
    return true;
  }

 private:
  struct Child {
    pid_t pid;
    std::function<void(ProcessExit)> onExit;
  };

  ChildReaper() : epoll_(::epoll_create1(EPOLL_CLOEXEC)) {}

  void reapForever() {
    epoll_event events[16];
    for (;;) {
      const int n = ::epoll_wait(epoll_, events, 16, -1);
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        Child child;
        {
          std::lock_guard lock(mutex_);
          auto it = watched_.find(fd);
          if (it == watched_.end()) continue;
          child = std::move(it->second);
          watched_.erase(it);
          ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        }
        siginfo_t info{};
        int reaped;
        while ((reaped = ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED)) != 0 && errno == EINTR) {
        }
        ::close(fd);
        if (child.onExit) child.onExit(reaped == 0 ? exitFrom(info) : ProcessExit{});
      }
    }
  }

  const int epoll_;
  std::mutex mutex_;
  std::map<int, Child> watched_;  // by pidfd
  bool started_ = false;
};

// Where pidfds are missing: a thread waits for this one child.
void waitOnAThreadOfItsOwn(pid_t pid, std::function<void(ProcessExit)> onExit) {
  std::thread([pid, onExit = std::move(onExit)] {
    siginfo_t info{};
    int reaped;
    while ((reaped = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED)) != 0 && errno == EINTR) {
    }
    if (onExit) onExit(reaped == 0 ? exitFrom(info) : ProcessExit{});
  }).detach();
}

}  // namespace

RunOutcome PosixProcessRunner::run(const std::vector<std::string>& argv, const EnvironmentOverlay& environment,
                                   Seconds timeLimit) {
  RunOutcome outcome;
  int output[2] = {-1, -1};
  int cancel[2] = {-1, -1};
  if (::pipe2(output, O_CLOEXEC) != 0) {
    outcome.error = errnoText(errno);
    return outcome;
  }
  if (::pipe2(cancel, O_CLOEXEC) != 0) {
    outcome.error = errnoText(errno);
    ::close(output[0]);
    ::close(output[1]);
    return outcome;
  }
  auto closePipes = [&] {
    for (int fd : {output[0], cancel[0], cancel[1]})
      if (fd >= 0) ::close(fd);
  };
  pid_t pid = 0;
  {
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&setup.actions, output[1], 2);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    setup.resetSignals(POSIX_SPAWN_SETPGROUP);
    auto started = start(argv, environment, setup);
    ::close(output[1]);
    if (!started) {
      closePipes();
      outcome.error = started.error().message;
      return outcome;
    }
    pid = started.value();
  }

  auto state = std::make_shared<RunState>();
  std::thread(watchExit, state, pid).detach();
  const int cancelWrite = cancel[1];
  std::thread(readToEnd, state, output[0], cancel[0]).detach();

  std::unique_lock lock(state->mutex);
  auto waitFor = [&](Seconds limit, auto done) {
    Instant deadline = clock_.monotonicNow() + toSteady(limit);
    while (!done() && clock_.monotonicNow() < deadline) clock_.waitUntil(lock, state->changed, deadline);
    return done();
  };
  auto hasExited = [&] { return state->exited; };
  auto hasRead = [&] { return state->readDone; };
  auto finish = [&] {
    // Reap now when the child has ended, else leave it to the watcher.
    if (state->exited) {
      ::waitpid(pid, nullptr, 0);
    } else {
      state->abandoned = true;
    }
    lock.unlock();
    // The reader stops at the hang-up of its cancel pipe (a write could meet a closed reader).
    if (cancelWrite >= 0) ::close(cancelWrite);
  };

  if (!waitFor(timeLimit, hasExited)) {
    log::line("⏱️ " + programName(argv) + " did not return within " + secondsText(timeLimit) + "s — giving up");
    ::kill(-pid, SIGTERM);
    if (!waitFor(timings_.terminationGrace, hasExited)) {
      ::kill(-pid, SIGKILL);
      waitFor(timings_.terminationGrace, hasExited);
    }
    waitFor(timings_.terminationGrace, hasRead);
    outcome.end = RunOutcome::End::timedOut;
    outcome.exit = state->exit;
    finish();
    return outcome;
  }

  outcome.end = RunOutcome::End::exited;
  outcome.exit = state->exit;
  if (!waitFor(timings_.outputGrace, hasRead)) {
    log::line("⏱️ " + programName(argv) + " output never reached EOF — giving up");
    finish();
    return outcome;
  }
  std::string text = std::move(state->output);
  finish();
  if (!text.empty() && utf8::isValid(text)) outcome.output = std::move(text);
  return outcome;
}

Result<std::int32_t> PosixProcessRunner::spawn(const std::vector<std::string>& argv,
                                               const EnvironmentOverlay& environment,
                                               std::function<void(ProcessExit)> onExit) {
  pid_t pid = 0;
  {
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    // A session of its own: the application outlives us and our terminal's signals.
    setup.resetSignals(POSIX_SPAWN_SETSID);
    auto started = start(argv, environment, setup);
    if (!started) return started.error();
    pid = started.value();
  }
  if (!ChildReaper::shared().watch(pid, onExit)) waitOnAThreadOfItsOwn(pid, std::move(onExit));
  return static_cast<std::int32_t>(pid);
}

}  // namespace lw::platform
