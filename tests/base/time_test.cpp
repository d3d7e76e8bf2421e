/*
 * Covers the virtual clock and the two executors built on it: one run by hand on the test's
 * thread, the other a queue with its own thread. Time moves only when a test advances it or sleeps
 * on the clock, so delays of many seconds pass at once and due times can be checked exactly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/executor.h"
#include "base/serial_queue.h"

namespace lw {
namespace {

TEST(FakeClock, SleepAdvancesVirtualTime) {
  FakeClock clock;
  Date start = clock.now();
  clock.sleepFor(Seconds(60));
  EXPECT_DOUBLE_EQ(clock.now().secondsSince(start), 60.0);
  EXPECT_DOUBLE_EQ(clock.elapsed().count(), 60.0);
}

TEST(ManualExecutor, RunsDueTasksInTimeThenPostingOrder) {
  FakeClock clock;
  ManualExecutor main(clock);
  std::vector<std::string> ran;
  main.postAfter(Seconds(2), [&] { ran.push_back("late"); });
  main.postAfter(Seconds(1), [&] { ran.push_back("one-a"); });
  main.postAfter(Seconds(1), [&] { ran.push_back("one-b"); });
  main.post([&] {
    ran.push_back("now");
    main.post([&] { ran.push_back("posted by a task"); });
  });

  // The count of 2 includes the task posted while the first was running; the three delayed ones
  // stay, as this call does not move the clock.
  EXPECT_EQ(main.runUntilIdle(), 2u);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "posted by a task"}));

  // Both one-second tasks run, in posting order. "late" is due at 2, so 0.5 seconds remain.
  main.advanceBy(Seconds(1.5));
  EXPECT_EQ(ran.back(), "one-b");
  EXPECT_EQ(main.pendingCount(), 1u);
  EXPECT_NEAR(main.nextDelay()->count(), 0.5, 1e-9);

  main.advanceBy(Seconds(10));
  EXPECT_EQ(ran.back(), "late");
  EXPECT_NEAR(clock.elapsed().count(), 11.5, 1e-9);
}

TEST(ManualExecutor, TaskSeesTheClockAtItsDueTime) {
  FakeClock clock;
  ManualExecutor main(clock);
  double seenAt = -1;
  main.postAfter(Seconds(3), [&] { seenAt = clock.elapsed().count(); });
  // The clock stops at each due time on its way: the task sees 3, not the final 5.
  main.advanceBy(Seconds(5));
  EXPECT_NEAR(seenAt, 3.0, 1e-9);
}

TEST(SerialQueue, RunsInOrderOnItsOwnNamedThread) {
  FakeClock clock;
  SerialQueue queue("app.larchwise.placement", clock);
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) queue.post([&order, i] { order.push_back(i); });
  // sync waits behind the five posted tasks, so the list is complete and no longer being written
  // when it is read below.
  std::string name = queue.sync([] {
    char buf[32] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    return std::string(buf);
  });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  // Linux thread names hold at most 15 bytes and a NUL.
  EXPECT_EQ(name, "hwise.placement");  // the last 15 characters of the label
  EXPECT_FALSE(queue.isCurrent());
  EXPECT_TRUE(queue.sync([&] { return queue.isCurrent(); }));
}

TEST(SerialQueue, DelayedPostWaitsForVirtualTime) {
  FakeClock clock;
  SerialQueue queue("delayed", clock);
  std::atomic<bool> ran{false};
  queue.postAfter(Seconds(30), [&] { ran = true; });
  queue.drain();
  EXPECT_FALSE(ran.load());
  clock.advance(Seconds(30));
  // One drain may come before the due task has reached the queue. The limit makes a task that
  // never runs fail the test instead of hanging it.
  for (int i = 0; i < 2000 && !ran; ++i) queue.drain();
  EXPECT_TRUE(ran.load());
}

TEST(RunAndWait, BackgroundWorkRunsOnMainAndGetsTheResult) {
  FakeClock clock;
  ManualExecutor main(clock);
  SerialQueue queue("worker", clock);
  std::atomic<int> result{0};
  // The worker blocks here until the main executor runs the inner task, so the test must keep
  // running that executor. 0 means no answer yet, and -1 would mean the wrong thread.
  queue.post([&] { result = runAndWait(main, [&] { return main.isCurrent() ? 42 : -1; }); });
  EXPECT_TRUE(main.runUntil([&] { return result.load() != 0; }));
  EXPECT_EQ(result.load(), 42);
  EXPECT_EQ(runAndWait(main, [] { return 7; }), 7);  // inline on the main thread
}

}  // namespace
}  // namespace lw
