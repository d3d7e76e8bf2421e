/*
 * Simulates a blocked main thread by moving a fake clock while a hand-run main executor does
 * nothing. The monitor's queue posts a probe to that executor; once the probe runs there, a sample
 * goes back to the queue, and stop() gives the totals. So a sample counts only after three steps
 * in order: the queue is drained, the main executor runs, and the queue is drained again.
 */
#include "base/main_thread_stall_monitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "base/clock.h"
#include "base/executor.h"
#include "base/serial_queue.h"

namespace lw {
namespace {

using namespace std::chrono_literals;

// The main executor is built from the clock and the monitor from both, so these members must keep
// their order.
struct Rig {
  FakeClock clock;
  ManualExecutor main{clock};
  ProbingStallMonitor monitor{main, clock};
  std::atomic<int> phaseCalls{0};
  std::string phase = "start";

  void start() {
    monitor.start([this] {
      ++phaseCalls;
      return phase;
    });
    // Lets the first tick run, so that one probe is already pending on the main executor when
    // start() returns.
    monitor.queue().drain();
  }
  // The main thread is blocked for `d`: the clock moves, queue ticks come and go, then the main
  // thread runs what waited and the sample reaches the queue.
  void block(std::chrono::duration<double, std::milli> d) {
    clock.advance(d);
    // Ticks that came due during the block run here, while the probe is still unanswered.
    monitor.queue().drain();
    main.runUntilIdle();
    monitor.queue().drain();
  }
  // Lets the next tick post its probe.
  void nextTick() {
    clock.advance(50ms);
    monitor.queue().drain();
  }
};

TEST(MainThreadStallMonitor, BlockOfTwoAndAHalfSecondsIsOneSampleAndOneHang) {
  Rig rig;
  rig.start();
  ASSERT_EQ(rig.main.pendingCount(), 1u);
  // Set after the probe was posted, yet reported as the worst phase: the provider is asked when
  // the delay is known, not when the probe leaves.
  rig.phase = "deminiaturize";
  rig.block(2500ms);
  auto report = rig.monitor.stop();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->samples, 1);
  EXPECT_EQ(report->maxStallMs, 2500);
  EXPECT_EQ(report->stalledMs, 2500);
  EXPECT_EQ(report->hangCount, 1);
  EXPECT_EQ(report->worstPhase, "deminiaturize");
}

TEST(MainThreadStallMonitor, ThresholdsAreInclusive) {
  struct Case {
    double ms;
    std::int64_t stalled;
    std::int64_t hangs;
  };
  // 100 is the first delay added to stalledMs and 2000 the first counted as a hang. The maximum
  // has no threshold: 99 still shows up in maxStallMs.
  for (Case c : {Case{99, 0, 0}, Case{100, 100, 0}, Case{1999, 1999, 0}, Case{2000, 2000, 1}}) {
    SCOPED_TRACE(c.ms);
    Rig rig;
    rig.start();
    rig.block(std::chrono::duration<double, std::milli>(c.ms));
    auto report = rig.monitor.stop();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->stalledMs, c.stalled);
    EXPECT_EQ(report->hangCount, c.hangs);
    EXPECT_EQ(report->maxStallMs, static_cast<std::int64_t>(c.ms));
  }
}

TEST(MainThreadStallMonitor, OnlyOneProbeWaitsOnABlockedMainThread) {
  Rig rig;
  rig.start();
  // Ten ticks cover 500ms, but the first probe is unanswered, so none of them posts another.
  for (int i = 0; i < 10; ++i) {
    rig.clock.advance(50ms);
    rig.monitor.queue().drain();
  }
  EXPECT_EQ(rig.main.pendingCount(), 1u);
  rig.main.runUntilIdle();
  rig.monitor.queue().drain();
  rig.nextTick();
  EXPECT_EQ(rig.main.pendingCount(), 1u);  // the next tick probes again
  // Answers the second probe with no delay. It still counts as a sample, which makes two.
  rig.block(0ms);
  EXPECT_EQ(rig.monitor.stop()->samples, 2);
}

