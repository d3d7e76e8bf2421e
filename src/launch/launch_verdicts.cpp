/*
 * Keeps one ledger of how each launch item ended and calls a waiter back once no expected item is
 * open. expect opens an item with a deadline; placed, settled, unplaced and failed decide it under
 * lock_ and go through afterChange to check, which answers the waiter or arms a timer for the next
 * deadline. Process exits and shown windows are turned into verdicts too. Callbacks are taken out
 * under lock_ and run or posted after it is released, since they may call back into the ledger and
 * the mutex is not recursive.
 */
#include "launch/launch_verdicts.h"

#include <algorithm>

#include "base/executor.h"
#include "base/log.h"
#include "launch/launch_timings.h"

namespace lw {

namespace {

using R = UnplacedApp::Reason;

void verdictLine(const std::string& emoji, const std::string& text) { log::event(emoji, "VERDICT", text); }

void finishedLine(const LaunchItem& item) {
  verdictLine("✅", "'" + item.name + "' finished with status 0 and has no window to place: done");
}

bool isPlacementProblem(R r) {
  return r == R::noWindowFound || r == R::noAccessibilityPermission || r == R::landedOffTarget ||
         r == R::someWindowsUnverified || r == R::browserPlacementFailed || r == R::browserURLFailed;
}

}  // namespace

// The order of the tests decides which reason wins. couldNotBeReached yields to anything,
// onAnotherDesktop yields to a more exact Desktop reason or to a placement problem, and every
// other first reason stays. So onAnotherDesktop followed by landedOffTarget becomes
// landedOffTarget, and a later onWrongDesktop no longer changes it.
R LaunchVerdicts::mergedReason(R old, R given) {
  if (old == R::couldNotBeReached) return given;
  if (given == old) return old;
  if ((given == R::onWrongDesktop || given == R::unreachableOnThisDesktop) && old == R::onAnotherDesktop) return given;
  if (old == R::onWrongDesktop || old == R::unreachableOnThisDesktop) return old;
  if (old == R::onAnotherDesktop && isPlacementProblem(given)) return given;
  return old;
}

void LaunchVerdicts::close() {
  std::function<void()> waiter;
  {
    std::lock_guard lock(lock_);
    closed_ = true;
    // answered_ is set here so that neither a second close nor a pending check answers the same
    // waiter again.
    if (waiting_ && !answered_) {
      answered_ = true;
      waiter = std::move(done_);
    }
    done_ = nullptr;
    onLateVerdict_ = nullptr;
  }
  if (waiter) deps_.main.post(std::move(waiter));
}

void LaunchVerdicts::expect(const LaunchItem& item) {
  std::lock_guard lock(lock_);
  // An item started again (on its own Desktop after a first try) keeps the verdict it has.
  if (closed_ || findLocked(item.key)) return;
  items_.push_back(
      Item{item, false,
           deps_.clock.monotonicNow() + std::chrono::duration_cast<Instant::duration>(launch_timings::windowWait)});
}

// lock_ must be free again before placed, which locks it itself. At the exact deadline the item
// counts as overdue, as in checkLocked.
void LaunchVerdicts::windowShown(const LaunchItem& item) {
  {
    std::lock_guard lock(lock_);
    const Item* open = findLocked(item.key);
    if (closed_ || !open || open->decided) return;
    // The bound decides an item whose window never showed.
    if (deps_.clock.monotonicNow() >= open->deadline) return;
  }
  verdictLine("🪟", "'" + item.name + "' showed its window");
  placed(item);
}

// nothingToPlace and exited each set their own flag and then call this, so the later of the two
// gets true. Setting decided at once makes sure the finish is logged a single time.
bool LaunchVerdicts::settleFinishedLocked(Item& item) {
  if (closed_ || item.decided || !item.nothingToPlace || !item.exitedCleanly) return false;
  item.decided = true;
  return true;
}

void LaunchVerdicts::nothingToPlace(const LaunchItem& item) {
  bool finished = false;
  {
    std::lock_guard lock(lock_);
    if (Item* open = findLocked(item.key)) {
      open->nothingToPlace = true;
      finished = settleFinishedLocked(*open);
    }
  }
  if (!finished) return;
  finishedLine(item);
  afterChange(false);
}

void LaunchVerdicts::exited(const LaunchItem& item, int exitCode, int signal) {
  if (signal == 0 && exitCode == 0) {
    bool finished = false;
    {
      std::lock_guard lock(lock_);
      Item* started = findLocked(item.key);
      if (closed_ || !started || started->decided || deps_.clock.monotonicNow() > started->deadline) return;
      // Without nothingToPlace the clean exit is just remembered and the item stays open, since a
      // launcher process may end before its window shows.
      started->exitedCleanly = true;
      finished = settleFinishedLocked(*started);
    }
    if (!finished) return;
    finishedLine(item);
    afterChange(false);
    return;
  }
  {
    std::lock_guard lock(lock_);
    if (closed_) return;
    // Once its window was placed, or after its wait, the process is the user's: its end is no
    // part of the launch.
    const Item* started = findLocked(item.key);
    // Tests placed_ and not decided, so an item already recorded as unplaced or settled can still
    // become a failure when its process ends badly within the wait.
    if (!started || placed_.count(item.key) || deps_.clock.monotonicNow() > started->deadline) return;
  }
  failed(item, signal != 0 ? item.name + " was ended by signal " + std::to_string(signal)
                           : item.name + " exited with status " + std::to_string(exitCode));
}

// The returned function owns a copy of the item and holds alive_ weakly, so a process that ends
// after the ledger is destroyed is ignored without touching this.
std::function<void(int, int)> LaunchVerdicts::exitReport(const LaunchItem& item) {
  return [this, alive = std::weak_ptr<int>(alive_), item](int exitCode, int signal) {
    if (auto held = alive.lock()) exited(item, exitCode, signal);
  };
}

// The pointer leads into items_, and a push_back in expect can move the elements, so it must not
// be kept beyond the lock.
LaunchVerdicts::Item* LaunchVerdicts::findLocked(const std::string& key) {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.item.key == key; });
  return it == items_.end() ? nullptr : &*it;
}

