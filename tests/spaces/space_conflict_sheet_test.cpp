// The conflict dialog's view-model: texts, sizes, the default ticks and the answer given once.

#include "spaces/space_conflict_sheet.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

using Outcome = SpaceConflictDecision::Outcome;

// By default the move goes from Desktop 2 (id 12) to Desktop 1 (id 11) with no current display
// set, so it counts as staying on one monitor. Ticks are kept by id, hence a fresh one for each
// row.
SpaceConflict conflict(std::string name, bool pinned = false, bool failed = false,
                       UnsavedIndicator indicator = UnsavedIndicator::clean) {
  SpaceConflict c;
  c.id = Uuid::random();
  c.appName = std::move(name);
  c.isUserPinned = pinned;
  c.previouslyFailedToMove = failed;
  c.unsavedIndicator = indicator;
  c.currentSpaceID = 12;
  c.currentSpaceIndex = 2;
  c.targetSpaceID = 11;
  c.targetSpaceIndex = 1;
  c.displayUUID = "A";
  c.targetMonitorIndex = 1;
  return c;
}

struct Answers {
  std::vector<SpaceConflictDecision> got;
  // The callback holds a pointer to this object, so the Answers must outlive the sheet and stay
  // where it is; the tests declare it first.
  std::function<void(SpaceConflictDecision)> sink() {
    return [this](SpaceConflictDecision d) { got.push_back(std::move(d)); };
  }
};

TEST(SpaceConflictSheet, OneConflictSpeaksOfItOthersOfThem) {
  Answers a;
  SpaceConflictSheetModel one("Work", {conflict("Editor", true)}, 0, a.sink());
  EXPECT_EQ(one.title(), "Move 1 app to its Desktop?");
  EXPECT_EQ(one.explanationText(),
            "“Work” expects it on another Desktop. Moving an app moves its windows to that Desktop; nothing is quit.");
  EXPECT_EQ(one.automaticMoveNote(), std::nullopt);
  // The number after the list counts applications moved without asking. It shapes the note and
  // leaves the title alone: 0 gives no note, 1 is spelled out, 4 is a figure.
  SpaceConflictSheetModel three("Work", {conflict("A"), conflict("B"), conflict("C")}, 1, a.sink());
  EXPECT_EQ(three.title(), "Move 3 apps to their Desktops?");
  EXPECT_EQ(three.explanationText(),
            "“Work” expects them on other Desktops. Moving an app moves its windows to that Desktop; nothing is quit.");
  EXPECT_EQ(three.automaticMoveNote(), "One more app is being moved automatically.");
  SpaceConflictSheetModel many("Work", {conflict("A")}, 4, a.sink());
  EXPECT_EQ(many.automaticMoveNote(), "4 more apps are being moved automatically.");
}

TEST(SpaceConflictSheet, PinnedRowsThatNeverFailedStartTickedAndDriveTheMoveButton) {
  Answers a;
  auto pinned = conflict("Pinned", true);
  // The third row is pinned as well, but its earlier failure keeps it unticked, so one id of three
  // is selected.
  SpaceConflictSheetModel sheet("Work", {conflict("Loose"), pinned, conflict("Failed", true, true)}, 0, a.sink());
  EXPECT_EQ(sheet.selected(), std::set<Uuid>{pinned.id});
  EXPECT_EQ(sheet.moveButtonTitle(), "Move 1");
  EXPECT_TRUE(sheet.moveEnabled());
  sheet.setTicked(pinned.id, false);
  EXPECT_EQ(sheet.moveButtonTitle(), "Move");
  EXPECT_FALSE(sheet.moveEnabled());
  sheet.moveSelected();  // Return with nothing ticked answers nothing
  EXPECT_TRUE(a.got.empty());
  sheet.setTicked(pinned.id, true);
  // Travels with the answer as the last field of the decision checked below.
  sheet.setDontAskAgain(true);
  sheet.moveSelected();
  sheet.cancel();  // the second press is ignored
  ASSERT_EQ(a.got.size(), 1u);
  EXPECT_EQ(a.got[0], (SpaceConflictDecision{Outcome::moveSelected, {pinned.id}, true}));
  EXPECT_TRUE(sheet.answered());
}

TEST(SpaceConflictSheet, SkipAllAndCancelAnswerWithAnEmptySelection) {
  for (auto outcome : {Outcome::skipAll, Outcome::cancel}) {
    Answers a;
    SpaceConflictSheetModel sheet("Work", {conflict("A", true), conflict("B", true)}, 0, a.sink());
    // Both rows start ticked, so the empty selection in the answer shows that the ticks were
    // dropped and were not simply absent.
    ASSERT_EQ(sheet.selected().size(), 2u);
    outcome == Outcome::skipAll ? sheet.skipAll() : sheet.cancel();
    ASSERT_EQ(a.got.size(), 1u);
    EXPECT_EQ(a.got[0], (SpaceConflictDecision{outcome, {}, false}));
  }
}

