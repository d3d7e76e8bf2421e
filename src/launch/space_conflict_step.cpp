/*
 * Finds the applications of a workspace that run on the wrong Space, settles which of them to
 * move, and relaunches those one at a time. One shared Resolution carries the state from callback
 * to callback: evidence leads to scan, scan to a stored policy, an automatic choice or a dialog,
 * and a choice to move leads through decided and moveNext to finish. A run ends through
 * Resolution::end, which hands over the resolver, the statistics and the user's waiting time.
 * Statistics stay empty when the launch is found stopped before any move begins.
 */
#include "launch/space_conflict_step.h"

#include <algorithm>
#include <optional>
#include <set>

#include "base/clock.h"
#include "base/json.h"
#include "base/log.h"
#include "hud/launch_hud.h"
#include "launch/launch_run.h"
#include "launch/launch_screens.h"
#include "model/browser_profile.h"
#include "spaces/space_conflict_resolver.h"
#include "spaces/space_conflict_sheet.h"
#include "store/profile_manager.h"
#include "store/store_services.h"

namespace lw {

namespace {

const char* outcomeName(SpaceConflictDecision::Outcome outcome) {
  switch (outcome) {
    case SpaceConflictDecision::Outcome::cancel:
      return "cancel";
    case SpaceConflictDecision::Outcome::skipAll:
      return "skipAll";
    case SpaceConflictDecision::Outcome::moveSelected:
      return "moveSelected";
  }
  return "cancel";
}

// The spelling analytics receives, which differs from the log spelling of outcomeName. The paths
// without a dialog pass "skip_all" and "move_selected" as literals, so a change here has to be
// made there too.
const char* actionName(SpaceConflictDecision::Outcome outcome) {
  switch (outcome) {
    case SpaceConflictDecision::Outcome::cancel:
      return "cancel";
    case SpaceConflictDecision::Outcome::skipAll:
      return "skip_all";
    case SpaceConflictDecision::Outcome::moveSelected:
      return "move_selected";
  }
  return "cancel";
}

// Only relaunchFailed adds the resolver's reason; the other kinds are logged by name alone.
std::string resultText(const RelaunchResult& result) {
  using K = RelaunchResult::Kind;
  switch (result.kind) {
    case K::relaunchFailed:
      return "relaunchFailed(" + result.reason + ")";
    case K::relaunched:
      return "relaunched";
    case K::relaunchedElsewhere:
      return "relaunchedElsewhere";
    case K::declined:
      return "declined";
    case K::userCancelledQuit:
      return "userCancelledQuit";
    case K::skippedSelf:
      return "skippedSelf";
  }
  return "relaunchFailed";
}

const char* unsavedName(UnsavedIndicator indicator) {
  switch (indicator) {
    case UnsavedIndicator::clean:
      return "clean";
    case UnsavedIndicator::maybeUnsaved:
      return "maybeUnsaved";
    case UnsavedIndicator::definitelyUnsaved:
      return "definitelyUnsaved";
  }
  // A value outside the enumerators is logged as possibly unsaved rather than as clean.
  return "maybeUnsaved";
}

}  // namespace

// Everything one resolution needs between asynchronous steps. The callbacks share ownership of it,
// so it lasts until the last of them is released, and it keeps the launch and the resolver alive
// meanwhile.
struct SpaceConflictStep::Resolution {
  std::shared_ptr<LaunchRun> launch;
  BrowserProfile profile;
  std::vector<SpaceLayout> layouts;
  std::shared_ptr<DeviceSpaceMaps> maps;
  std::function<void(ConflictStepOutcome)> done;
  std::shared_ptr<SpaceConflictResolver> resolver;
  std::optional<ConflictResolutionStats> stats;
  std::int64_t userWaitMs = 0;
  SpaceConflictResolver::Evidence evidence;
  std::vector<SpaceConflict> conflicts;
  std::vector<SpaceConflict> safe;
  std::vector<SpaceConflict> needing;
  // The conflict IDs chosen for moving. As a set it absorbs an ID that is both returned by the
  // dialog and added as safe.
  std::set<Uuid> selected;
  std::vector<SpaceConflict> toMove;
  // Index into toMove of the application being moved; once it equals the size, the moves are over.
  std::size_t next = 0;
  std::int64_t moved = 0;

