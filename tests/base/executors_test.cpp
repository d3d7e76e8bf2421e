/*
 * Checks that ConcurrentQueue runs tasks in parallel and takes its delays from the given clock,
 * and that DispatchGroup notifies at zero members and bounds its waits. Promises and futures carry
 * results from the worker threads to the test, and the ten-second limits merely keep a failure
 * from hanging.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "base/concurrent_queue.h"
#include "base/dispatch_group.h"

namespace lw {
namespace {

TEST(ConcurrentQueue, RunsTasksSideBySide) {
  ConcurrentQueue queue("app.larchwise.browser-launch", SystemClock::shared(), 2);
  std::promise<void> secondStarted;
  std::promise<bool> firstSawSecond;
  // The first task can only finish once the second has started beside it.
  queue.post([&] {
    // With a single worker the second task would queue behind this one and the wait would time
    // out.
    auto ok = secondStarted.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    firstSawSecond.set_value(ok && queue.isCurrent());
  });
  queue.post([&] { secondStarted.set_value(); });
  EXPECT_TRUE(firstSawSecond.get_future().get());
  EXPECT_FALSE(queue.isCurrent());
}

TEST(ConcurrentQueue, DelayedTasksWaitForTheClock) {
  FakeClock clock;
  ConcurrentQueue queue("delayed", clock, 2);
  std::promise<void> ran;
  queue.postAfter(Seconds(5), [&] { ran.set_value(); });
  auto done = ran.get_future();
  // Real time passes here while the fake clock stands still, so the task must not run yet.
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  clock.advance(Seconds(5));
  EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(DispatchGroup, NotifiesOnceTheLastMemberLeaves) {
  FakeClock clock;
  ManualExecutor main(clock);
  DispatchGroup group;
  int notified = 0;
  group.notify(main, [&] { ++notified; });  // empty: at once
  main.runUntilIdle();
  EXPECT_EQ(notified, 1);

  group.enter();
  group.enter();
  group.notify(main, [&] { ++notified; });
  group.leave();
  main.runUntilIdle();
  EXPECT_EQ(notified, 1);
  std::thread([&] { group.leave(); }).join();
  main.runUntilIdle();
  EXPECT_EQ(notified, 2);
  group.leave();  // unmatched: ignored
  // The unmatched leave must not push the count below zero; a wait of zero seconds succeeds at
  // once.
  EXPECT_TRUE(group.wait(clock, Seconds(0)));
}

TEST(DispatchGroup, WaitIsBounded) {
  DispatchGroup group;
  group.enter();
  EXPECT_FALSE(group.wait(SystemClock::shared(), Seconds(0.01)));
  std::thread leaver([&] { group.leave(); });
  EXPECT_TRUE(group.wait(SystemClock::shared(), Seconds(10)));
  leaver.join();
}

}  // namespace
}  // namespace lw