TEST(SpaceConflictSheet, ReasonsAndMovePaths) {
  auto c = conflict("Editor", false, true, UnsavedIndicator::definitelyUnsaved);
  c.quitMayCloseAnotherWindow = true;
  // The order is fixed: unsaved state, missing pin, earlier failure, other window. The last one
  // names the target Desktop's number.
  EXPECT_EQ(SpaceConflictSheetModel::reasons(c),
            (std::vector<std::string>{"Has unsaved changes", "you never pinned it", "moving it didn’t work last time",
                                      "another window of it may already be on Desktop 1"}));
  EXPECT_TRUE(SpaceConflictSheetModel::reasons(conflict("Clean", true)).empty());

  using Labels = SpaceConflictSheetModel::PathLabels;
  EXPECT_EQ(SpaceConflictSheetModel::pathLabels(conflict("A")), (Labels{"Desktop 2", "Desktop 1"}));
  // Same Desktop number on another monitor: only the monitor chips.
  auto other = conflict("B");
  // Ids 21 and 11 differ while both numbers are 1, so a Desktop label on each side would say
  // nothing.
  other.currentSpaceID = 21;
  other.currentSpaceIndex = 1;
  other.currentDisplayUUID = "B";
  other.currentMonitorIndex = 2;
  EXPECT_EQ(SpaceConflictSheetModel::pathLabels(other), (Labels{"Monitor 2", "Monitor 1"}));
  auto unknown = conflict("C");
  unknown.currentSpaceIndex.reset();
  unknown.currentDisplayUUID = "B";
  unknown.currentMonitorIndex = 2;
  // An unknown number cannot be shown to equal the target's, so the Desktop stays in the path, as
  // a question mark.
  EXPECT_EQ(SpaceConflictSheetModel::pathLabels(unknown), (Labels{"Monitor 2 · Desktop ?", "Monitor 1 · Desktop 1"}));
}

TEST(SpaceConflictSheet, PanelHeightAndOrigin) {
  std::vector<SpaceConflict> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(conflict("App"));  // each has a reason: never pinned
  // By the sums below ten rows would need 190 + 560 + 220 = 970, so both answers are caps: 680 is
  // 120 less than this screen's height, and 780 applies when no screen is known.
  EXPECT_EQ(SpaceConflictSheetModel::panelHeight(ten, 0, Rect{0, 0, 1280, 800}), 680);
  EXPECT_EQ(SpaceConflictSheetModel::panelHeight(ten, 0, std::nullopt), 780);
  std::vector<SpaceConflict> one{conflict("App", true)};
  // One row without a reason would come to 190 + 56 = 246; the panel is not made that small.
  EXPECT_EQ(SpaceConflictSheetModel::panelHeight(one, 0, Rect{0, 0, 1280, 800}), 380);
  std::vector<SpaceConflict> four(4, conflict("App"));
  // Four rows of 56 make 224 and four reasons of 22 make 88; the note about automatic moves adds
  // 34 in the next check. The total of 502 fits this screen.
  EXPECT_EQ(SpaceConflictSheetModel::panelHeight(four, 0, Rect{0, 0, 1280, 1000}), 190 + 224 + 88);
  EXPECT_EQ(SpaceConflictSheetModel::panelHeight(four, 2, Rect{0, 0, 1280, 1000}), 190 + 224 + 88 + 34);
  // The screen limit may push the height below 380, but not below 320.
  EXPECT_EQ(SpaceConflictSheetModel::panelHeight(four, 0, Rect{0, 0, 1280, 300}), 320);

  auto centred = SpaceConflictSheetModel::panelOrigin({520, 400}, Rect{100, 50, 1000, 800});
  // Half the spare room on each side: 100 + (1000 - 520) / 2 = 340 and 50 + (800 - 400) / 2 = 250.
  EXPECT_EQ(centred.x, 340);
  EXPECT_EQ(centred.y, 250);
  auto tooBig = SpaceConflictSheetModel::panelOrigin({1200, 900}, Rect{100, 50, 1000, 800});
  // Centring would give 0 and 0, outside the area, so the origin stops at the area's own corner.
  EXPECT_EQ(tooBig.x, 100);
  EXPECT_EQ(tooBig.y, 50);
}

}  // namespace
}  // namespace lw
