#pragma once
// How each item a launch started ended, in one ledger: placed (or, with nothing to place, its
// window showed), no window within the wait, on the wrong Desktop, placement refused, failed to
// start, exited with a status. The card, the log and telemetry read these verdicts. The end of a
// launch waits until every item it expected has one; an item still open when its wait is over gets
// "no window within the wait". Any thread unless said otherwise.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "hud/launch_outcome.h"

namespace lw {

class Executor;

class LaunchVerdicts {
 public:
  enum class Kind { application, browser, folder };

  struct Dependencies {
    Clock& clock;
    // Where `whenDecided` answers and late verdicts are announced.
    Executor& main;
  };

  // The longest an item waits for its verdict: a little above the longest window wait a launch
  // already gives (the monitor placement's six tries after the Desktop move, with their read-backs).
  static constexpr Seconds windowWait{10.0};

  explicit LaunchVerdicts(Dependencies deps) : deps_(deps) {}
  ~LaunchVerdicts() { alive_.reset(); }
  LaunchVerdicts(const LaunchVerdicts&) = delete;
  LaunchVerdicts& operator=(const LaunchVerdicts&) = delete;

  // A new launch: the items and issues of the last one go.
  void begin(std::int64_t generation);
  // An item the launch is about to start; open until its verdict comes or its wait ends.
  void expect(std::int64_t generation, const std::string& name, Kind kind);
  // For an item with nothing to place: its window showed (the launch's arrival watch tells), so it
  // is placed, unless it already has a verdict or its wait is over.
  void windowShown(std::int64_t generation, const std::string& name);
  // The item's process ended. A failure when it did not exit with 0 before its window was placed
  // and within its wait.
  void exited(std::int64_t generation, const std::string& name, int exitCode, int signal);
  // `exited` for a process of the item, safe to call after this ledger is gone (a reaper thread).
  std::function<void(int exitCode, int signal)> exitReport(std::int64_t generation, const std::string& name);

  // Verdicts. Only the launch in progress records them (its steps drop themselves when superseded).
  void placed(const std::string& name);
  // Ended with nothing to report (left minimised by request, a browser with nothing to place).
  void settled(const std::string& name);
  // At most one entry per name; a second reason for a name is merged with the first.
  void unplaced(const std::vector<std::string>& names, UnplacedApp::Reason reason, bool isBrowser);
  // `sentence` names the item and says why, as the user reads it ("Foo is not installed").
  void failed(const std::string& name, const std::string& sentence);

  std::vector<UnplacedApp> unplacedApps() const;
  std::vector<FailedApp> failedApps() const;
  std::set<std::string> placedNames() const;
  // The expected items without a verdict yet.
  std::vector<std::string> undecided() const;
  // Which reason an application keeps when a second one is recorded for it.
  static UnplacedApp::Reason mergedReason(UnplacedApp::Reason old, UnplacedApp::Reason given);
  // The entries a placement of `names` leaves (those of a wrong Desktop or a failed URL stay).
  static std::vector<UnplacedApp> pruneUnplacedApps(const std::set<std::string>& names,
                                                    const std::vector<UnplacedApp>& entries);

  // `done` runs on the main executor once every item `generation` expected has its verdict (at
  // once when none is open), or as soon as another launch has begun (it then finds itself
  // superseded).
  void whenDecided(std::int64_t generation, std::function<void()> done);
  // Once the final card is up: `callback` runs on the main executor after each later change of the
  // issues, until the next launch begins.
  void announceLateVerdicts(std::function<void()> callback);

 private:
  struct Item {
    Kind kind = Kind::application;
    bool decided = false;
    Instant deadline;
  };
  // Marks the item decided and reports what changed; lock held.
  void decideLocked(const std::string& name);
  // Gives the overdue items their verdict, answers the waiter when nothing is open, else asks for
  // a check at the next deadline. Lock held; the caller posts both once it is released.
  void checkLocked(std::function<void()>& answer, std::optional<Seconds>& recheck);
  void beginLocked(std::int64_t generation, std::function<void()>& superseded);
  void armRecheck(Seconds delay);
  void afterChange(bool issuesChanged);
  void check();

  Dependencies deps_;
  mutable std::mutex lock_;
  std::int64_t generation_ = -1;
  std::map<std::string, Item> items_;
  std::vector<UnplacedApp> unplaced_;
  std::vector<FailedApp> failed_;
  std::set<std::string> placed_;
  std::optional<std::int64_t> waitingFor_;
  std::function<void()> done_;
  bool answered_ = false;
  std::optional<Instant> armedFor_;
  std::function<void()> onLateVerdict_;  // set while the final card is up
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
