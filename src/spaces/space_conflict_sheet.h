#pragma once
// The question a launch asks when applications of the workspace run on another Desktop and some of
// them should not move without the user's word: the answer, the presenter that asks it, and the
// dialog's view-model (texts, sizes, ticking and the answer given once).

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/uuid.h"
#include "spaces/space_conflict_resolver.h"

namespace lw {

struct SpaceConflictDecision {
  enum class Outcome { cancel, skipAll, moveSelected };
  Outcome outcome = Outcome::cancel;
  std::set<Uuid> selectedConflictIDs;  // empty unless moveSelected
  bool dontAskAgain = false;
  bool operator==(const SpaceConflictDecision&) const = default;
};

class SpaceConflictPresenter {
 public:
  virtual ~SpaceConflictPresenter() = default;
  // Main thread. Shows the question and returns; `completion` runs once, on the main thread, with
  // the user's answer.
  virtual void present(const std::string& profileName, const std::vector<SpaceConflict>& conflicts,
                       int movingWithoutAsking, std::function<void(SpaceConflictDecision)> completion) = 0;
  // Main thread. The launch that asked was cancelled: the question still on screen goes, answered
  // as cancel (its completion runs once, as for any answer). Nothing when no question is open.
  virtual void withdraw() = 0;
};

// For the launch's tests: records each question and answers with `answer`, or keeps the
// completion for the test when `holdAnswers`.
class RecordingSpaceConflictPresenter final : public SpaceConflictPresenter {
 public:
  struct Question {
    std::string profileName;
    std::vector<SpaceConflict> conflicts;
    int movingWithoutAsking = 0;
  };
  void present(const std::string& profileName, const std::vector<SpaceConflict>& conflicts, int movingWithoutAsking,
               std::function<void(SpaceConflictDecision)> completion) override {
    questions.push_back({profileName, conflicts, movingWithoutAsking});
    if (holdAnswers)
      held.push_back(std::move(completion));
    else
      completion(answer);
  }
  void withdraw() override {
    ++withdrawals;
    auto open = std::move(held);
    held.clear();
    for (auto& completion : open) completion({});
  }
  std::vector<Question> questions;
  int withdrawals = 0;
  SpaceConflictDecision answer;
  bool holdAnswers = false;
  std::vector<std::function<void(SpaceConflictDecision)>> held;
};

class SpaceConflictSheetModel {
 public:
  static constexpr double kWidth = 520;

  struct PathLabels {
    std::string from;  // empty when the row shows no move path
    std::string to;
    bool operator==(const PathLabels&) const = default;
  };

  SpaceConflictSheetModel(std::string profileName, std::vector<SpaceConflict> conflicts, int movingWithoutAsking,
                          std::function<void(SpaceConflictDecision)> onResolve);

  // "Move 1 app to its Desktop?", "Move 3 apps to their Desktops?"
  static std::string panelTitle(std::size_t count);
  // Centred in the visible frame, else aligned with its left or bottom edge when it does not fit.
  static Point panelOrigin(Size frame, const Rect& visibleFrame);
  // The panel's content height for a screen's visible frame (none: no screen was found).
  static double panelHeight(const std::vector<SpaceConflict>& conflicts, int movingWithoutAsking,
                            const std::optional<Rect>& visibleFrame);
  static std::set<Uuid> defaultSelection(const std::vector<SpaceConflict>& conflicts);
  static std::vector<std::string> reasons(const SpaceConflict& conflict);
  static PathLabels pathLabels(const SpaceConflict& conflict);

  const std::string& profileName() const { return profileName_; }
  const std::vector<SpaceConflict>& conflicts() const { return conflicts_; }
  int movingWithoutAsking() const { return movingWithoutAsking_; }
  std::string title() const { return panelTitle(conflicts_.size()); }
  std::string explanationText() const;
  // Absent when nothing moves without asking.
  std::optional<std::string> automaticMoveNote() const;

  bool isTicked(const Uuid& id) const { return selected_.contains(id); }
  void setTicked(const Uuid& id, bool ticked);
  const std::set<Uuid>& selected() const { return selected_; }
  bool dontAskAgain() const { return dontAskAgain_; }
  void setDontAskAgain(bool value) { dontAskAgain_ = value; }

  // "Move" with nothing ticked, else "Move <n>".
  std::string moveButtonTitle() const;
  bool moveEnabled() const { return !selected_.empty(); }

  // Each answers once; later presses do nothing. Closing the panel answers cancel.
  void cancel();
  void skipAll();
  void moveSelected();  // nothing while no row is ticked
  bool answered() const { return answered_; }

 private:
  void resolve(SpaceConflictDecision decision);

  std::string profileName_;
  std::vector<SpaceConflict> conflicts_;
  int movingWithoutAsking_ = 0;
  std::function<void(SpaceConflictDecision)> onResolve_;
  std::set<Uuid> selected_;
  bool dontAskAgain_ = false;
  bool answered_ = false;
};

}  // namespace lw