void LaunchVerdicts::decideLocked(const std::string& key) {
  if (Item* item = findLocked(key)) item->decided = true;
}

void LaunchVerdicts::placed(const LaunchItem& item) {
  bool changed;
  {
    std::lock_guard lock(lock_);
    decideLocked(item.key);
    if (placed_.insert(item.key).second) verdictLine("✅", "'" + item.name + "' placed");
    // Only reasons that isClearedByPlacement accepts are dropped; any other reason stays although
    // the key is now in placed_. Comparing sizes tells whether an issue went away and has to be
    // announced.
    const auto before = unplaced_.size();
    std::erase_if(unplaced_,
                  [&](const Unplaced& u) { return u.item.key == item.key && isClearedByPlacement(u.reason); });
    changed = unplaced_.size() != before;
  }
  afterChange(changed);
}

void LaunchVerdicts::settled(const LaunchItem& item) {
  {
    std::lock_guard lock(lock_);
    decideLocked(item.key);
  }
  afterChange(false);
}

void LaunchVerdicts::unplaced(const LaunchItem& item, UnplacedApp::Reason reason) {
  bool changed = false;
  {
    std::lock_guard lock(lock_);
    decideLocked(item.key);
    auto it =
        std::find_if(unplaced_.begin(), unplaced_.end(), [&](const Unplaced& u) { return u.item.key == item.key; });
    if (it == unplaced_.end()) {
      unplaced_.push_back({item, reason});
      changed = true;
    } else if (R merged = mergedReason(it->reason, reason); merged != it->reason) {
      it->reason = merged;
      changed = true;
    }
  }
  afterChange(changed);
}

void LaunchVerdicts::failed(const LaunchItem& item, const std::string& sentence) {
  verdictLine("❌", sentence);
  {
    std::lock_guard lock(lock_);
    decideLocked(item.key);
    failed_.push_back({item.name, sentence});
  }
  afterChange(true);
}

std::vector<UnplacedApp> LaunchVerdicts::unplacedApps() const {
  std::lock_guard lock(lock_);
  std::vector<UnplacedApp> out;
  for (const auto& u : unplaced_) out.push_back({u.item.name, u.reason, u.item.isBrowser()});
  return out;
}