  std::int64_t n() const { return static_cast<std::int64_t>(conflicts.size()); }
  // The callback is taken out of the member before it runs, so a second call does nothing and the
  // Resolution no longer holds what the callback captured.
  void end() {
    auto callback = std::move(done);
    done = nullptr;
    if (callback) callback(ConflictStepOutcome{resolver, stats, userWaitMs});
  }
};

void SpaceConflictStep::resolveSpaceConflicts(LaunchRun& launch, const std::vector<SpaceLayout>& layouts,
                                              std::shared_ptr<DeviceSpaceMaps> maps,
                                              std::function<void(ConflictStepOutcome)> done) {
  // The workspace and layouts are copied into the run because the evidence callback may come after
  // this method has returned and the caller's references are gone.
  auto run = std::make_shared<Resolution>();
  run->launch = launch.self();
  run->profile = launch.workspace();
  run->layouts = layouts;
  run->maps = maps ? std::move(maps) : std::make_shared<DeviceSpaceMaps>();
  run->done = std::move(done);
  run->resolver = deps_.makeResolver();
  auto screens = LaunchScreens::capture(deps_.displays);
  run->resolver->gatherWindowEvidence(screens.frames(), screens.primaryHeight,
                                      [this, run](SpaceConflictResolver::Evidence evidence) {
                                        run->evidence = std::move(evidence);
                                        scan(run);
                                      });
}

void SpaceConflictStep::scan(const std::shared_ptr<Resolution>& run) {
  // Gathering the evidence may take time, so a launch stopped meanwhile ends here with no
  // statistics.
  if (run->launch->isStopped()) {
    run->end();
    return;
  }
  const std::string& name = run->profile.name;
  run->conflicts = run->resolver->scanForConflicts(run->profile, run->layouts, run->evidence);
  const std::int64_t n = run->n();
  if (n == 0) {
    conflictLine("no Space conflicts detected for '" + name + "'");
    // Zeros rather than no statistics: the caller can tell a scan that found nothing from a launch
    // that was stopped.
    run->stats = ConflictResolutionStats{0, 0, 0, false};
    run->end();
    return;
  }

  conflictLine(std::to_string(n) + " running app(s) on wrong Space for '" + name + "'");
  for (const auto& c : run->conflicts)
    conflictLine("  " + c.appName + " (" + c.appIdentity + "): currently id" + std::to_string(c.currentSpaceID) +
                 " → wants id" + std::to_string(c.targetSpaceID) + " (captured as S" +
                 std::to_string(c.targetSpaceIndex) + ")  unsaved=" + unsavedName(c.unsavedIndicator));
  deps_.analytics.track("space_conflict_shown", {{"conflict_count", n}});

  run->safe = SpaceConflictResolver::conflictsSafeToMove(run->conflicts);
  run->needing = SpaceConflictResolver::conflictsNeedingConfirmation(run->conflicts);
  conflictLine(std::to_string(run->safe.size()) + " safe to move without asking, " +
               std::to_string(run->needing.size()) + " need confirmation");

  SpaceConflictPolicy policy = deps_.store.spaceConflictPolicy(run->profile.id);
  conflictLine("profile policy = " + std::string(json::enumText(policy)));

  // Sends the same event as an answered dialog. It counts run->selected when called, so a branch
  // that moves anything must fill that set first.
  auto resolvedWithoutDialog = [this, run](const char* action) {
    deps_.analytics.track("space_conflict_resolved", {{"action", std::string(action)},
                                                      {"conflict_count", run->n()},
                                                      {"selected_count", std::int64_t(run->selected.size())}});
  };
  switch (policy) {
    case SpaceConflictPolicy::alwaysSkipAll:
      conflictLine("policy=alwaysSkipAll — bypassing dialog");
      resolvedWithoutDialog("skip_all");
      conflictLine("user skipped all (" + std::to_string(n) + " conflict(s) remain)");
      // With three conflicts this gives three considered, none relaunched, three skipped, and
      // userCancelled false because skipping does not cancel the launch.
      run->stats = ConflictResolutionStats{n, 0, n, false};
      run->end();
      return;
    case SpaceConflictPolicy::alwaysMoveAll:
      // Work that may be unsaved stays where it is unless the user pinned the application there.
      for (const auto& c : run->conflicts)
        if (c.isUserPinned || c.unsavedIndicator == UnsavedIndicator::clean) run->selected.insert(c.id);
      conflictLine("policy=alwaysMoveAll — bypassing dialog, " + std::to_string(run->selected.size()) + " of " +
                   std::to_string(n) + " selected");
      resolvedWithoutDialog("move_selected");
      // The selection may be empty here, when no conflict is pinned or clean; decided then goes
      // straight to finish, which reports zero moved.
      decided(run);
      return;
    case SpaceConflictPolicy::alwaysAskUser:
      break;
  }
  // Only alwaysAskUser gets this far, and it asks only if some conflict needs confirmation.
  // Otherwise the safe ones are moved at once and userWaitMs stays 0.
  if (run->needing.empty()) {
    for (const auto& c : run->safe) run->selected.insert(c.id);
    conflictLine("nothing at risk — moving all " + std::to_string(run->safe.size()) + " without a dialog");
    resolvedWithoutDialog("move_selected");
    decided(run);
    return;
  }

  // A launch cancelled meanwhile asks nothing; one cancelled while the question is up takes it back.
  if (run->launch->isStopped()) {
    run->end();
    return;
  }
  // The returned token lets the answer handler remove this hook. Without that, a cancellation
  // after the answer would still call withdraw on the presenter.
  const std::uint64_t takeBack = run->launch->whenCancelled([this] { deps_.presenter.withdraw(); });
  Date asked = deps_.clock.now();
  deps_.presenter.present(
      name, run->needing, static_cast<int>(run->safe.size()),
      [this, run, asked, takeBack](SpaceConflictDecision decision) {
        run->launch->dropWhenCancelled(takeBack);
        using Outcome = SpaceConflictDecision::Outcome;
        double waited = deps_.clock.now().secondsSince(asked);
        // Seconds become whole milliseconds, so 2.5 s is stored as 2500. The lower bound of zero
        // keeps a clock that was set back from producing a negative wait.
        run->userWaitMs = static_cast<std::int64_t>(std::max(0.0, waited) * 1000);
        run->selected = decision.selectedConflictIDs;
        std::size_t automatic = 0;
        // The dialog lists only the conflicts needing confirmation and is given the safe ones as a
        // number, so their IDs are added here. With two safe conflicts and one of three others
        // ticked, selected holds three IDs and automatic is 2.
        if (decision.outcome == Outcome::moveSelected) {
          for (const auto& c : run->safe) run->selected.insert(c.id);
          automatic = run->safe.size();
        }
        conflictLine(std::string("dialog returned: outcome=") + outcomeName(decision.outcome) +
                     " selected=" + std::to_string(decision.selectedConflictIDs.size()) + "/" +
                     std::to_string(run->needing.size()) + " plus " + std::to_string(automatic) +
                     " automatic dontAskAgain=" + (decision.dontAskAgain ? "true" : "false"));
        deps_.analytics.track("space_conflict_resolved", {{"action", std::string(actionName(decision.outcome))},
                                                          {"conflict_count", run->n()},
                                                          {"selected_count", std::int64_t(run->selected.size())}});
        if (decision.dontAskAgain) {
          // Moving is remembered only if every conflict was chosen: ticking two of three stores no
          // policy, since alwaysMoveAll would go beyond that answer. Cancelling stores nothing
          // either, even with dontAskAgain set.
          bool everyConflict = std::all_of(run->conflicts.begin(), run->conflicts.end(),
                                           [&](const SpaceConflict& c) { return run->selected.count(c.id) > 0; });
          if (decision.outcome == Outcome::skipAll)
            deps_.store.setSpaceConflictPolicy(SpaceConflictPolicy::alwaysSkipAll, run->profile.id);
          else if (decision.outcome == Outcome::moveSelected && everyConflict)
            deps_.store.setSpaceConflictPolicy(SpaceConflictPolicy::alwaysMoveAll, run->profile.id);
        }
        const std::int64_t n = run->n();
        switch (decision.outcome) {
          case Outcome::cancel:
            conflictLine("user cancelled — aborting profile open");
            // The counts match those of skipping; the final true is what tells the rest of the
            // launch that the user cancelled.
            run->stats = ConflictResolutionStats{n, 0, n, true};
            run->end();
            return;
          case Outcome::skipAll:
            conflictLine("user skipped all (" + std::to_string(n) + " conflict(s) remain)");
            run->stats = ConflictResolutionStats{n, 0, n, false};
            run->end();
            return;
          case Outcome::moveSelected:
            decided(run);
            return;
        }
      });
}

// Turns the chosen IDs into the move list, keeping the order of the scan. An ID that matches no
// conflict is ignored. It appends to toMove, so it must run once per resolution.
void SpaceConflictStep::decided(const std::shared_ptr<Resolution>& run) {
  for (const auto& c : run->conflicts)
    if (run->selected.count(c.id)) run->toMove.push_back(c);
  if (run->toMove.empty()) {
    finish(run);
    return;
  }
  // The dialog may have been open long enough for a newer launch to take over: move nothing then.
  if (run->launch->isStopped()) {
    run->end();
    return;
  }
  moveNext(run);
}

// Moves one application and calls itself again from the relaunch callback, so the next relaunch
// starts only after the previous one has reported its result.
void SpaceConflictStep::moveNext(const std::shared_ptr<Resolution>& run) {
  if (run->next == run->toMove.size()) {
    finish(run);
    return;
  }
  // A copy, so the callback has its own conflict to report on. The position shown on the card
  // starts at 1: the first of three appears as 1 of 3.
  const SpaceConflict conflict = run->toMove[run->next];
  const int position = static_cast<int>(run->next) + 1;
  const int total = static_cast<int>(run->toMove.size());
  const std::string name = run->profile.name;
  deps_.hud.updateState(HUDState::Loading{name, "Moving " + conflict.appName, position, total});
  run->resolver->relaunchOnTargetSpace(conflict, [this, run, conflict](RelaunchResult result) {
    const std::string space = std::to_string(conflict.targetSpaceIndex);
    // Only an application that reached its target Space is noted in the launch and counted as
    // moved. One relaunched elsewhere is logged but counts among the skipped in the final
    // statistics.
    if (result.kind == RelaunchResult::Kind::relaunched) {
      run->launch->noteRelaunched(conflict.appIdentity);
      ++run->moved;
      conflictLine("  ✅ " + conflict.appName + " moved to Space " + space);
    } else if (result.kind == RelaunchResult::Kind::relaunchedElsewhere) {
      conflictLine("  ⚠ " + conflict.appName + " moved, but not onto Space " + space);
    } else {
      conflictLine("  ⚠ " + conflict.appName + " not moved: " + resultText(result));
    }
    // The index advances whatever the result, so one failed or declined move does not hold up the
    // remaining ones.
    ++run->next;
    moveNext(run);
  });
}

void SpaceConflictStep::finish(const std::shared_ptr<Resolution>& run) {
  const std::int64_t n = run->n();
  // The skipped number covers conflicts never selected as well as moves that did not succeed. Five
  // conflicts, three selected and two moved give 5 considered, 2 relaunched and 3 skipped.
  run->stats = ConflictResolutionStats{n, run->moved, n - run->moved, false};
  conflictLine("resolution done: " + std::to_string(run->moved) + " moved, " + std::to_string(n - run->moved) +
               " left in place");
  run->end();
}

}  // namespace lw
