/*
 * Supplies the default activateAsync(), which activates on the calling thread and posts only the
 * answer.
 */
#include "platform/apps/running_applications.h"

#include "base/executor.h"

namespace lw::platform {

void RunningApplications::activateAsync(pid_t pid, Executor& on, std::function<void(bool)> done) {
  const bool activated = activate(pid);
  on.post([done = std::move(done), activated] {
    if (done) done(activated);
  });
}

}  // namespace lw::platform
