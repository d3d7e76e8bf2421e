#pragma once
// How each item of one launch ended, in one ledger: placed (or, with nothing to place, its window
// showed), no window within the wait, on the wrong Desktop, placement refused, failed to start,
// exited with a status. Items are workspace entries (`LaunchItem`), so two entries of one
// application keep two verdicts. The card, the log and telemetry read these verdicts. The end of a
// launch waits until every item it expected has one; an item still open when its wait is over gets
// "no window within the wait". Any thread unless said otherwise.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "hud/launch_outcome.h"
#include "launch/launch_items.h"

namespace lw {

class Executor;

class LaunchVerdicts {
 public:
  struct Dependencies {
    Clock& clock;
    // Where `whenDecided` answers and late verdicts are announced.
    Executor& main;
  };

  explicit LaunchVerdicts(Dependencies deps) : deps_(deps) {}
  ~LaunchVerdicts() { alive_.reset(); }
  LaunchVerdicts(const LaunchVerdicts&) = delete;
  LaunchVerdicts& operator=(const LaunchVerdicts&) = delete;

  // The launch stopped (cancelled, or a newer one began): the waiter is answered (it finds the
  // launch stopped) and nothing is announced any more.
  void close();
  // An item the launch is about to start; open until its verdict comes or its wait ends.
  void expect(const LaunchItem& item);
  // For an item with nothing to place: its window showed (the launch's arrival watch tells), so it
  // is placed, unless it already has a verdict or its wait is over.
  void windowShown(const LaunchItem& item);
  // The item has no window to place (no frame, monitor, arrangement or Desktop): its process
  // ending with status 0 within its wait (a script that does its work without a window) is its
  // verdict, done, whichever of the two is heard first.
  void nothingToPlace(const LaunchItem& item);
  // The item's process ended. A failure when it did not exit with 0 before its window was placed
  // and within its wait.
  void exited(const LaunchItem& item, int exitCode, int signal);
  // `exited` for a process of the item, safe to call after this ledger is gone (a reaper thread).
  std::function<void(int exitCode, int signal)> exitReport(const LaunchItem& item);

  // Verdicts.
  void placed(const LaunchItem& item);
  // Ended with nothing to report (left minimised by request, a browser with nothing to place).
  void settled(const LaunchItem& item);
  // At most one entry per item; a second reason for an item is merged with the first.
  void unplaced(const LaunchItem& item, UnplacedApp::Reason reason);
  // `sentence` names the item and says why, as the user reads it ("Foo is not installed").
  void failed(const LaunchItem& item, const std::string& sentence);

  std::vector<UnplacedApp> unplacedApps() const;
  // The keys of the items with an unplaced entry, in the order of `unplacedApps`.
  std::vector<std::string> unplacedKeys() const;
  std::vector<FailedApp> failedApps() const;
  std::set<std::string> placedKeys() const;
  // The names of the expected items without a verdict yet.
  std::vector<std::string> undecided() const;
  // Which reason an item keeps when a second one is recorded for it.
  static UnplacedApp::Reason mergedReason(UnplacedApp::Reason old, UnplacedApp::Reason given);

  // `done` runs on the main executor once every expected item has its verdict (at once when none
  // is open), or once the launch stopped. Once per launch.
  void whenDecided(std::function<void()> done);
  // Once the final card is up: `callback` runs on the main executor after each later change of the
  // issues, until the launch is closed.
  void announceLateVerdicts(std::function<void()> callback);

 private:
  struct Item {
    LaunchItem item;
    bool decided = false;
    Instant deadline;
    bool nothingToPlace = false;
    bool exitedCleanly = false;  // its process ended with status 0 within the wait
  };
  // Settles an open item that has nothing to place and whose process ended well; lock held.
  bool settleFinishedLocked(Item& item);
  struct Unplaced {
    LaunchItem item;
    UnplacedApp::Reason reason;
  };
  // The expected item of that key, in the order expected; lock held.
  Item* findLocked(const std::string& key);
  // Marks the item decided; lock held.
  void decideLocked(const std::string& key);
  // Gives the overdue items their verdict, answers the waiter when nothing is open, else asks for
  // a check at the next deadline. Lock held; the caller posts both once it is released.
  void checkLocked(std::function<void()>& answer, std::optional<Seconds>& recheck);
  void armRecheck(Seconds delay);
  void afterChange(bool issuesChanged);
  void check();

  Dependencies deps_;
  mutable std::mutex lock_;
  bool closed_ = false;
  std::vector<Item> items_;  // in the order expected
  std::vector<Unplaced> unplaced_;
  std::vector<FailedApp> failed_;
  std::set<std::string> placed_;  // keys
  bool waiting_ = false;
  std::function<void()> done_;
  bool answered_ = false;
  std::optional<Instant> armedFor_;
  std::function<void()> onLateVerdict_;  // set while the final card is up
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
