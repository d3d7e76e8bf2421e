/*
 * Turns a list of conflicts into the texts, height and ticked rows of the move question, and hands
 * the answer back. The static functions work from their arguments alone, so the panel can be sized
 * and placed without a model; an instance adds the ticks and the don't-ask-again flag. Cancelling,
 * skipping and moving all end in `resolve`, which passes the first answer on and drops later ones.
 */
#include "spaces/space_conflict_sheet.h"

#include <algorithm>

namespace lw {

// `selected_` is computed from the member `conflicts_`, since the parameter has been moved from by
// then. This relies on `conflicts_` being declared before `selected_` in the class.
SpaceConflictSheetModel::SpaceConflictSheetModel(std::string profileName, std::vector<SpaceConflict> conflicts,
                                                 int movingWithoutAsking,
                                                 std::function<void(SpaceConflictDecision)> onResolve)
    : profileName_(std::move(profileName)),
      conflicts_(std::move(conflicts)),
      movingWithoutAsking_(movingWithoutAsking),
      onResolve_(std::move(onResolve)),
      selected_(defaultSelection(conflicts_)) {}

std::string SpaceConflictSheetModel::panelTitle(std::size_t count) {
  if (count == 1) return "Move 1 app to its Desktop?";
  return "Move " + std::to_string(count) + " apps to their Desktops?";
}

Point SpaceConflictSheetModel::panelOrigin(Size frame, const Rect& visibleFrame) {
  // Takes the lower of the centred position and the one flush with the far edge, neither below
  // `minEdge`. On an axis from 0 to 1000, a size of 400 gives 300; a size of 1200 gives 0, so the
  // overflow is all at the far end.
  auto axis = [](double minEdge, double maxEdge, double mid, double size) {
    return std::min(std::max(maxEdge - size, minEdge), std::max(mid - size / 2, minEdge));
  };
  return {axis(visibleFrame.minX(), visibleFrame.maxX(), visibleFrame.midX(), frame.width),
          axis(visibleFrame.minY(), visibleFrame.maxY(), visibleFrame.midY(), frame.height)};
}

double SpaceConflictSheetModel::panelHeight(const std::vector<SpaceConflict>& conflicts, int movingWithoutAsking,
                                            const std::optional<Rect>& visibleFrame) {
  auto withReasons =
      std::count_if(conflicts.begin(), conflicts.end(), [](const SpaceConflict& c) { return !reasons(c).empty(); });
  // A conflict with reasons adds 22 once, however many it has. Three conflicts, two of them with
  // reasons, plus the automatic note give 190 + 168 + 44 + 34 = 436.
  double content =
      std::max(380.0, 190.0 + 56.0 * static_cast<double>(conflicts.size()) + 22.0 * static_cast<double>(withReasons) +
                          (movingWithoutAsking > 0 ? 34.0 : 0.0));
  // The limit is applied last and so beats the 380 minimum: a visible height of 400 yields a panel
  // of 320.
  double limit = visibleFrame ? std::max(visibleFrame->size.height - 120.0, 320.0) : 780.0;
  return std::min(limit, content);
}

// Unsaved work does not keep a pinned application from being ticked; only an earlier failed move
// does.
std::set<Uuid> SpaceConflictSheetModel::defaultSelection(const std::vector<SpaceConflict>& conflicts) {
  std::set<Uuid> ids;
  for (const auto& c : conflicts)
    if (c.isUserPinned && !c.previouslyFailedToMove) ids.insert(c.id);
  return ids;
}

// An empty result also matters to `panelHeight`, which reserves no reason space for that conflict.
std::vector<std::string> SpaceConflictSheetModel::reasons(const SpaceConflict& conflict) {
  std::vector<std::string> out;
  if (conflict.unsavedIndicator != UnsavedIndicator::clean) out.emplace_back(label(conflict.unsavedIndicator));
  if (!conflict.isUserPinned) out.emplace_back("you never pinned it");
  if (conflict.previouslyFailedToMove) out.emplace_back("moving it didn’t work last time");
  if (conflict.quitMayCloseAnotherWindow)
    out.push_back("another window of it may already be on Desktop " + std::to_string(conflict.targetSpaceIndex));
  return out;
}

// Both sides are filled in pairs, so they name the same parts in the same order, such as "Monitor
// 1 · Desktop 2" and "Monitor 2 · Desktop 5". An unknown current number shows as "?", and a part
// that does not change is left out of both.
SpaceConflictSheetModel::PathLabels SpaceConflictSheetModel::pathLabels(const SpaceConflict& conflict) {
  std::vector<std::string> from, to;
  if (conflict.changesMonitor()) {
    from.push_back("Monitor " + (conflict.currentMonitorIndex ? std::to_string(*conflict.currentMonitorIndex) : "?"));
    to.push_back("Monitor " + std::to_string(conflict.targetMonitorIndex));
  }
  if (conflict.changesDesktop()) {
    from.push_back("Desktop " + (conflict.currentSpaceIndex ? std::to_string(*conflict.currentSpaceIndex) : "?"));
    to.push_back("Desktop " + std::to_string(conflict.targetSpaceIndex));
  }
  auto join = [](const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : " · ") + p;
    return out;
  };
  return {join(from), join(to)};
}

std::string SpaceConflictSheetModel::explanationText() const {
  const std::string quoted = "“" + profileName_ + "”";
  if (conflicts_.size() == 1)
    return quoted + " expects it on another Desktop. Moving an app moves its windows to that Desktop; nothing is quit.";
  return quoted + " expects them on other Desktops. Moving an app moves its windows to that Desktop; nothing is quit.";
}

std::optional<std::string> SpaceConflictSheetModel::automaticMoveNote() const {
  if (movingWithoutAsking_ <= 0) return std::nullopt;
  if (movingWithoutAsking_ == 1) return "One more app is being moved automatically.";
  return std::to_string(movingWithoutAsking_) + " more apps are being moved automatically.";
}

void SpaceConflictSheetModel::setTicked(const Uuid& id, bool ticked) {
  if (ticked)
    selected_.insert(id);
  else
    selected_.erase(id);
}

std::string SpaceConflictSheetModel::moveButtonTitle() const {
  return selected_.empty() ? "Move" : "Move " + std::to_string(selected_.size());
}

void SpaceConflictSheetModel::resolve(SpaceConflictDecision decision) {
  if (answered_) return;
  // Set before the callback runs, so an answer given from inside it is ignored. The callback is
  // moved into a local and no member is touched after the call.
  answered_ = true;
  if (auto done = std::exchange(onResolve_, nullptr)) done(std::move(decision));
}

void SpaceConflictSheetModel::cancel() { resolve({SpaceConflictDecision::Outcome::cancel, {}, dontAskAgain_}); }

void SpaceConflictSheetModel::skipAll() { resolve({SpaceConflictDecision::Outcome::skipAll, {}, dontAskAgain_}); }

void SpaceConflictSheetModel::moveSelected() {
  // Returning before `resolve` leaves the question unanswered, so the user can still tick a row or
  // cancel.
  if (!moveEnabled()) return;
  resolve({SpaceConflictDecision::Outcome::moveSelected, selected_, dontAskAgain_});
}

}  // namespace lw
