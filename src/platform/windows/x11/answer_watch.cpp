#include "platform/windows/x11/answer_watch.h"

#include <cmath>
#include <memory>

#include "base/executor.h"

namespace lw::platform::x11 {

namespace {

struct Watch {
  Executor& on;
  std::function<bool()> readBack;
  std::function<void(bool)> done;
  int stepsLeft;
};

void step(const std::shared_ptr<Watch>& watch) {
  watch->on.postAfter(kAnswerStep, [watch] {
    if (watch->readBack()) return watch->done(true);
    // Counted in steps rather than read from a clock: the steps run on the executor's own clock.
    if (--watch->stepsLeft <= 0) return watch->done(false);
    step(watch);
  });
}

}  // namespace

void awaitAnswer(Executor& on, std::function<bool()> readBack, std::function<void(bool)> done, Seconds limit) {
  auto steps = static_cast<int>(std::ceil(limit / kAnswerStep));
  step(std::make_shared<Watch>(Watch{on, std::move(readBack), std::move(done), std::max(1, steps)}));
}

}  // namespace lw::platform::x11