std::vector<std::string> LaunchVerdicts::unplacedKeys() const {
  std::lock_guard lock(lock_);
  std::vector<std::string> out;
  for (const auto& u : unplaced_) out.push_back(u.item.key);
  return out;
}

std::vector<FailedApp> LaunchVerdicts::failedApps() const {
  std::lock_guard lock(lock_);
  return failed_;
}

std::set<std::string> LaunchVerdicts::placedKeys() const {
  std::lock_guard lock(lock_);
  return placed_;
}

std::vector<std::string> LaunchVerdicts::undecided() const {
  std::lock_guard lock(lock_);
  std::vector<std::string> out;
  for (const auto& item : items_)
    if (!item.decided) out.push_back(item.item.name);
  return out;
}

void LaunchVerdicts::whenDecided(std::function<void()> done) {
  std::function<void()> answer;
  std::optional<Seconds> recheck;
  {
    std::lock_guard lock(lock_);
    if (closed_) {
      answer = std::move(done);
    } else {
      waiting_ = true;
      done_ = std::move(done);
      answered_ = false;
      checkLocked(answer, recheck);
    }
  }
  // On the main executor the answer runs inside this call, so the caller must be ready for done to
  // fire before whenDecided returns. From another thread it is posted.
  if (answer && deps_.main.isCurrent())
    answer();
  else if (answer)
    deps_.main.post(std::move(answer));
  if (recheck) armRecheck(*recheck);
}

void LaunchVerdicts::announceLateVerdicts(std::function<void()> callback) {
  std::lock_guard lock(lock_);
  if (!closed_) onLateVerdict_ = std::move(callback);
}

void LaunchVerdicts::afterChange(bool issuesChanged) {
  std::function<void()> late;
  {
    std::lock_guard lock(lock_);
    // Copied and not moved, since later changes announce through the same callback.
    if (issuesChanged) late = onLateVerdict_;
  }
  if (late)
    deps_.main.post([alive = std::weak_ptr<int>(alive_), late = std::move(late)] {
      if (alive.lock()) late();
    });
  check();
}

void LaunchVerdicts::check() {
  std::function<void()> answer;
  std::optional<Seconds> recheck;
  {
    std::lock_guard lock(lock_);
    checkLocked(answer, recheck);
  }
  if (answer) deps_.main.post(std::move(answer));
  if (recheck) armRecheck(*recheck);
}

void LaunchVerdicts::armRecheck(Seconds delay) {
  deps_.main.postAfter(delay, [this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.lock()) return;
    {
      std::lock_guard lock(lock_);
      // Cleared before check, or checkLocked would take the timer that just fired for one still
      // pending and would not arm the next.
      armedFor_.reset();
    }
    check();
  });
}

// Runs the time-outs just while a waiter is unanswered. With deadlines at 10 s and 12 s and now at
// 10 s, the first open item gets noWindowFound, next becomes 12 s and recheck 2 s. With no open
// item left, or none expected, next stays empty and the waiter is answered.
void LaunchVerdicts::checkLocked(std::function<void()>& answer, std::optional<Seconds>& recheck) {
  if (!waiting_ || answered_ || closed_) return;
  const Instant now = deps_.clock.monotonicNow();
  std::optional<Instant> next;
  for (Item& item : items_) {
    if (item.decided) continue;
    if (now < item.deadline) {
      next = next ? std::min(*next, item.deadline) : item.deadline;
      continue;
    }
    item.decided = true;
    verdictLine("⏱️", "'" + item.item.name + "' showed no window within " +
                              std::to_string(static_cast<long long>(launch_timings::windowWait.count())) + " s");
    auto it = std::find_if(unplaced_.begin(), unplaced_.end(),
                           [&](const Unplaced& u) { return u.item.key == item.item.key; });
    if (it == unplaced_.end()) unplaced_.push_back({item.item, R::noWindowFound});
  }
  if (!next) {
    answered_ = true;
    armedFor_.reset();
    answer = std::move(done_);
    done_ = nullptr;
    return;
  }
  // A timer due no later than next is enough, because its check arms the following one. Armed for
  // 10 s with next at 12 s, no second timer is started.
  if (armedFor_ && *armedFor_ <= *next) return;
  armedFor_ = *next;
  recheck = std::chrono::duration_cast<Seconds>(*next - now);
}

}  // namespace lw
