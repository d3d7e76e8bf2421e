// The pointer layer's delivery to the main thread, and what the X11 monitor asks the server for.

#include <gtest/gtest.h>

#include <vector>

#include "base/executor.h"
#include "platform/pointer/fake_pointer_monitor.h"
#include "platform/pointer/x11/xinput_pointer_monitor.h"

namespace lw::platform {
namespace {

PointerEvent at(PointerEventType type, double x) { return {type, {x, 0}, {}, 0, x}; }

// The queue is declared last because it is built on main and its callback writes to seen; it is
// also destroyed first.
struct PointerQueueTest : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  std::vector<PointerEvent> seen;
  PointerEventQueue queue{main, [this](const PointerEvent& e) { seen.push_back(e); }};
};

TEST_F(PointerQueueTest, OnlyTheLatestWaitingDragIsDeliveredAndPressesKeepTheirPlace) {
  using T = PointerEventType;
  queue.push(at(T::leftMouseDown, 1));
  queue.push(at(T::leftMouseDragged, 2));
  queue.push(at(T::leftMouseDragged, 3));
  queue.push(at(T::leftMouseUp, 4));
  queue.push(at(T::leftMouseDragged, 5));  // behind the release: must not replace the drag before it
  main.runUntilIdle();
  std::vector<double> xs;
  for (const auto& e : seen) xs.push_back(e.location.x);
  // Drag 3 took the place of drag 2 while both waited, so five pushes give four deliveries. Drag 5
  // came after the release and is an event of its own.
  EXPECT_EQ(xs, (std::vector<double>{1, 3, 4, 5}));

  seen.clear();
  queue.push(at(T::leftMouseDragged, 6));
  main.runUntilIdle();
  // Drag 6 has already been delivered, so 7 has nothing to replace and must arrive separately.
  queue.push(at(T::leftMouseDragged, 7));
  main.runUntilIdle();
  EXPECT_EQ(seen.size(), 2u) << "a drag delivered frees the slot for the next";
}

TEST_F(PointerQueueTest, NothingWaitingRunsAfterClose) {
  queue.push(at(PointerEventType::leftMouseDown, 1));
  queue.push(at(PointerEventType::leftMouseDragged, 2));
  // Closing drops the two events already waiting as well as the one pushed afterwards, although
  // the executor still runs.
  queue.close();
  queue.push(at(PointerEventType::leftMouseUp, 3));
  main.runUntilIdle();
  EXPECT_TRUE(seen.empty());
}

TEST(FakePointerMonitor, RunsTheFilterAtOnceAndTheHandlerOnMain) {
  FakeClock clock;
  ManualExecutor main{clock};
  FakePointerMonitor monitor;
  int filtered = 0, handled = 0;
  ASSERT_TRUE(monitor.start(
      main, [&](const PointerEvent&) { ++filtered; }, [&](const PointerEvent&) { ++handled; }));
  monitor.feed(at(PointerEventType::leftMouseDown, 1));
  // The filter has run by the time feed returns, while the handler waits until main is run.
  EXPECT_EQ(filtered, 1);
  EXPECT_EQ(handled, 0);
  main.runUntilIdle();
  EXPECT_EQ(handled, 1);
  monitor.stop();
  monitor.feed(at(PointerEventType::leftMouseUp, 1));
  EXPECT_EQ(filtered, 1);
}

TEST(XInputPointerMonitor, SelectsRawButtonsAndMotionAndNoKeys) {
  // In XInput 2 the bit number is the event type. Comparing the whole mask, not single bits, also
  // proves that the raw key events, types 13 and 14, are not selected.
  constexpr std::uint32_t rawButtonPress = 1u << 15, rawButtonRelease = 1u << 16, rawMotion = 1u << 17;
  EXPECT_EQ(x11::XInputPointerMonitor::selectedEventMask(), rawButtonPress | rawButtonRelease | rawMotion);
}

}  // namespace
}  // namespace lw::platform
