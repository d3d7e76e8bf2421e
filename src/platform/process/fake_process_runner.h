#pragma once
// A ProcessRunner for tests: records every command and answers from a script.

#include <deque>
#include <mutex>

#include "platform/process/process_runner.h"

namespace lw::platform {

class FakeProcessRunner final : public ProcessRunner {
 public:
  struct Call {
    enum class Kind { run, spawn };
    Kind kind = Kind::run;
    std::vector<std::string> argv;
    EnvironmentOverlay environment;
    Seconds timeLimit{0};
  };

  RunOutcome run(const std::vector<std::string>& argv, const EnvironmentOverlay& environment,
                 Seconds timeLimit) override {
    std::lock_guard lock(mutex_);
    calls_.push_back({Call::Kind::run, argv, environment, timeLimit});
    if (runOutcomes.empty()) return RunOutcome{.end = RunOutcome::End::exited, .exit = {.exitCode = 0}};
    RunOutcome next = runOutcomes.front();
    runOutcomes.pop_front();
    return next;
  }

  Result<std::int32_t> spawn(const std::vector<std::string>& argv, const EnvironmentOverlay& environment,
                             std::function<void(ProcessExit)> onExit) override {
    std::lock_guard lock(mutex_);
    calls_.push_back({Call::Kind::spawn, argv, environment, Seconds(0)});
    if (spawnFailure) return Error{*spawnFailure};
    if (exitAtOnce && onExit) onExit(*exitAtOnce);
    exitHandlers_.push_back(std::move(onExit));
    return nextPid++;
  }

  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::vector<std::string>> argvs() const {
    std::lock_guard lock(mutex_);
    std::vector<std::vector<std::string>> out;
    for (const auto& c : calls_) out.push_back(c.argv);
    return out;
  }
  // Ends the n-th spawned process with `exit`.
  void finishSpawn(std::size_t n, ProcessExit exit) {
    std::function<void(ProcessExit)> handler;
    {
      std::lock_guard lock(mutex_);
      handler = exitHandlers_.at(n);
    }
    if (handler) handler(exit);
  }

  std::deque<RunOutcome> runOutcomes;       // answered in order; then a silent success
  std::optional<std::string> spawnFailure;  // every spawn fails with this message
  std::optional<ProcessExit> exitAtOnce;    // every spawned process ends with this before spawn returns
  std::int32_t nextPid = 4000;

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::vector<std::function<void(ProcessExit)>> exitHandlers_;
};

}  // namespace lw::platform
