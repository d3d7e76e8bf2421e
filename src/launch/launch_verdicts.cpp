#include "launch/launch_verdicts.h"

#include <algorithm>

#include "base/executor.h"
#include "base/log.h"

namespace lw {

namespace {

using R = UnplacedApp::Reason;

void verdictLine(const std::string& emoji, const std::string& text) { log::event(emoji, "VERDICT", text); }

bool isPlacementProblem(R r) {
  return r == R::noWindowFound || r == R::noAccessibilityPermission || r == R::landedOffTarget ||
         r == R::someWindowsUnverified || r == R::browserPlacementFailed || r == R::browserURLFailed;
}

}  // namespace

R LaunchVerdicts::mergedReason(R old, R given) {
  if (old == R::couldNotBeReached) return given;
  if (given == old) return old;
  if ((given == R::onWrongDesktop || given == R::unreachableOnThisDesktop) && old == R::onAnotherDesktop) return given;
  if (old == R::onWrongDesktop || old == R::unreachableOnThisDesktop) return old;
  if (old == R::onAnotherDesktop && isPlacementProblem(given)) return given;
  return old;
}

std::vector<UnplacedApp> LaunchVerdicts::pruneUnplacedApps(const std::set<std::string>& names,
                                                           const std::vector<UnplacedApp>& entries) {
  std::vector<UnplacedApp> out;
  for (const auto& e : entries)
    if (!names.count(e.name) || !isClearedByPlacement(e.reason)) out.push_back(e);
  return out;
}

void LaunchVerdicts::begin(std::int64_t generation) {
  std::function<void()> superseded;
  {
    std::lock_guard lock(lock_);
    beginLocked(generation, superseded);
  }
  // The waiter of the last launch finds itself superseded.
  if (superseded) deps_.main.post(std::move(superseded));
}

void LaunchVerdicts::beginLocked(std::int64_t generation, std::function<void()>& superseded) {
  if (!answered_) superseded = std::move(done_);
  generation_ = generation;
  items_.clear();
  unplaced_.clear();
  failed_.clear();
  placed_.clear();
  waitingFor_.reset();
  done_ = nullptr;
  answered_ = false;
  armedFor_.reset();
  onLateVerdict_ = nullptr;
}

void LaunchVerdicts::expect(std::int64_t generation, const std::string& name, Kind kind) {
  std::lock_guard lock(lock_);
  if (generation != generation_) return;
  // An item started again (on its own Desktop after a first try) keeps the verdict it has.
  if (items_.count(name)) return;
  items_[name] =
      Item{kind, false, deps_.clock.monotonicNow() + std::chrono::duration_cast<Instant::duration>(windowWait)};
}

void LaunchVerdicts::windowShown(std::int64_t generation, const std::string& name) {
  {
    std::lock_guard lock(lock_);
    auto it = items_.find(name);
    if (generation != generation_ || it == items_.end() || it->second.decided) return;
    // The bound decides an item whose window never showed.
    if (deps_.clock.monotonicNow() >= it->second.deadline) return;
  }
  verdictLine("🪟", "'" + name + "' showed its window");
  placed(name);
}

void LaunchVerdicts::exited(std::int64_t generation, const std::string& name, int exitCode, int signal) {
  if (signal == 0 && exitCode == 0) return;
  {
    std::lock_guard lock(lock_);
    if (generation != generation_) return;
    // Once its window was placed, or after its wait, the process is the user's: its end is no
    // part of the launch.
    auto it = items_.find(name);
    if (it == items_.end() || placed_.count(name) || deps_.clock.monotonicNow() > it->second.deadline) return;
  }
  failed(name, signal != 0 ? name + " was ended by signal " + std::to_string(signal)
                           : name + " exited with status " + std::to_string(exitCode));
}

std::function<void(int, int)> LaunchVerdicts::exitReport(std::int64_t generation, const std::string& name) {
  return [this, alive = std::weak_ptr<int>(alive_), generation, name](int exitCode, int signal) {
    if (auto held = alive.lock()) exited(generation, name, exitCode, signal);
  };
}

void LaunchVerdicts::decideLocked(const std::string& name) {
  if (auto it = items_.find(name); it != items_.end()) it->second.decided = true;
}

void LaunchVerdicts::placed(const std::string& name) {
  bool changed;
  {
    std::lock_guard lock(lock_);
    decideLocked(name);
    if (placed_.insert(name).second) verdictLine("✅", "'" + name + "' placed");
    auto kept = pruneUnplacedApps({name}, unplaced_);
    changed = kept.size() != unplaced_.size();
    unplaced_ = std::move(kept);
  }
  afterChange(changed);
}

void LaunchVerdicts::settled(const std::string& name) {
  {
    std::lock_guard lock(lock_);
    decideLocked(name);
  }
  afterChange(false);
}

void LaunchVerdicts::unplaced(const std::vector<std::string>& names, UnplacedApp::Reason reason, bool isBrowser) {
  bool changed = false;
  {
    std::lock_guard lock(lock_);
    for (const auto& name : names) {
      decideLocked(name);
      auto it = std::find_if(unplaced_.begin(), unplaced_.end(), [&](const UnplacedApp& a) { return a.name == name; });
      if (it == unplaced_.end()) {
        unplaced_.push_back({name, reason, isBrowser});
        changed = true;
        continue;
      }
      R merged = mergedReason(it->reason, reason);
      if (merged != it->reason) {
        *it = {name, merged, isBrowser};
        changed = true;
      }
    }
  }
  afterChange(changed);
}

void LaunchVerdicts::failed(const std::string& name, const std::string& sentence) {
  verdictLine("❌", sentence);
  {
    std::lock_guard lock(lock_);
    decideLocked(name);
    failed_.push_back({name, sentence});
  }
  afterChange(true);
}

std::vector<UnplacedApp> LaunchVerdicts::unplacedApps() const {
  std::lock_guard lock(lock_);
  return unplaced_;
}

std::vector<FailedApp> LaunchVerdicts::failedApps() const {
  std::lock_guard lock(lock_);
  return failed_;
}

std::set<std::string> LaunchVerdicts::placedNames() const {
  std::lock_guard lock(lock_);
  return placed_;
}

std::vector<std::string> LaunchVerdicts::undecided() const {
  std::lock_guard lock(lock_);
  std::vector<std::string> out;
  for (const auto& [name, item] : items_)
    if (!item.decided) out.push_back(name);
  return out;
}

void LaunchVerdicts::whenDecided(std::int64_t generation, std::function<void()> done) {
  std::function<void()> answer;
  std::optional<Seconds> recheck;
  {
    std::lock_guard lock(lock_);
    if (generation != generation_) {
      answer = std::move(done);
    } else {
      waitingFor_ = generation;
      done_ = std::move(done);
      answered_ = false;
      checkLocked(answer, recheck);
    }
  }
  if (answer && deps_.main.isCurrent())
    answer();
  else if (answer)
    deps_.main.post(std::move(answer));
  if (recheck) armRecheck(*recheck);
}

void LaunchVerdicts::announceLateVerdicts(std::function<void()> callback) {
  std::lock_guard lock(lock_);
  onLateVerdict_ = std::move(callback);
}

void LaunchVerdicts::afterChange(bool issuesChanged) {
  std::function<void()> late;
  {
    std::lock_guard lock(lock_);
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
      armedFor_.reset();
    }
    check();
  });
}

void LaunchVerdicts::checkLocked(std::function<void()>& answer, std::optional<Seconds>& recheck) {
  if (!waitingFor_ || *waitingFor_ != generation_ || answered_) return;
  const Instant now = deps_.clock.monotonicNow();
  std::optional<Instant> next;
  for (auto& [name, item] : items_) {
    if (item.decided) continue;
    if (now < item.deadline) {
      next = next ? std::min(*next, item.deadline) : item.deadline;
      continue;
    }
    item.decided = true;
    verdictLine("⏱️", "'" + name + "' showed no window within " +
                              std::to_string(static_cast<long long>(windowWait.count())) + " s");
    auto it = std::find_if(unplaced_.begin(), unplaced_.end(),
                           [&name = name](const UnplacedApp& a) { return a.name == name; });
    if (it == unplaced_.end()) unplaced_.push_back({name, R::noWindowFound, item.kind == Kind::browser});
  }
  if (!next) {
    answered_ = true;
    armedFor_.reset();
    answer = std::move(done_);
    done_ = nullptr;
    return;
  }
  if (armedFor_ && *armedFor_ <= *next) return;
  armedFor_ = *next;
  recheck = std::chrono::duration_cast<Seconds>(*next - now);
}

}  // namespace lw
