/*
 * Measures how responsive the main thread is by timing how long a posted probe waits there.
 * start() begins a chain of ticks on the monitor's queue; a probe computes its delay on the main
 * executor and posts it back as a sample. stop() ends the run and returns the totals rounded to
 * whole milliseconds.
 */
#include "base/main_thread_stall_monitor.h"

#include <cmath>

#include "base/clock.h"
#include "base/executor.h"
#include "base/serial_queue.h"

namespace lw {

namespace {
constexpr Seconds kTick{0.050};
constexpr double kStalledMs = 100.0;
constexpr double kHangMs = 2000.0;
}  // namespace

// Every field but the queue changes only on the queue. The queue is declared last so it is torn
// down first: pending ticks are dropped and a running one finishes before the fields go.
struct ProbingStallMonitor::State : std::enable_shared_from_this<State> {
  State(Executor& m, Clock& c) : main(m), clock(c), queue("app.larchwise.stall-monitor", c) {}

  void tick(std::uint64_t generation);
  void probe();
  void recordSample(double delayMs);

  Executor& main;
  Clock& clock;
  double maxStall = 0;
  double stalledMs = 0;
  std::int64_t hangCount = 0;
  std::string worstPhase = "none";
  std::int64_t samples = 0;
  std::function<std::string()> phaseProvider;
  bool probeOutstanding = false;
  bool isRunning = false;
  // Bumped by every start and stop, so a tick of an earlier run cancels itself.
  std::uint64_t timerGeneration = 0;
  SerialQueue queue;
};

void ProbingStallMonitor::State::tick(std::uint64_t generation) {
  // If the first start, a stop and a restart leave the generation at 3, a leftover tick of
  // generation 1 returns without rescheduling, so two chains never run side by side.
  if (!isRunning || generation != timerGeneration) return;
  probe();
  queue.postAfter(kTick, [this, generation] { tick(generation); });
}

void ProbingStallMonitor::State::probe() {
  if (probeOutstanding) return;
  probeOutstanding = true;
  Instant t0 = clock.monotonicNow();
  // Held weakly because the probe may run after the monitor is gone. The clock is read before the
  // lock, so it must outlive pending probes.
  std::weak_ptr<State> weak = weak_from_this();
  Clock* c = &clock;
  main.post([weak, c, t0] {
    double delayMs = std::chrono::duration<double, std::milli>(c->monotonicNow() - t0).count();
    if (auto self = weak.lock()) {
      State* s = self.get();
      s->queue.post([s, delayMs] { s->recordSample(delayMs); });
    }
  });
}

void ProbingStallMonitor::State::recordSample(double delayMs) {
  // Cleared before the running check: a sample arriving after stop() must still free the slot, or
  // the next run could never probe.
  probeOutstanding = false;
  if (!isRunning) return;
  ++samples;
  if (delayMs > maxStall) {
    maxStall = delayMs;
    worstPhase = phaseProvider ? phaseProvider() : "unknown";
  }
  // The whole delay is added, not the part above the threshold: samples of 80, 150 and 2500 ms
  // give 2650 stalled and one hang.
  if (delayMs >= kStalledMs) stalledMs += delayMs;
  if (delayMs >= kHangMs) ++hangCount;
}

ProbingStallMonitor::ProbingStallMonitor(Executor& main, Clock& clock) : state_(std::make_shared<State>(main, clock)) {}

ProbingStallMonitor::~ProbingStallMonitor() = default;

void ProbingStallMonitor::start(std::function<std::string()> phase) {
  State* s = state_.get();
  s->queue.post([s, phase = std::move(phase)]() mutable {
    if (s->isRunning) return;
    s->isRunning = true;
    // probeOutstanding is not reset, since a probe of the previous run may still be waiting on the
    // main executor.
    s->maxStall = 0;
    s->stalledMs = 0;
    s->hangCount = 0;
    s->samples = 0;
    s->worstPhase = "none";
    s->phaseProvider = std::move(phase);
    std::uint64_t generation = ++s->timerGeneration;
    s->tick(generation);
  });
}

std::optional<MainThreadStallReport> ProbingStallMonitor::stop() {
  State* s = state_.get();
  return s->queue.sync([s]() -> std::optional<MainThreadStallReport> {
    if (!s->isRunning) return std::nullopt;
    s->isRunning = false;
    ++s->timerGeneration;
    s->phaseProvider = nullptr;
    return MainThreadStallReport{std::llround(s->maxStall), std::llround(s->stalledMs), s->hangCount, s->worstPhase,
                                 s->samples};
  });
}

SerialQueue& ProbingStallMonitor::queue() { return state_->queue; }

}  // namespace lw
