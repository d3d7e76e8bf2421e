/*
 * Measures a real stall: the main thread sleeps for 0.3 s inside a running Qt application, and the
 * monitor's report must show it. The executor turns posted tasks into queued calls on the
 * application object, so they run only while the event loop turns. That is why the test spins the
 * loop with qWait both before and after the sleep.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "base/clock.h"
#include "base/executor.h"
#include "base/main_thread_stall_monitor.h"
#include "base/serial_queue.h"

namespace lw {
namespace {

// The Qt event loop as the main executor.
class QtLoopExecutor final : public Executor {
 public:
  void post(Task task) override {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
  }
  void postAfter(Seconds delay, Task task) override {
    // A single-shot timer needs the event loop of the thread that starts it, so the request first
    // hops to the application's thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [delay, task = std::move(task)] {
          QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(delay), task);
        },
        Qt::QueuedConnection);
  }
  bool isCurrent() const override { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
};

TEST(MainThreadStallMonitorGui, BlockedEventLoopIsMeasured) {
  // QApplication keeps references to argc and argv, so both must outlive the test body.
  static int argc = 1;
  static char name[] = "stall_monitor_gui_test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);

  QtLoopExecutor main;
  ProbingStallMonitor monitor{main, SystemClock::shared()};
  monitor.start([] { return std::string("blocking"); });
  QTest::qWait(120);
  SystemClock::shared().sleepFor(Seconds(0.3));  // the main thread is busy
  QTest::qWait(200);
  auto report = monitor.stop();
  ASSERT_TRUE(report);
  // The limit sits 50 ms under the 300 ms sleep.
  EXPECT_GE(report->maxStallMs, 250);
  EXPECT_GE(report->stalledMs, 250);
  EXPECT_EQ(report->worstPhase, "blocking");
  EXPECT_GE(report->samples, 2);
}

}  // namespace
}  // namespace lw
