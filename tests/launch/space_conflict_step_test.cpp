// The launch's Space-conflict step over the resolver's mock Desktops: the policy, the user's answer,
// what is stored, the card, the statistics and the analytics.

#include <gtest/gtest.h>

#include "across_spaces_rig.h"
#include "base/log.h"

namespace lw {
namespace {

using namespace lw::testing;
using Outcome = SpaceConflictDecision::Outcome;
using Event = RecordingAnalytics::Event;

// One launch with its rig, workspace and result. The usual order is conflicts(), then optional
// policy or presenter settings, then start() or resolve(). The step's callback writes into this
// object, so it has to stay in place until the step has ended.
struct Scene {
  AcrossSpacesRig r;
  BrowserProfile profile;
  std::shared_ptr<LaunchRun> launch;
  bool ended = false;
  ConflictStepOutcome outcome;

  // Applications that want Desktop 1 of monitor A and run on Desktop 2; `clean` says whether
  // their windows could be asked and hold no unsaved work.
  void conflicts(const std::vector<std::pair<std::string, bool>>& apps) {
    std::vector<std::string> bundles;
    for (const auto& [name, clean] : apps) bundles.push_back("org.ex." + name);
    r.w.layouts = {layoutOf(kDisplayA, 1, bundles)};
    r.w.capture();
    // Process ids count up from 100 in list order and window numbers are ten times that, so the
    // first application has window 1000 and the second 1010.
    pid_t pid = 100;
    for (const auto& [name, clean] : apps) {
      r.w.want(name, "org.ex." + name, 1);
      r.w.run(pid, "org.ex." + name, name);
      // Space 12 is Desktop 2, where the window is now; the wanted Desktop 1 is Space 11.
      r.w.window(pid, static_cast<platform::WindowNumber>(pid * 10), 12);
      // False means the application answered that nothing is unsaved. An empty value means it
      // could not be asked, which the step treats as possibly unsaved work.
      r.w.edited[pid] = clean ? std::optional<bool>(false) : std::optional<bool>();
      ++pid;
    }
    // The workspace is taken after the layouts and wanted applications are set up, since it is
    // built from them.
    profile = r.w.workspace();
    profile.name = "Work";
    launch = r.begin(profile);
    // Drops what beginning the launch recorded, so that tests can count the step's own events from
    // zero.
    r.analytics.events.clear();
  }
  void start() {
    // Reset so that a second run on the same scene cannot pass on the first run's result.
    ended = false;
    r.step.resolveSpaceConflicts(*launch, *profile.spaceLayouts,
                                 std::make_shared<DeviceSpaceMaps>(*profile.spaceMapsByDisplay),
                                 [this](ConflictStepOutcome result) {
                                   ended = true;
                                   outcome = std::move(result);
                                 });
    // Runs the pending work. If the presenter is holding the question, `ended` is still false
    // afterwards.
    r.settle();
  }
  // For runs that need no held answer: the step must have finished by the time the work settles.
  void resolve() {
    start();
    ASSERT_TRUE(ended);
  }
  // Empty both when the device has no overlay for the profile and when the overlay holds no
  // policy.
  std::optional<SpaceConflictPolicy> storedPolicy() const {
    auto it = r.store->deviceOverlays().find(profile.id);
    return it == r.store->deviceOverlays().end() ? std::nullopt : it->second.spaceConflictPolicy;
  }
  // These are the requested moves, including one the service refused, so they can outnumber the
  // moves counted in the statistics.
  std::vector<SpaceID> movedTo() const {
    std::vector<SpaceID> out;
    for (const auto& [window, space] : r.w.service.recordedWindowMoves) out.push_back(space);
    return out;
  }
  std::vector<platform::WindowNumber> movedWindows() const {
    std::vector<platform::WindowNumber> out;
    for (const auto& [window, space] : r.w.service.recordedWindowMoves) out.push_back(window);
    return out;
  }
};

TEST(ConflictStep, NoConflictMeansNoQuestionAndNoEvent) {
  Scene t;
  auto& r = t.r;
  r.w.layouts = {layoutOf(kDisplayA, 1, {"org.ex.editor"})};
  r.w.capture();
  // The editor is wanted on Desktop 1 but is not running, so there is nothing in the wrong place.
  r.w.want("Editor", "org.ex.editor", 1);
  t.profile = r.w.workspace();
  t.profile.name = "Work";
  t.launch = r.begin(t.profile);
  r.analytics.events.clear();
  log::Capture lines;
  t.resolve();
  EXPECT_TRUE(lines.contains("🛠 [CONFLICT] no Space conflicts detected for 'Work'"));
  // The numbers are conflicts found, moved and left in place, followed by whether the user
  // cancelled.
  EXPECT_EQ(t.outcome.stats, (ConflictResolutionStats{0, 0, 0, false}));
  // A resolver is handed back even when there was nothing to resolve.
  EXPECT_NE(t.outcome.resolver, nullptr);
  EXPECT_TRUE(r.analytics.events.empty());
  EXPECT_TRUE(r.presenter.questions.empty());
}

// Skipping leaves clean applications alone too. Moving all still leaves "a", whose unsaved state
// is unknown, so just window 1010 moves and the count is 1 of 2. Asking is pointless when both
// applications are clean, so both are moved at once.
TEST(ConflictStep, PoliciesDecideWithoutAsking) {
  struct Case {
    const char* name;
    SpaceConflictPolicy policy;
    std::vector<std::pair<std::string, bool>> apps;
    std::vector<platform::WindowNumber> moved;
    ConflictResolutionStats stats;
    std::string line;
    Event resolved;
  };
  std::vector<Case> cases{
      {"skip all",
       SpaceConflictPolicy::alwaysSkipAll,
       {{"a", true}, {"b", true}, {"c", false}},
       {},
       {3, 0, 3, false},
       "🛠 [CONFLICT] policy=alwaysSkipAll — bypassing dialog",
       {"space_conflict_resolved", {{"action", "skip_all"}, {"conflict_count", 3}, {"selected_count", 0}}}},
      {"move all leaves possibly unsaved work",
       SpaceConflictPolicy::alwaysMoveAll,
       {{"a", false}, {"b", true}},
       {1010},
       {2, 1, 1, false},
       "🛠 [CONFLICT] policy=alwaysMoveAll — bypassing dialog, 1 of 2 selected",
       {"space_conflict_resolved", {{"action", "move_selected"}, {"conflict_count", 2}, {"selected_count", 1}}}},
      {"ask, but nothing at risk",
       SpaceConflictPolicy::alwaysAskUser,
       {{"a", true}, {"b", true}},
       {1000, 1010},
       {2, 2, 0, false},
       "🛠 [CONFLICT] nothing at risk — moving all 2 without a dialog",
       {"space_conflict_resolved", {{"action", "move_selected"}, {"conflict_count", 2}, {"selected_count", 2}}}},
  };
  for (const auto& c : cases) {
    Scene t;
    t.conflicts(c.apps);
    // The policy must be stored before the step runs, which reads it from there.
    t.r.store->setSpaceConflictPolicy(c.policy, t.profile.id);
    log::Capture lines;
    t.resolve();
    EXPECT_TRUE(t.r.presenter.questions.empty()) << c.name;
    EXPECT_EQ(t.movedWindows(), c.moved) << c.name;
    EXPECT_EQ(t.outcome.stats, c.stats) << c.name;
    EXPECT_TRUE(lines.contains(c.line)) << c.name;
    // The "shown" event is recorded even though no dialog appeared, followed by the one for the
    // result. Both are indexed below, hence the ASSERT.
    ASSERT_EQ(t.r.analytics.events.size(), 2u) << c.name;
    EXPECT_EQ(t.r.analytics.events[0],
              (Event{"space_conflict_shown", {{"conflict_count", std::int64_t(c.apps.size())}}}))
        << c.name;
    EXPECT_EQ(t.r.analytics.events[1], c.resolved) << c.name;
  }
}

// Moving one of the two risky conflicts also moves the two safe ones, giving 3 moved and 1 left.
// Such a partial choice matches no policy, so "don't ask again" stores nothing; ticking both
// stores alwaysMoveAll. A cancel stores nothing either, even with the box set.
TEST(ConflictStep, TheUsersAnswerAndWhatItStores) {
  struct Case {
    const char* name;
    Outcome outcome;
    int ticked;  // of the conflicts needing confirmation, the first `ticked`
    bool dontAskAgain;
    std::optional<SpaceConflictPolicy> stored;
    ConflictResolutionStats stats;
    std::int64_t selectedCount;
  };
  // Two conflicts need confirmation ("a", "b"), two are safe ("c", "d").
  std::vector<Case> cases{
      {"move one of two, plus the safe ones", Outcome::moveSelected, 1, true, std::nullopt, {4, 3, 1, false}, 3},
      {"move every conflict", Outcome::moveSelected, 2, true, SpaceConflictPolicy::alwaysMoveAll, {4, 4, 0, false}, 4},
      {"skip all", Outcome::skipAll, 0, true, SpaceConflictPolicy::alwaysSkipAll, {4, 0, 4, false}, 0},
      {"cancel", Outcome::cancel, 0, true, std::nullopt, {4, 0, 4, true}, 0},
      {"skip all this once", Outcome::skipAll, 0, false, std::nullopt, {4, 0, 4, false}, 0},
  };
  for (const auto& c : cases) {
    Scene t;
    t.conflicts({{"a", false}, {"b", false}, {"c", true}, {"d", true}});
    // Keeps the answer callback in `held`, so time can pass between question and answer.
    t.r.presenter.holdAnswers = true;
    t.start();
    ASSERT_EQ(t.r.presenter.questions.size(), 1u) << c.name;
    const auto& question = t.r.presenter.questions[0];
    EXPECT_EQ(question.profileName, "Work");
    // The question lists "a" and "b" alone; the safe "c" and "d" appear as the number moved
    // without asking.
    ASSERT_EQ(question.conflicts.size(), 2u) << c.name;
    EXPECT_EQ(question.movingWithoutAsking, 2) << c.name;
    SpaceConflictDecision answer{c.outcome, {}, c.dontAskAgain};
    for (int i = 0; i < c.ticked; ++i) answer.selectedConflictIDs.insert(question.conflicts[i].id);
    // The time the question stays open is reported apart as the user's waiting time, here 2500 ms.
    t.r.w.main.advanceBy(Seconds(2.5));
    log::Capture lines;
    t.r.presenter.held[0](answer);
    t.r.settle();
    EXPECT_TRUE(t.ended) << c.name;
    EXPECT_EQ(t.outcome.userWaitMs, 2500) << c.name;
    EXPECT_EQ(t.outcome.stats, c.stats) << c.name;
    EXPECT_EQ(t.storedPolicy(), c.stored) << c.name;
    ASSERT_EQ(t.r.analytics.events.size(), 2u) << c.name;
    EXPECT_EQ(std::get<std::int64_t>(t.r.analytics.events[1].properties.at("selected_count")), c.selectedCount)
        << c.name;
    // Skipping and cancelling hold back the safe applications as well, so no move is even
    // requested.
    EXPECT_EQ(static_cast<std::int64_t>(t.r.w.service.recordedWindowMoves.size()), c.stats.relaunched) << c.name;
    EXPECT_EQ(lines.contains("🛠 [CONFLICT] user cancelled — aborting profile open"), c.outcome == Outcome::cancel)
        << c.name;
  }
}

TEST(ConflictStep, AStoredSkipAllMeansNoQuestionNextTime) {
  Scene t;
  t.conflicts({{"a", false}});
  t.r.presenter.answer = {Outcome::skipAll, {}, true};
  t.resolve();
  EXPECT_EQ(t.r.presenter.questions.size(), 1u);
  // The application is still on Desktop 2, so the conflict is found again, but the stored policy
  // answers it and the question count stays at 1.
  t.resolve();
  EXPECT_EQ(t.r.presenter.questions.size(), 1u);
  EXPECT_EQ(t.outcome.stats, (ConflictResolutionStats{1, 0, 1, false}));
}

TEST(ConflictStep, MovesOneAfterAnotherWithTheCardAndCountsOnlyWhatMoved) {
  Scene t;
  auto& r = t.r;
  t.conflicts({{"a", true}, {"b", true}});
  r.w.service.refusedWindowMoves.insert(1010);  // "b" stays where it is
  log::Capture lines;
  t.resolve();
  // The card counts attempts, so it reaches 2/2 although the second move is refused.
  EXPECT_EQ(r.loadingLabels(), (std::vector<std::string>{" 0/0", "Moving a 1/2", "Moving b 2/2"}));
  EXPECT_EQ(t.movedTo(), (std::vector<SpaceID>{11, 11}));
  EXPECT_EQ(t.outcome.stats, (ConflictResolutionStats{2, 1, 1, false}));
  EXPECT_TRUE(lines.contains("🛠 [CONFLICT]   ✅ a moved to Space 1"));
  EXPECT_TRUE(lines.contains("🛠 [CONFLICT] resolution done: 1 moved, 1 left in place"));
  // Only a move that succeeded marks the application as relaunched for the rest of the launch.
  EXPECT_TRUE(t.launch->wasRelaunched("org.ex.a"));
  EXPECT_FALSE(t.launch->wasRelaunched("org.ex.b"));
}

TEST(ConflictStep, ANewerLaunchDuringTheQuestionMovesNothing) {
  Scene t;
  t.conflicts({{"a", false}, {"b", true}});
  t.r.presenter.holdAnswers = true;
  t.start();
  ASSERT_EQ(t.r.presenter.questions.size(), 1u);
  // The question stays open past the take-over age; another workspace takes the slot over.
  t.r.w.main.advanceBy(Seconds(91));
  t.launch->supersede();
  // The answer asks for a move of each listed conflict, so it is the superseded launch, not the
  // answer, that prevents the moves.
  SpaceConflictDecision all{Outcome::moveSelected, {}, false};
  for (const auto& c : t.r.presenter.questions[0].conflicts) all.selectedConflictIDs.insert(c.id);
  t.r.presenter.held[0](all);
  t.r.settle();
  EXPECT_TRUE(t.ended);
  EXPECT_TRUE(t.r.w.service.recordedWindowMoves.empty());
  // A superseded launch ends without statistics, whereas a cancelled one has them with the cancel
  // flag set.
  EXPECT_EQ(t.outcome.stats, std::nullopt);
}

// The card's cancel while the question is up takes the question back: it is answered as cancel,
// once, and nothing moves; a launch cancelled before the question asks nothing.
TEST(ConflictStep, ACancelledLaunchTakesItsQuestionBack) {
  Scene t;
  t.conflicts({{"a", false}});
  t.r.presenter.holdAnswers = true;
  t.start();
  ASSERT_EQ(t.r.presenter.questions.size(), 1u);
  t.launch->cancel();
  t.r.settle();
  EXPECT_EQ(t.r.presenter.withdrawals, 1);
  // The held callback is gone once the question is withdrawn, so a late answer has nothing left to
  // call.
  EXPECT_TRUE(t.r.presenter.held.empty());
  EXPECT_TRUE(t.ended);
  EXPECT_TRUE(t.r.w.service.recordedWindowMoves.empty());
  ASSERT_TRUE(t.outcome.stats);
  EXPECT_TRUE(t.outcome.stats->userCancelled);

  // The cancel now comes before the step starts. It still has to report its end, or the caller
  // would wait for ever.
  Scene before;
  before.conflicts({{"a", false}});
  before.r.presenter.holdAnswers = true;
  before.launch->cancel();
  before.start();
  EXPECT_TRUE(before.ended);
  EXPECT_TRUE(before.r.presenter.questions.empty());
}

}  // namespace
}  // namespace lw
