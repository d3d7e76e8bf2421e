#pragma once
// The main executor of the application: tasks run on the Qt event loop of the main thread.

#include <QObject>

#include "base/executor.h"

namespace lw {

class QtMainExecutor final : public Executor {
 public:
  // Create on the main thread, after the QApplication.
  QtMainExecutor();
  ~QtMainExecutor() override;

  void post(Task task) override;
  void postAfter(Seconds delay, Task task) override;
  bool isCurrent() const override;

 private:
  QObject context_;
};

}  // namespace lw
