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
  QMetaObject::invokeMethod(
      &context_, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

void QtMainExecutor::postAfter(Seconds delay, Task task) {
  const auto ms = static_cast<int>(std::max(0.0, std::ceil(delay.count() * 1000.0)));
  // Timers belong to the thread that starts them, so the start itself runs on the main thread.
  post([this, ms, task = std::move(task)]() mutable { QTimer::singleShot(ms, &context_, std::move(task)); });
}

bool QtMainExecutor::isCurrent() const { return QThread::currentThread() == context_.thread(); }

}  // namespace lw