TEST(MainThreadStallMonitor, EqualDelayKeepsTheEarlierWorstPhaseAndNoDelayReadsNone) {
  Rig rig;
  rig.start();
  rig.phase = "first";
  rig.block(300ms);
  rig.nextTick();
  rig.phase = "second";
  rig.block(300ms);
  rig.nextTick();
  // 100ms just reaches the stall threshold, so the total is 300 + 300 + 100 = 700.
  rig.block(100ms);
  auto report = rig.monitor.stop();
  EXPECT_EQ(report->worstPhase, "first");
  EXPECT_EQ(report->stalledMs, 700);
  EXPECT_EQ(report->samples, 3);
  // The provider is asked only when a delay beats the maximum so far: the first 300 does, the
  // equal 300 and the 100 do not.
  EXPECT_EQ(rig.phaseCalls, 1);

  rig.start();
  rig.block(0ms);
  report = rig.monitor.stop();
  EXPECT_EQ(report->worstPhase, "none");
  EXPECT_EQ(report->maxStallMs, 0);
  EXPECT_EQ(report->samples, 1);
}

TEST(MainThreadStallMonitor, SecondStartIsIgnoredAndStopWhileIdleGivesNothing) {
  Rig rig;
  EXPECT_FALSE(rig.monitor.stop());
  rig.start();
  rig.block(150ms);
  rig.monitor.start([] { return std::string("other"); });
  rig.monitor.queue().drain();
  rig.nextTick();
  // 200 beats the earlier 150, so the provider is asked again after the second start; the answer
  // shows which one is in use.
  rig.block(200ms);
  auto report = rig.monitor.stop();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->samples, 2);  // counters were not reset
  EXPECT_EQ(report->stalledMs, 350);
  EXPECT_EQ(report->worstPhase, "start");  // nor the provider replaced
  EXPECT_FALSE(rig.monitor.stop());

  // A new run resets the counters; no ticks were left running by the first.
  rig.start();
  EXPECT_EQ(rig.main.pendingCount(), 1u);
  rig.block(120ms);
  report = rig.monitor.stop();
  EXPECT_EQ(report->samples, 1);
  EXPECT_EQ(report->stalledMs, 120);
}

TEST(MainThreadStallMonitor, ProbeAnsweringAfterStopChangesNothing) {
  Rig rig;
  rig.start();
  // The probe has waited three seconds but has not run, so stop() has no sample to report.
  rig.clock.advance(3s);
  auto report = rig.monitor.stop();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->samples, 0);
  rig.main.runUntilIdle();
  rig.monitor.queue().drain();
  rig.clock.advance(1s);
  rig.monitor.queue().drain();
  EXPECT_EQ(rig.main.pendingCount(), 0u);  // the timer is gone
  EXPECT_EQ(rig.phaseCalls, 0);

  // The late answer cleared the outstanding probe, so the next run probes at once.
  rig.start();
  EXPECT_EQ(rig.main.pendingCount(), 1u);
}

// The inner scope destroys the monitor while its probe waits in the executor. The returned 1 shows
// that the probe still runs, so it must not rely on the monitor being alive.
TEST(MainThreadStallMonitor, ProbeOutlivingTheMonitorIsHarmless) {
  FakeClock clock;
  ManualExecutor main{clock};
  {
    ProbingStallMonitor monitor{main, clock};
    monitor.start(nullptr);
    monitor.queue().drain();
  }
  clock.advance(1s);
  EXPECT_EQ(main.runUntilIdle(), 1u);
}

TEST(MainThreadStallMonitor, WorstPhaseWithoutProviderIsUnknown) {
  FakeClock clock;
  ManualExecutor main{clock};
  ProbingStallMonitor monitor{main, clock};
  monitor.start(nullptr);
  monitor.queue().drain();
  // 10ms is below the stall threshold but above the starting maximum of 0, so a worst phase exists
  // and reads "unknown" rather than "none".
  clock.advance(10ms);
  main.runUntilIdle();
  monitor.queue().drain();
  EXPECT_EQ(monitor.stop()->worstPhase, "unknown");
}

TEST(MainThreadStallMonitor, ReportRoundsHalvesAwayFromZeroAndSummarises) {
  Rig rig;
  rig.start();
  // 2449.5 has an exact binary form, so this is a true half and rounds up to 2450. It is also the
  // only one of the two delays that reaches 2000, hence hangs=1.
  rig.block(std::chrono::duration<double, std::milli>(2449.5));
  rig.nextTick();
  rig.block(std::chrono::duration<double, std::milli>(670.4));
  auto report = rig.monitor.stop();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->maxStallMs, 2450);
  EXPECT_EQ(report->stalledMs, 3120);  // 3119.9
  EXPECT_EQ(summary(*report), "max=2450ms stalled=3120ms hangs=1 worst=start samples=2");
}

}  // namespace
}  // namespace lw
