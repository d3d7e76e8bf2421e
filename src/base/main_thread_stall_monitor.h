#pragma once
// Watches the main thread during a restore from a queue of its own and says how long it stalled,
// attributing each stall to the phase the restore was in.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/main_thread_stall_report.h"

namespace lw {

class Clock;
class Executor;
class SerialQueue;

// "max=<n>ms stalled=<n>ms hangs=<n> worst=<phase> samples=<n>"
inline std::string summary(const MainThreadStallReport& r) {
  return "max=" + std::to_string(r.maxStallMs) + "ms stalled=" + std::to_string(r.stalledMs) +
         "ms hangs=" + std::to_string(r.hangCount) + " worst=" + r.worstPhase + " samples=" + std::to_string(r.samples);
}

class MainThreadStallMonitor {
 public:
  virtual ~MainThreadStallMonitor() = default;
  // Resets the counters and starts probing; `phase` names the phase a stall belongs to. Does
  // nothing while already running.
  virtual void start(std::function<std::string()> phase) = 0;
  // Stops probing and answers what was measured; nothing when it was not running.
  virtual std::optional<MainThreadStallReport> stop() = 0;
};

// Every 50 ms, from its queue "app.larchwise.stall-monitor", posts a probe to the main executor and
// measures how long it waits there. At most one probe is in flight, so a blocked main thread gives
// one long sample. A delay of 100 ms or more counts as stalled, 2000 ms or more as a hang. The phase
// provider is called on the monitor's queue, so it must be safe to call from there.
class ProbingStallMonitor final : public MainThreadStallMonitor {
 public:
  ProbingStallMonitor(Executor& main, Clock& clock);
  ~ProbingStallMonitor() override;

  ProbingStallMonitor(const ProbingStallMonitor&) = delete;
  ProbingStallMonitor& operator=(const ProbingStallMonitor&) = delete;

  void start(std::function<std::string()> phase) override;
  // Runs synchronously on the monitor's queue.
  std::optional<MainThreadStallReport> stop() override;

  // The monitor's own queue; tests drain it to let due ticks and samples run.
  SerialQueue& queue();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace lw
