#include "app/qt_main_executor.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cmath>

namespace lw {

QtMainExecutor::QtMainExecutor() = default;
QtMainExecutor::~QtMainExecutor() = default;

void QtMainExecutor::post(Task task) {
  // The task is freed where it runs, on the main thread. Qt lets go of the posted functor on either
  // thread, whichever is last; what a task holds (an answer holding the last owner of a request
  // queue) must not be freed on the posting thread, which may be that queue's own.
  QMetaObject::invokeMethod(
      &context_,
      [task = std::move(task)]() mutable {
        Task run = std::move(task);
        run();
      },
      Qt::QueuedConnection);
}

void QtMainExecutor::postAfter(Seconds delay, Task task) {
  const auto ms = static_cast<int>(std::max(0.0, std::ceil(delay.count() * 1000.0)));
  // Timers belong to the thread that starts them, so the start itself runs on the main thread.
  post([this, ms, task = std::move(task)]() mutable { QTimer::singleShot(ms, &context_, std::move(task)); });
}

bool QtMainExecutor::isCurrent() const { return QThread::currentThread() == context_.thread(); }

}  // namespace lw
